#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# bench/run.sh [ROUNDS]
#
# Builds the bench preset (the release build and the C yardsticks), then
# measures the program against them and prints one table: each row the
# program's figure, the yardstick's and their ratio. Programs take turns run by run (bench/
# alternate.c), so a noisy machine weighs on both alike; wall times are
# medians of ROUNDS runs (default 63, as bench/README.md's table was taken;
# the bulk rows use a third of that, at least 5). Instruction counts come
# from callgrind and repeat exactly for the same binaries and inputs; both
# run with the same, emptied environment (the C library's start-up reads
# every variable). It reports and does not gate: a row that says "NOT met"
# still ends the script with status 0.
#
# Needs: valgrind, a C compiler (gcc), and what the release build and the
# Debian package's need (tools/install-packages build test bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-63}
bulk_rounds=$(( rounds / 3 > 5 ? rounds / 3 : 5 ))
work=$root/build/bench
mkdir -p "$work"

cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
program=$work/nyilvantartas
yardsticks=$work/bench
# The Debian package's program, every library linked dynamically, and the
# C dialog and the C++ floor beside it (the floor also binding lazily), all
# built by debian/rules with Debian's hardening flags (its build also runs
# the tests). Its target is build-arch: make takes "build" for the build
# folder, which the bench preset has just made, and would do nothing.
debian/rules build-arch >/dev/null
packaged=$root/build/deb/nyilvantartas
hardened_c=$root/build/deb/bench/c_dialog
floor=$root/build/deb/bench/iostream_floor
lazy_floor=$root/build/deb/bench/iostream_floor_lazy

# Inputs: the typical dialog, bulk registers of 100 IDs each, and a million
# rejected counts followed by 0, made anew for each run beside the build and
# removed at its end.
inputs=$(mktemp -d "$work/inputs.XXXXXX")
trap 'rm -rf "$inputs"' EXIT
printf '3\n25\n17\n1\n' >"$inputs/typical.txt"
: >"$inputs/empty.txt"
bulk() {  # bulk FILE BYTES_PER_ID
    {
        echo 100
        for ((k = 0; k < 100; ++k)); do
            if ((k % 7 == 0)); then printf 1; else printf 2; fi
            head -c $(($2 - 1)) /dev/zero | tr '\0' 9
            echo
        done
    } >"$1"
}
bulk "$inputs/bulk-4.txt" $((40 * 1024))
bulk "$inputs/bulk-40.txt" $((400 * 1024))
bulk "$inputs/bulk-400.txt" $((4 * 1024 * 1024))
awk 'BEGIN { for (k = 0; k < 1000000; ++k) printf (k % 2 ? "101 " : "x\n"); print 0 }' \
    >"$inputs/rejections.txt"

instructions() {  # instructions PROGRAM INPUT (an empty input ends the run with status 1)
    { env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" <"$2" 2>&1 >/dev/null ||
        true; } | awk '/Collected :/ { print $NF } END { if (NR == 0) exit 1 }'
}
# alternate ROUNDS INPUT MODE PROGRAM YARDSTICK -> "ms_a rss_a ms_b rss_b"
alternate() {
    "$yardsticks/alternate" "$@" | tr '\n' ' '
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "met" : "NOT met" }'; }
row() {  # row MEASURE PROGRAM YARDSTICK RATIO TARGET
    printf '| %-57s | %17s | %14s | %6s | %-8s | %-7s |\n' "$1" "$2" "$3" "$4" "${5:-}" \
        "$([[ -n ${5:-} ]] && verdict "$4" "${5#<= }")"
}

# The heading that bench/README.md keeps with the table: when, what, where.
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
git -C "$root" diff --quiet HEAD 2>/dev/null || commit="$commit with uncommitted changes"
cpu=$(awk '/model name/ { $1 = $2 = $3 = ""; print; exit }' /proc/cpuinfo | sed 's/^ *//')
# The running machine's file, which no copy in the tree could stand for.
# shellcheck source=/dev/null
os=$(. /etc/os-release && echo "$PRETTY_NAME")
echo "Taken on $(date -u +%Y-%m-%d) at commit $commit, on $(nproc) cores of $cpu"
echo "($os, $(g++ --version | head -1)), with $rounds rounds ($bulk_rounds for the bulk rows):"
echo
printf '| %-57s | %17s | %14s | %6s | %-8s | %-7s |\n' measure program yardstick ratio target result
printf '|%s|%s|%s|%s|%s|%s|\n' ----------------------------------------------------------- ------------------- \
    ---------------- -------- ---------- ---------

# 1. The typical run, against the C dialog.
a=$(instructions "$program" "$inputs/typical.txt")
b=$(instructions "$yardsticks/c_dialog" "$inputs/typical.txt")
row "typical run: instructions" "$a" "$b" "$(ratio "$a" "$b")" "<= 0.75"
deb_typical=$(instructions "$packaged" "$inputs/typical.txt")
row "typical run: instructions, .deb build" "$deb_typical" "$b" "$(ratio "$deb_typical" "$b")"
a=$(instructions "$program" "$inputs/empty.txt")
b=$(instructions "$yardsticks/c_dialog" "$inputs/empty.txt")
row "start-up alone: instructions" "$a" "$b" "$(ratio "$a" "$b")"
deb_empty=$(instructions "$packaged" "$inputs/empty.txt")
row "start-up alone: instructions, .deb build" "$deb_empty" "$b" "$(ratio "$deb_empty" "$b")"
# versus WHAT YARDSTICK: the .deb's typical run and its start-up alone,
# against a yardstick built as the .deb is.
versus() {
    local b
    b=$(instructions "$2" "$inputs/typical.txt")
    row "typical run: instructions, $1" "$deb_typical" "$b" "$(ratio "$deb_typical" "$b")"
    b=$(instructions "$2" "$inputs/empty.txt")
    row "start-up alone: instructions, $1" "$deb_empty" "$b" "$(ratio "$deb_empty" "$b")"
}
# The .deb build is hardened (Debian's build flags); so is this C dialog,
# so that hardening's cost falls on both sides.
versus "hardened .deb vs hardened C" "$hardened_c"
# Against the least that a C++ program with streams does, built the same way:
# what the .deb's program pays beyond linking libstdc++ and using its
# streams; and that floor binding its symbols lazily, against bind-now.
versus ".deb vs C++ streams floor" "$floor"
a=$(instructions "$lazy_floor" "$inputs/typical.txt")
b=$(instructions "$floor" "$inputs/typical.txt")
row "typical run: instructions, floor lazy vs bind-now" "$a" "$b" "$(ratio "$a" "$b")"
read -r ms_a _ ms_b _ <<<"$(alternate "$rounds" "$inputs/typical.txt" pipe "$program" "$yardsticks/c_dialog")"
row "typical run: wall ms (piped)" "$ms_a" "$ms_b" "$(ratio "$ms_a" "$ms_b")"
read -r ms_a _ ms_b _ <<<"$(alternate "$rounds" "$inputs/typical.txt" pipe "$packaged" "$hardened_c")"
row "typical run: wall ms (piped), hardened .deb vs hardened C" "$ms_a" "$ms_b" \
    "$(ratio "$ms_a" "$ms_b")"

# 2. Bulk input, against reading it all and nothing else. The empty input
# gives each program's start-up alone: its fixed time and memory, which
# weigh on the smallest size and say nothing about how the cost grows.
read -r base_ms base_rss floor_ms floor_rss <<<"$(alternate "$rounds" /dev/null file "$program" "$yardsticks/c_slurp")"
row "start-up alone: wall ms / peak KiB" "$base_ms / $base_rss" "$floor_ms / $floor_rss" ""
declare -A per_mib floor_per_mib
for mib in 4 40 400; do
    input=$inputs/bulk-$mib.txt
    kib=$(( $(stat -c %s "$input") / 1024 ))
    read -r ms_a rss_a ms_b rss_b <<<"$(alternate "$bulk_rounds" "$input" file "$program" "$yardsticks/c_slurp")"
    row "bulk $mib MiB: wall ms" "$ms_a" "$ms_b" "$(ratio "$ms_a" "$ms_b")" "<= 2"
    row "bulk $mib MiB: peak KiB, ratio to input" "$rss_a" "$rss_b" "$(ratio "$rss_a" "$kib")" "<= 1.1"
    row "bulk $mib MiB: same, less start-up" "$((rss_a - base_rss))" "$((rss_b - floor_rss))" \
        "$(ratio "$((rss_a - base_rss))" "$kib")" "<= 1.1"
    per_mib[$mib]=$(awk -v ms="$ms_a" -v base="$base_ms" -v kib="$kib" \
        'BEGIN { printf "%.3f", (ms - base) / (kib / 1024) }')
    floor_per_mib[$mib]=$(awk -v ms="$ms_b" -v base="$floor_ms" -v kib="$kib" \
        'BEGIN { printf "%.2f", (ms - base) / (kib / 1024) }')
done
lo=$(printf '%s\n' "${per_mib[@]}" | sort -g | head -1)
hi=$(printf '%s\n' "${per_mib[@]}" | sort -g | tail -1)
row "bulk: ms per MiB less start-up, 4/40/400" "${per_mib[4]}/${per_mib[40]}/${per_mib[400]}" \
    "${floor_per_mib[4]}/${floor_per_mib[40]}/${floor_per_mib[400]}" \
    "$(ratio "$hi" "$lo")" "<= 1.2"

# 3. A million rejected counts, then 0, against the C dialog.
read -r ms_a _ ms_b _ <<<"$(alternate "$bulk_rounds" "$inputs/rejections.txt" file "$program" "$yardsticks/c_dialog")"
row "million rejections: wall ms" "$ms_a" "$ms_b" "$(ratio "$ms_a" "$ms_b")" "<= 1.1"

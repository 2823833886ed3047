#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# bench/run.sh [ROUNDS | --check]: builds what the benchmark measures, checks
# that the C dialog speaks the program's dialog (with --check, CI's, only
# that), then prints bench/README.md's table (its method is told there). It
# reports and does not gate: a target that is "NOT met" still ends the run
# with status 0.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=false
[[ ${1:-} != --check ]] || { check=true; shift; }
rounds=${1:-63}
bulk_rounds=$((rounds / 3 > 5 ? rounds / 3 : 5))
work=$root/build/bench
cd "$root"

# The release program and the yardsticks.
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
# The program as the Debian package builds it, linked dynamically with the
# flags that debian/rules asks dpkg-buildflags for (CPPFLAGS folded in, as
# debhelper does for CMake), and the yardsticks with the same flags.
(
    eval "$(printf 'bench-flags:\n\t@dpkg-buildflags --export=sh\n' |
        make -s -f debian/rules -f - bench-flags)"
    CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" cmake --fresh -S . -B "$work/deb" \
        -G Ninja -DCMAKE_BUILD_TYPE=None -DNYILVANTARTAS_BENCH=ON >/dev/null
    cmake --build "$work/deb" >/dev/null
)
program=$work/nyilvantartas c_dialog=$work/bench/c_dialog slurp=$work/bench/c_slurp
deb=$work/deb/nyilvantartas deb_c=$work/deb/bench/c_dialog floor=$work/deb/bench/iostream_floor

inputs=$(mktemp -d "$work/inputs.XXXXXX")
trap 'rm -rf "$inputs"' EXIT

# A yardstick that speaks another dialog measures nothing: the same bytes
# out and the same exit status, on each input, or no figure is taken.
say() { "$1" <"$inputs/case.txt" || echo "exit status $?"; }
same_dialog() {  # same_dialog PROGRAM YARDSTICK
    local input
    for input in '3\n25\n17\n1\n' 'x -1 101 00x 99999999999999999999 2 1abc 2\n' '0\n' \
        "100 $(seq -s ' ' 2 101)\n" '' 'x\n' '3\n25\n' '3x 1 2 3 left over\n'; do
        printf '%b' "$input" >"$inputs/case.txt"
        if ! cmp -s <(say "$1") <(say "$2"); then
            echo "bench/run.sh: ${2#"$root"/} does not speak the dialog of ${1#"$root"/}" \
                "on the input '$input': the yardstick is at fault; nothing is measured." >&2
            diff -a <(say "$1") <(say "$2") >&2 || true
            exit 1
        fi
    done
}
same_dialog "$program" "$c_dialog"
same_dialog "$deb" "$deb_c"
if $check; then
    echo "bench: both C dialogs speak the program's dialog"
    exit 0
fi

# The typical dialog, registers of 100 IDs of 40, 400 and 4,000 KiB each,
# and a million rejected counts followed by 0.
printf '3\n25\n17\n1\n' >"$inputs/typical.txt"
for mib in 4 40 400; do
    digits=$(head -c $((mib * 10240 - 1)) /dev/zero | tr '\0' 9)
    { echo 100; for ((k = 0; k < 100; ++k)); do echo "$((k % 7 ? 2 : 1))$digits"; done; } \
        >"$inputs/bulk-$mib.txt"
done
awk 'BEGIN { for (k = 0; k < 1000000; ++k) printf (k % 2 ? "101 " : "x\n"); print 0 }' \
    >"$inputs/rejections.txt"

instructions() {  # instructions PROGRAM INPUT
    env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" <"$2" 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# alternate ROUNDS INPUT PROGRAM... -> each program's median wall ms and peak KiB, on one line
alternate() { "$work/bench/alternate" "$@" | tr '\n' ' '; }
per_mib() {  # per_mib MS START_UP_MS KIB DECIMALS: milliseconds per MiB beyond start-up
    awk -v a="$1" -v b="$2" -v k="$3" -v d="$4" 'BEGIN { printf "%.*f", d, (a - b) * 1024 / k }'
}
line() { printf '| %-50s | %17s | %14s | %5s | %-7s | %-7s |\n' "$@"; }
row() {  # row MEASURE PROGRAM YARDSTICK RATIO [TARGET]
    local result=
    [[ -z ${5:-} ]] ||
        result=$(awk -v r="$4" -v t="${5#<= }" 'BEGIN { print r <= t ? "met" : "NOT met" }')
    line "$1" "$2" "$3" "$4" "${5:-}" "$result"
}

commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
git diff --quiet HEAD 2>/dev/null || commit="$commit with uncommitted changes"
cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
# shellcheck source=/dev/null
os=$(. /etc/os-release && echo "$PRETTY_NAME")
echo "Taken on $(date -u +%Y-%m-%d) at commit $commit, on $(nproc) cores of $cpu"
echo "($os, $(g++ --version | head -1)), with $rounds rounds ($bulk_rounds for the bulk rows):"
echo
line measure program yardstick ratio target result
line '' '' '' '' '' '' | tr ' ' -

a=$(instructions "$program" "$inputs/typical.txt")
b=$(instructions "$c_dialog" "$inputs/typical.txt")
row "typical run: instructions" "$a" "$b" "$(ratio "$a" "$b")" "<= 0.75"
a=$(instructions "$deb" "$inputs/typical.txt")
b=$(instructions "$deb_c" "$inputs/typical.txt")
row "typical run: instructions, Debian's build" "$a" "$b" "$(ratio "$a" "$b")"
b=$(instructions "$floor" "$inputs/typical.txt")
row "typical run: instructions, Debian's, vs C++ floor" "$a" "$b" "$(ratio "$a" "$b")"

read -r base_ms base_rss slurp_ms slurp_rss <<<"$(alternate "$rounds" /dev/null "$program" \
    "$slurp")"
row "start-up alone: wall ms / peak KiB" "$base_ms / $base_rss" "$slurp_ms / $slurp_rss" ""
per_mib=() slurp_per_mib=()
for mib in 4 40 400; do
    read -r ms_a rss_a ms_b rss_b <<<"$(alternate "$bulk_rounds" "$inputs/bulk-$mib.txt" \
        "$program" "$slurp")"
    row "bulk $mib MiB: wall ms" "$ms_a" "$ms_b" "$(ratio "$ms_a" "$ms_b")" "<= 2"
    kib=$(($(stat -c %s "$inputs/bulk-$mib.txt") / 1024))
    row "bulk $mib MiB: peak KiB less start-up, to input" "$((rss_a - base_rss))" \
        "$((rss_b - slurp_rss))" "$(ratio "$((rss_a - base_rss))" "$kib")" "<= 1.1"
    per_mib+=("$(per_mib "$ms_a" "$base_ms" "$kib" 3)")
    slurp_per_mib+=("$(per_mib "$ms_b" "$slurp_ms" "$kib" 2)")
done
spread=$(printf '%s\n' "${per_mib[@]}" | sort -g |
    awk 'NR == 1 { lo = $1 } END { printf "%.2f", $1 / lo }')
row "bulk: ms per MiB less start-up, 4/40/400" "$(IFS=/; echo "${per_mib[*]}")" \
    "$(IFS=/; echo "${slurp_per_mib[*]}")" "$spread" "<= 1.2"

read -r ms_a _ ms_b _ <<<"$(alternate "$bulk_rounds" "$inputs/rejections.txt" "$program" \
    "$c_dialog")"
row "million rejections: wall ms" "$ms_a" "$ms_b" "$(ratio "$ms_a" "$ms_b")" "<= 1.1"

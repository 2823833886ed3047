#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# bench/run.sh [ROUNDS | --check]: see bench/README.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-}
[[ $mode != --check ]] || shift
rounds=${1:-63}
bulk_rounds=$((rounds / 3 > 5 ? rounds / 3 : 5))
work=$root/build/bench
cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
program=$work/nyilvantartas c_dialog=$work/bench/c_dialog slurp=$work/bench/c_slurp
inputs=$(mktemp -d "$work/inputs.XXXXXX")
trap 'rm -rf "$inputs"' EXIT

# A yardstick that speaks another dialog measures nothing.
say() { "$1" <"$inputs/case.txt" || echo "exit status $?"; }
same_dialog() { # PROGRAM YARDSTICK
    local input
    for input in '3\n25\n17\n1\n' 'x -1 101 00x 99999999999999999999 2 1abc 2\n' '0\n' \
        "100 $(seq -s ' ' 2 101)\n" '' 'x\n' '3\n25\n' '3x 1 2 3 left over\n'; do
        printf '%b' "$input" >"$inputs/case.txt"
        if ! cmp -s <(say "$1") <(say "$2"); then
            echo "bench/run.sh: ${2#"$root"/} does not speak the dialog of ${1#"$root"/}" \
                "on '$input': the yardstick is at fault; nothing is measured." >&2
            diff -a <(say "$1") <(say "$2") >&2 || true
            exit 1
        fi
    done
}
same_dialog "$program" "$c_dialog"
[[ $mode != --check ]] || { echo "bench: the C dialog speaks the program's dialog"; exit 0; }

printf '3\n25\n17\n1\n' >"$inputs/typical.txt"
for mib in 4 40 400; do # 100 IDs of 40, 400 and 4,000 KiB
    digits=$(head -c $((mib * 10240 - 1)) /dev/zero | tr '\0' 9)
    { echo 100; for ((k = 0; k < 100; ++k)); do echo "$((k % 7 ? 2 : 1))$digits"; done; } \
        >"$inputs/bulk-$mib.txt"
done
awk 'BEGIN { for (k = 0; k < 1000000; ++k) printf (k % 2 ? "101 " : "x\n"); print 0 }' \
    >"$inputs/rejections.txt"

instructions() { # PROGRAM: on the typical dialog, in an emptied environment
    env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" <"$inputs/typical.txt" \
        2>&1 >/dev/null | awk '/Collected :/ { print $NF }'
}
alternate() { "$work/bench/alternate" "$@" | tr '\n' ' '; } # ROUNDS INPUT PROGRAM...
r() { awk "BEGIN { printf \"%.${3:-2}f\", $1 / $2 }"; } # A B [DECIMALS]: A / B
line() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }
row() { # MEASURE PROGRAM YARDSTICK [RATIO [TARGET]]
    line "$1" "$2" "$3" "${4-}" "${5:+<= $5}" \
        "${5:+$(awk "BEGIN { print $4 <= $5 ? \"met\" : \"NOT met\" }")}"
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
echo '|---|---|---|---|---|---|'

a=$(instructions "$program") b=$(instructions "$c_dialog")
row "typical run: instructions" "$a" "$b" "$(r "$a" "$b")" 0.75

read -r ms0 kib0 slurp_ms0 slurp_kib0 <<<"$(alternate "$rounds" /dev/null "$program" "$slurp")"
row "start-up alone: wall ms / peak KiB" "$ms0 / $kib0" "$slurp_ms0 / $slurp_kib0"
per_mib=() slurp_per_mib=()
for mib in 4 40 400; do
    read -r ms kib slurp_ms slurp_kib <<<"$(alternate "$bulk_rounds" "$inputs/bulk-$mib.txt" \
        "$program" "$slurp")"
    row "bulk $mib MiB: wall ms" "$ms" "$slurp_ms" "$(r "$ms" "$slurp_ms")" 2
    size=$(($(stat -c %s "$inputs/bulk-$mib.txt") / 1024))
    row "bulk $mib MiB: peak KiB less start-up, to input" $((kib - kib0)) \
        $((slurp_kib - slurp_kib0)) "$(r $((kib - kib0)) $size)" 1.1
    per_mib+=("$(r "($ms - $ms0) * 1024" "$size" 3)")
    slurp_per_mib+=("$(r "($slurp_ms - $slurp_ms0) * 1024" "$size")")
done
spread=$(printf '%s\n' "${per_mib[@]}" | sort -g |
    awk 'NR == 1 { lo = $1 } END { printf "%.2f", $1 / lo }')
row "bulk: ms per MiB less start-up, 4/40/400" "$(IFS=/; echo "${per_mib[*]}")" \
    "$(IFS=/; echo "${slurp_per_mib[*]}")" "$spread" 1.2
read -r ms _ slurp_ms _ <<<"$(alternate "$bulk_rounds" "$inputs/rejections.txt" "$program" \
    "$c_dialog")"
row "million rejections: wall ms" "$ms" "$slurp_ms" "$(r "$ms" "$slurp_ms")" 1.1

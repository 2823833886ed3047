#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# fuzz/campaign.sh SECONDS [INSTANCES]
#
# Fuzzes the whole program on its standard input with AFL++ for SECONDS,
# with INSTANCES fuzzers in parallel (default 1), starting from the seed
# dialogs in fuzz/seeds and the saved inputs in fuzz/regressions. The
# program is built by the `fuzz` preset: AFL++'s instrumentation plus
# AddressSanitizer and UndefinedBehaviorSanitizer, so that a memory error or
# undefined behaviour counts as a crash. Prints the campaign's figures and
# exits 1 if it found a crash or a hang; those inputs are left in
# build/fuzz/findings/*/crashes and */hangs (copy them to fuzz/regressions,
# where the test suite replays them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-}
instances=${2:-1}
# A count that is not a number would run no fuzzer, or one for no time.
if [[ ! $seconds =~ ^[1-9][0-9]*$ || ! $instances =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: fuzz/campaign.sh SECONDS [INSTANCES] (whole numbers from 1)" >&2
    exit 2
fi

# A step whose output is shown only when it fails: the compiler's errors
# come on standard output.
quiet() {
    local said
    if ! said=$("$@" 2>&1); then
        printf '%s\n' "$said" >&2
        echo "campaign: failed: $*" >&2
        exit 2
    fi
}
quiet cmake --preset fuzz
quiet cmake --build --preset fuzz
program=$root/build/fuzz/nyilvantartas
out=$root/build/fuzz/findings
rm -rf "$out" "$out".*.log

# Seeds and saved regressions together, without the placeholder file.
seeds=$root/build/fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
find "$root/fuzz/seeds" "$root/fuzz/regressions" -type f ! -name '.gitkeep' \
    -exec cp -t "$seeds" {} +

export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1
export AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1

pids=()
for ((k = 0; k < instances; ++k)); do
    if ((k == 0)); then
        role=(-M main)
    else
        role=(-S "s$k")
    fi
    afl-fuzz "${role[@]}" -i "$seeds" -o "$out" -V "$seconds" -t 2000 -m none \
        -- "$program" >"$out.$k.log" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=$?
done
if ((status != 0)); then
    echo "afl-fuzz failed ($status):" >&2
    tail -20 "$out".*.log >&2
    exit 2
fi

# Figures summed over the instances; each is read before the line is
# printed, so that a run in which no instance wrote its fuzzer_stats stops.
figure() {
    awk -F' *: *' -v key="$1" '$1 == key { sum += $2 } END { print sum + 0 }' "$out"/*/fuzzer_stats
}
executions=$(figure execs_done)
paths=$(figure corpus_count)
crashes=$(find "$out" -path '*/crashes/id:*' -type f | wc -l)
hangs=$(find "$out" -path '*/hangs/id:*' -type f | wc -l)
echo "fuzz: ${seconds} s x ${instances}: executions $executions, paths $paths," \
    "crashes $crashes, hangs $hangs"
if ((crashes + hangs > 0)); then
    find "$out" \( -path '*/crashes/id:*' -o -path '*/hangs/id:*' \) -type f >&2
    exit 1
fi

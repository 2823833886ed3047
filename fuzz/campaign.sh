#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# fuzz/campaign.sh SECONDS [INSTANCES]: fuzzes the program on its standard
# input with AFL++ for SECONDS, INSTANCES fuzzers in parallel (default 1),
# from the seed dialogs in fuzz/seeds and the inputs saved in
# fuzz/regressions, which the test suite replays. The fuzz preset builds the
# program with AFL++'s instrumentation and the sanitizers, so that a memory
# error or undefined behaviour is a crash. Exits 1 on a crash or a hang,
# whose inputs stay in build/fuzz/findings/*/crashes and */hangs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-} instances=${2:-1}
if [[ ! $seconds =~ ^[1-9][0-9]*$ || ! $instances =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: fuzz/campaign.sh SECONDS [INSTANCES] (whole numbers from 1)" >&2
    exit 2
fi
if ! said=$(cmake --preset fuzz 2>&1 && cmake --build --preset fuzz 2>&1); then
    printf '%s\n' "$said" >&2
    exit 2
fi
out=build/fuzz/findings seeds=build/fuzz/seeds
rm -rf "$out" "$out".*.log "$seeds"
mkdir -p "$seeds"
find fuzz/seeds fuzz/regressions -type f ! -name '.*' -exec cp -t "$seeds" {} +

export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
pids=()
for ((k = 0; k < instances; ++k)); do
    role=(-S "s$k")
    ((k > 0)) || role=(-M main)
    afl-fuzz "${role[@]}" -i "$seeds" -o "$out" -V "$seconds" -t 2000 -m none \
        -- build/fuzz/nyilvantartas >"$out.$k.log" 2>&1 &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    if ! wait "$pid"; then
        tail -20 "$out".*.log >&2
        exit 2
    fi
done

figure() {  # a figure of fuzzer_stats, summed over the instances
    awk -F' *: *' -v key="$1" '$1 == key { sum += $2 } END { print sum + 0 }' "$out"/*/fuzzer_stats
}
found=$(find "$out" \( -path '*/crashes/id:*' -o -path '*/hangs/id:*' \) -type f)
echo "fuzz: $seconds s x $instances: executions $(figure execs_done)," \
    "paths $(figure corpus_count), crashes and hangs $(grep -c . <<<"$found" || :)"
if [[ -n $found ]]; then
    printf '%s\n' "$found" >&2
    exit 1
fi

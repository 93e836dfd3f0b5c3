#!/bin/sh
# Runs keldru's fuzzers for as long as asked:
#
#   sh scripts/fuzz.sh [SECONDS] [TARGET...]
#
# builds the fuzz tree (preset `fuzz`, clang) and runs the in-process
# targets (fuzz/targets; all of them when none is named), all at once,
# each for SECONDS (default 60) from its corpus in fuzz/corpus. New inputs go to
# build-fuzz/corpus/TARGET, findings to build-fuzz/findings/. With
# CI=1 each target runs a fixed number of inputs from a fixed seed
# instead (FUZZ_RUNS, default 40000), as scripts/test.sh runs them.
# Exits non-zero when a target finds anything.
set -e
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS" >/dev/null

if [ $# -eq 0 ]; then
    set -- $(cd fuzz/targets && ls *.cpp | sed 's/\.cpp$//')
fi

mkdir -p build-fuzz/findings
# Every target at once, each into its own log; the results in order.
for target in "$@"; do
    work=build-fuzz/corpus/$target
    if [ "${CI:-0}" = 1 ]; then
        # From the repository's corpus alone, so every run is the same.
        work=build-fuzz/corpus-ci/$target
        rm -rf "$work"
    fi
    mkdir -p "$work"
    if [ "${CI:-0}" = 1 ]; then
        limit="-runs=${FUZZ_RUNS:-40000} -seed=1"
    else
        limit="-max_total_time=$SECONDS_EACH"
    fi
    rm -f build-fuzz/findings/"$target".status
    # -rss_limit_mb stays above the sanitizers' own use; a report of any
    # kind (sanitizer, crash, leak, timeout) fails the run.
    (
        if ./build-fuzz/fuzz/fuzz_"$target" $limit -timeout=10 -rss_limit_mb=4096 \
                -artifact_prefix=build-fuzz/findings/"$target"- -print_final_stats=1 \
                "$work" fuzz/corpus/"$target" > build-fuzz/findings/"$target".log 2>&1; then
            echo 0 > build-fuzz/findings/"$target".status
        else
            echo 1 > build-fuzz/findings/"$target".status
        fi
    ) &
done
wait

status=0
for target in "$@"; do
    echo "== fuzz: $target"
    if [ "$(cat build-fuzz/findings/"$target".status 2>/dev/null)" != 0 ]; then
        echo "fuzz: $target found a fault; see build-fuzz/findings/$target.log"
        tail -40 build-fuzz/findings/"$target".log
        status=1
    else
        # Inputs run, and the coverage reached (edges, features).
        grep -E '^stat::number_of_executed_units' build-fuzz/findings/"$target".log | sed 's/^/    /'
        grep -E '^#[0-9]+[[:space:]]+DONE' build-fuzz/findings/"$target".log | tail -1 |
            sed -E 's/.*(cov: [0-9]+ ft: [0-9]+).*/    \1/'
    fi
done
exit $status

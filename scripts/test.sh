#!/bin/sh
# Builds the three trees (native, 32-bit, sanitized), runs the whole test
# suite in the 32-bit and the sanitized tree, holds the native and the
# 32-bit programs to the same captures of the same runs, runs the demo
# from the native tree as a smoke test, runs the static analysis, the whole-program
# fuzzer in the sanitized tree for a fixed number of runs from a fixed
# seed, then builds the fuzz tree and runs each fuzz target for a fixed
# number of inputs from a fixed seed. Exits non-zero when anything fails.
set -e
cd "$(dirname "$0")/.."

JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

for preset in default m32 asan; do
    echo "== build: $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$JOBS"
done

for preset in m32 asan; do
    echo "== tests: $preset"
    ctest --preset "$preset" -j "$JOBS"
done

echo "== captures: native and 32-bit alike"
sh tests/cross/same_capture.sh build build-32

echo "== demo: default"
sh scripts/demo.sh --no-build

echo "== static analysis"
JOBS="$JOBS" sh scripts/analyse.sh

echo "== whole-program fuzz: asan"
./build-asan/tests/whole_program_fuzz --runs "${WHOLE_PROGRAM_RUNS:-150}" --seed 1 --time-limit 60

echo "== fuzz targets"
CI=1 JOBS="$JOBS" sh scripts/fuzz.sh

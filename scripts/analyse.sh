#!/bin/sh
# Static analysis of src/, qevlib2/ and sim/: cppcheck (warnings,
# performance, portability) and clang-tidy with the checks of .clang-tidy,
# over the native tree's compile database. Exits non-zero on any finding.
set -e
cd "$(dirname "$0")/.."

JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
SOURCES=$(ls src/*.cpp src/command/*.cpp src/pal/*/*.cpp qevlib2/*.cpp sim/*.cpp)

echo "== cppcheck"
cppcheck --enable=warning,performance,portability --error-exitcode=1 --quiet --std=c++17 -j "$JOBS" \
    -I src/include -I src/pal/include -I src/command -I qevlib2 -I mpi -I driver -I sim $SOURCES

echo "== clang-tidy"
[ -f build/compile_commands.json ] || cmake --preset default >/dev/null
# One file per call, so any finding shows and fails the run.
echo "$SOURCES" | xargs -P "$JOBS" -n 1 clang-tidy -p build --quiet 2>/dev/null > build/clang-tidy.log || true
if grep -E "(warning|error): " build/clang-tidy.log; then
    echo "clang-tidy: findings above"
    exit 1
fi

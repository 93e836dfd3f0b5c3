#!/bin/sh
# Builds the native tree and runs keldru in it.
# With --no-build, runs what the native tree already holds.
set -e
cd "$(dirname "$0")/.."

if [ "$1" != "--no-build" ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
fi

./build/keldru HELP create

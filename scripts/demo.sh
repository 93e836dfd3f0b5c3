#!/bin/sh
# Builds the native tree and runs keldru in it against the default
# simulated controller. With --no-build, runs what the tree already holds.
set -e
cd "$(dirname "$0")/.."

if [ "$1" != "--no-build" ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
fi

STATE=build/demo-controller.json
./build/qevsim new default --state "$STATE"
./build/qevsim exec --state "$STATE" -- ./build/keldru LIST
./build/qevsim exec --state "$STATE" -- ./build/keldru 0 DISPLAY

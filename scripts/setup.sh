#!/bin/sh
# Installs what a fresh Debian 12 machine lacks to build and test keldru.
# Packages already present are left alone; nothing runs when all are there.
set -e

# valgrind, gnuplot-nox and python3 serve the benchmark (bench/bench.py);
# clang and its runtime (libFuzzer, the sanitizers) build the fuzz targets;
# cppcheck and clang-tidy are the static analysis of scripts/test.sh.
PACKAGES="g++ g++-multilib cmake make googletest nlohmann-json3-dev file man-db groff-base bash-completion dpkg-dev python3 python3-jsonschema valgrind gnuplot-nox clang libclang-rt-14-dev cppcheck clang-tidy"

missing=""
for p in $PACKAGES; do
    # The schema validator of keldru-report's tests may come from elsewhere.
    if [ "$p" = python3-jsonschema ] && python3 -c 'import jsonschema' 2>/dev/null; then
        continue
    fi
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi

echo "setup: installing$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing

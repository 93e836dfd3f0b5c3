#!/bin/sh
# Installs what a fresh Debian 12 machine lacks to build and test keldru.
# Packages already present are left alone; nothing runs when all are there.
set -e

# valgrind, gnuplot-nox and python3 serve the benchmark (bench/bench.py);
# clang and its runtime (libFuzzer, the sanitizers) build the fuzz targets;
# cppcheck and clang-tidy are the static analysis of scripts/test.sh;
# prometheus brings promtool, which checks keldru-report's exposition;
# systemd brings systemd-analyze, which verifies the collection units;
# tmux, zsh and fish run the completions in real shells; lintian judges
# the packages; libarchive writes and reads the support bundles, for the
# native and the i386 programs alike (the i386 library needs Debian's
# i386 architecture beside the machine's own).
PACKAGES="g++ g++-multilib cmake make googletest nlohmann-json3-dev file man-db groff-base bash-completion dpkg-dev python3 python3-jsonschema valgrind gnuplot-nox clang libclang-rt-14-dev cppcheck clang-tidy prometheus systemd procps tmux zsh fish bsdutils lintian libarchive-dev libarchive-dev:i386"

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
# Only promtool is wanted of prometheus: its server is not started by the
# install (a policy that refuses every service start, for the install's
# length, unless the machine has a policy of its own).
guard=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
    guard=/usr/sbin/policy-rc.d
    trap '$SUDO rm -f "$guard"' EXIT
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$guard" >/dev/null
    $SUDO chmod 755 "$guard"
fi
case "$missing" in
*:i386*)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    ;;
esac
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing

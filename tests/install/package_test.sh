#!/bin/sh
# The Debian packages of a tree: cpack builds them for the tree's
# architecture with the metadata and files an administrator expects; they
# are unpacked into a scratch root, and the installed keldru, run under the
# installed simulator, answers exactly as the build tree's keldru does under
# the build tree's simulator. man finds the installed manual pages, and
# bash-completion's loader the installed completion.
# In a tree built with Debian's hardening (every tree whose packages ship),
# lintian at its most exacting finds nothing but what the packages'
# overrides answer, with their reasons, and a second cpack run makes the
# same packages byte for byte.
#   package_test.sh BUILD_DIR WORK_DIR VERSION KELDRU QEVSIM HARDENED
# VERSION is the Debian version expected; the architecture expected follows
# from the tree's programs: i386 for 32-bit x86 ones, else the host's.
set -u
BUILD=$1
WORK=$2
VERSION=$3
KELDRU=$4
QEVSIM=$5
HARDENED=$6
case $(file -b "$KELDRU") in
"ELF 32-bit LSB"*", Intel 80386"*) ARCH=i386 ;;
*) ARCH=$(dpkg --print-architecture) ;;
esac
failed=0

fail() {
    echo "FAIL: $*"
    failed=1
}

rm -rf "$WORK"
mkdir -p "$WORK/root"
if ! cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1; then
    cat "$WORK/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi

# The packages and their control fields.
for package in keldru qevsim; do
    deb=$WORK/out/${package}_${VERSION}_${ARCH}.deb
    if [ ! -f "$deb" ]; then
        fail "no package $(basename "$deb"); cpack made: $(ls "$WORK/out")"
        continue
    fi
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = "$package" ] || fail "$package: Package is '$(field Package)'"
    [ "$(field Architecture)" = "$ARCH" ] || fail "$package: Architecture is '$(field Architecture)'"
    [ "$(field Version)" = "$VERSION" ] || fail "$package: Version is '$(field Version)'"
    for name in Maintainer Description Section Priority Installed-Size; do
        [ -n "$(field $name)" ] || fail "$package: no $name"
    done
    depends=$(field Depends)
    # Every package's programs need the C library, named as the tree's
    # architecture names it (no multilib package of the host).
    echo "$depends" | grep -q '\(^\|, \)libc6 (>= [0-9.]*)\(,\|$\)' ||
        fail "$package: Depends '$depends' lacks a versioned libc6"
    echo "$depends" | grep -q 'lib32\|-i386\|-amd64' &&
        fail "$package: Depends '$depends' names the host's multilib packages"
    dpkg -x "$deb" "$WORK/root" || fail "$package: dpkg -x"
done
for package in keldru qevsim; do
    [ "$(dpkg-deb -f "$WORK/out/${package}_${VERSION}_${ARCH}.deb" Depends | grep -c 'libstdc++6')" -eq 1 ] ||
        fail "$package: Depends lacks libstdc++6 (keldru-report and qevsim need it)"
done

case $HARDENED in
ON | on | TRUE | true | 1)
    # Every tag, to the pedantic ones, is fixed or overridden with a reason.
    if ! command -v lintian >/dev/null; then
        fail "lintian is not installed (scripts/setup.sh installs it)"
    else
        for package in keldru qevsim; do
            deb=$WORK/out/${package}_${VERSION}_${ARCH}.deb
            lintian --pedantic -I -E --tag-display-limit 0 "$deb" >"$WORK/lintian.$package" 2>&1
            tags=$(grep -v "running with root privileges" "$WORK/lintian.$package")
            [ -z "$tags" ] || fail "lintian on $package:
$tags"
        done
        # An override without its reason is none.
        for package in keldru qevsim; do
            overrides=$WORK/root/usr/share/lintian/overrides/$package
            awk '/^#/ { reason = 1; next } /^[a-z]/ { if (!reason) exit 1; reason = 0 }' "$overrides" ||
                fail "$package: an override of lintian's without the reason above it"
        done
    fi
    # The same packages again.
    cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/again" >"$WORK/cpack-again.log" 2>&1 || fail "cpack again"
    for package in keldru qevsim; do
        deb=${package}_${VERSION}_${ARCH}.deb
        cmp -s "$WORK/out/$deb" "$WORK/again/$deb" || fail "$deb: a second cpack run made another package"
    done
    ;;
esac

ROOT=$WORK/root/usr
for path in sbin/keldru sbin/keldru-capture lib/keldru/libkeldru-capture.so bin/qevsim lib/qevsim/libqevsim.so share/qevsim/presets/default.json \
    share/man/man8/keldru.8.gz share/man/man1/qevsim.1.gz \
    share/bash-completion/completions/keldru share/bash-completion/completions/keldru-report \
    share/bash-completion/completions/qevsim share/keldru/keldru-words share/zsh/vendor-completions/_keldru \
    share/fish/vendor_functions.d/__keldru_complete.fish share/fish/vendor_completions.d/keldru.fish \
    share/fish/vendor_completions.d/keldru-report.fish share/fish/vendor_completions.d/qevsim.fish \
    lib/systemd/system/keldru-report-textfile.service lib/systemd/system/keldru-report-textfile.timer \
    share/doc/keldru/copyright share/doc/qevsim/copyright share/doc/qevsim/README.md \
    share/doc/keldru/changelog.Debian.gz share/doc/qevsim/changelog.Debian.gz \
    share/lintian/overrides/keldru share/lintian/overrides/qevsim; do
    [ -f "$ROOT/$path" ] || fail "/usr/$path is not in the packages"
done
case $ARCH in
i386) class="ELF 32-bit LSB" ;;
*) class="ELF 64-bit LSB" ;;
esac
for program in sbin/keldru bin/qevsim lib/qevsim/libqevsim.so; do
    file -b "$ROOT/$program" | grep -q "^$class" || fail "/usr/$program is not $class: $(file -b "$ROOT/$program")"
done
[ $failed -eq 0 ] || exit 1

# The installed keldru under the installed simulator, against the build
# tree's pair: the same output, exit status and requests, for a report and
# for a change the next report sees.
run() { # run TAG QEVSIM KELDRU ARGS...: output, status and trace in WORK/TAG.*
    tag=$1 qevsim=$2 keldru=$3
    shift 3
    "$qevsim" exec --state "$WORK/$tag.json" --trace "$WORK/$tag.trace" -- "$keldru" "$@" \
        >>"$WORK/$tag.out" 2>>"$WORK/$tag.err"
    echo "status $?" >>"$WORK/$tag.out"
}
for tag in built installed; do
    if [ $tag = built ]; then q=$QEVSIM k=$KELDRU; else q=$ROOT/bin/qevsim k=$ROOT/sbin/keldru; fi
    "$q" new default --state "$WORK/$tag.json" || fail "$tag qevsim new default"
    run $tag "$q" "$k" LIST
    run $tag "$q" "$k" 0 DISPLAY
    run $tag "$q" "$k" 0 SETOFFLINE 1:1
    run $tag "$q" "$k" 0 STATUS
done
for suffix in out trace; do
    cmp -s "$WORK/built.$suffix" "$WORK/installed.$suffix" ||
        fail "the installed programs differ from the built ones ($suffix):
$(diff "$WORK/built.$suffix" "$WORK/installed.$suffix" | head -20)"
done
[ -s "$WORK/installed.err" ] && fail "standard error: $(cat "$WORK/installed.err")"
grep -qx "status 0" "$WORK/installed.out" && [ "$(grep -c '^status 0$' "$WORK/installed.out")" -eq 4 ] ||
    fail "an installed run failed: $(grep '^status' "$WORK/installed.out" | tr '\n' ' ')"
grep -q "ioctl /dev/qev3ctl IOC_INFO adapter=0 ok" "$WORK/installed.trace" ||
    fail "the installed preload library served no request"
grep -q "Volume state                            : Degraded" "$WORK/installed.out" ||
    fail "STATUS does not see the member SETOFFLINE took offline"

# man finds the installed pages.
for page in "8 keldru" "1 qevsim"; do
    set -- $page
    text=$(MANWIDTH=80 man --warnings -M "$ROOT/share/man" "$1" "$2" 2>"$WORK/man.err")
    echo "$text" | head -1 | grep -q "^$(echo "$2" | tr a-z A-Z)($1)" || fail "man $1 $2 does not find the installed page"
    [ -s "$WORK/man.err" ] && fail "man $1 $2 warns: $(cat "$WORK/man.err")"
done

# bash-completion loads the installed completion on first use of keldru.
loader=/usr/share/bash-completion/bash_completion
if [ ! -f $loader ]; then
    fail "bash-completion is not installed (scripts/setup.sh installs it)"
else
    got=$(XDG_DATA_DIRS=$ROOT/share BASH_COMPLETION_USER_DIR=$WORK/none bash --norc --noprofile -c '
        . '"$loader"'
        __load_completion keldru || exit 1
        COMP_LINE="keldru 0 lo"; COMP_POINT=${#COMP_LINE}
        COMP_WORDS=(keldru 0 lo); COMP_CWORD=2
        $(complete -p keldru | sed "s/.*-F \([^ ]*\) .*/\1/") keldru lo 0
        echo "${COMPREPLY[*]}"' 2>&1)
    [ "$got" = "locate logir" ] || fail "bash-completion with the installed completion: '$got'"
fi

[ $failed -eq 0 ] && echo "packages $ARCH: ok"
exit $failed

#!/bin/sh
# keldru's audit trail, read from a real syslog socket: a private /dev in
# a mount namespace holds a /dev/log that this test listens on, so the
# host's log sees nothing. A CREATE, a refused CREATE, a DELETE and words
# with bytes to escape each give one line with its priority (user.notice,
# user.err); DISPLAY, STATUS and LOGIR UPLOAD give none, nor anything with
# KELDRU_SYSLOG=off; what keldru prints is the same with the trail as
# without it.
#   syslog_test.sh KELDRU QEVSIM
set -u
KELDRU=$(realpath "$1")
QEVSIM=$(realpath "$2")

# The test runs in a mount namespace of its own; its scratch directory is
# made and removed outside it, where nothing is mounted below it.
if [ -z "${KELDRU_SYSLOG_TEST_WORK:-}" ]; then
    work=$(mktemp -d)
    if [ "$(id -u)" -eq 0 ]; then
        set -- unshare --mount --propagation private
    else
        set -- unshare --map-root-user --mount --propagation private
    fi
    "$@" env KELDRU_SYSLOG_TEST_WORK="$work" KELDRU_SYSLOG_TEST_HOST="$(readlink /proc/self/ns/mnt)" \
        sh "$(realpath "$0")" "$KELDRU" "$QEVSIM"
    status=$?
    rm -rf "$work"
    exit $status
fi
work=$KELDRU_SYSLOG_TEST_WORK
if [ "$(readlink /proc/self/ns/mnt)" = "${KELDRU_SYSLOG_TEST_HOST:-}" ]; then
    echo "FAIL: not in a mount namespace of its own; /dev stays as it is"
    exit 1
fi

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

listener=
trap '[ -n "$listener" ] && kill "$listener" 2>/dev/null' EXIT

# The private /dev: the host's devices a run needs, each bound on its
# own, and no /dev/log but the test's.
mkdir "$work/dev"
mount -t tmpfs tmpfs "$work/dev" || { echo "FAIL: cannot mount a private /dev"; exit 1; }
for node in null zero full random urandom tty; do
    : >"$work/dev/$node"
    mount --bind "/dev/$node" "$work/dev/$node" || { echo "FAIL: cannot bind /dev/$node"; exit 1; }
done
ln -s /proc/self/fd "$work/dev/fd"
mount --move "$work/dev" /dev || { echo "FAIL: cannot put the private /dev in place"; exit 1; }

# The listener: every datagram on /dev/log, one line each.
python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind("/dev/log")
out = open(sys.argv[1], "ab", buffering=0)
while True:
    out.write(s.recv(65536).rstrip(b"\n") + b"\n")
' "$work/log" &
listener=$!
i=0
while [ ! -S /dev/log ] && [ $i -lt 100 ]; do
    sleep 0.05
    i=$((i + 1))
done
[ -S /dev/log ] || { echo "FAIL: the listener has no socket"; exit 1; }
: >"$work/log"

state=$work/state.json
"$QEVSIM" new default --state "$state" >/dev/null || exit 1
cp "$state" "$work/fresh.json"

# Runs keldru on the state; the lines the log received since the last run
# are in $work/lines.
keldru() {
    before=$(wc -l <"$work/log")
    env -u KELDRU_SYSLOG "$QEVSIM" exec --state "$state" -- "$KELDRU" "$@" >"$work/out" </dev/null
    status=$?
    sleep 0.2
    tail -n +$((before + 1)) "$work/log" >"$work/lines"
    return $status
}
# The one line received, as "PRIORITY MESSAGE" (the ident and process
# checked and cut).
line_of() {
    [ "$(wc -l <"$work/lines")" -eq 1 ] || { fail "$1: $(wc -l <"$work/lines") lines: $(cat "$work/lines")"; return; }
    sed -n 's/^<\([0-9]*\)>.* keldru\[[0-9][0-9]*\]: \(.*\)$/\1 \2/p' "$work/lines"
}
expect_line() {
    got=$(line_of "$1")
    [ "$got" = "$2" ] || fail "$1: the log has '$got', not '$2' ($(cat "$work/lines"))"
}
expect_none() {
    [ -s "$work/lines" ] && fail "$1 logged: $(cat "$work/lines")"
}

# user.notice is 13, user.err 11.
keldru 0 CREATE RAID1 MAX 1:3 1:7 noprompt || fail "CREATE failed: $(cat "$work/out")"
expect_line CREATE "13 controller 0: CREATE RAID1 MAX 1:3 1:7 noprompt: succeeded"
cp "$work/out" "$work/create-with-trail"

keldru 0 CREATE RAID1 MAX 1:3 1:7 noprompt && fail "a CREATE of members succeeded"
expect_line "a refused CREATE" "11 controller 0: CREATE RAID1 MAX 1:3 1:7 noprompt: failed"

for command in DISPLAY STATUS "LOGIR UPLOAD $work/logir.txt"; do
    # shellcheck disable=SC2086
    keldru 0 $command >/dev/null
    expect_none "$command"
done

keldru 7 HOTSPARE 1:5
expect_line "a command for a missing controller" "11 controller 7: HOTSPARE 1:5: failed: no such controller"

keldru 0 DELETE noprompt || fail "DELETE failed: $(cat "$work/out")"
expect_line DELETE "13 controller 0: DELETE noprompt: succeeded"

# Every byte outside printable ASCII, and the backslash, escaped; words
# beyond the line's room cut short.
keldru 0 CREATE RAID1 MAX 1:3 1:7 "$(printf 'a\tb\\\377\376')" noprompt
expect_line "a name to escape" '13 controller 0: CREATE RAID1 MAX 1:3 1:7 a\x09b\x5c\xff\xfe noprompt: succeeded'
long=$(printf '%0600d' 0)
keldru 0 LOCATE "$long" ON
got=$(line_of "a long word")
case $got in
"11 controller 0: LOCATE 0000"*"...: failed") [ ${#got} -le 420 ] || fail "a long word's line has ${#got} bytes" ;;
*) fail "a long word's line: $got" ;;
esac

# Off: nothing logged, and the same output as with the trail.
cp "$work/fresh.json" "$state"
before=$(wc -l <"$work/log")
KELDRU_SYSLOG=off "$QEVSIM" exec --state "$state" -- "$KELDRU" 0 CREATE RAID1 MAX 1:3 1:7 noprompt >"$work/out"
sleep 0.2
[ "$(wc -l <"$work/log")" -eq "$before" ] || fail "KELDRU_SYSLOG=off logged: $(tail -n 1 "$work/log")"
cmp -s "$work/out" "$work/create-with-trail" || fail "the output differs with the trail and without it"

[ $failed -eq 0 ] && echo "audit trail: all cases passed"
exit $failed

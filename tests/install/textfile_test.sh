#!/bin/sh
# The textfile collection units, their command lines run as systemd would
# run them, against the simulated controller, into a scratch directory in
# place of the node exporter's: a complete run, a failing controller, a
# run stopped by SIGTERM, one out of time, one killed outright (which the
# service's ExecStopPost= answers), and what a killed writer left behind.
# systemd-analyze verifies the units.
#   textfile_test.sh UNIT_DIR KELDRU_REPORT QEVSIM
set -u
UNITS=$(realpath "$1")
REPORT=$(realpath "$2")
QEVSIM=$(realpath "$3")
SERVICE=$UNITS/keldru-report-textfile.service
TIMER=$UNITS/keldru-report-textfile.timer
COLLECTOR=/var/lib/prometheus/node-exporter
failed=0

fail() {
    echo "FAIL: $*"
    failed=1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=$work/node-exporter
mkdir "$dir"
state=$work/state.json
"$QEVSIM" new default --state "$state" >/dev/null || exit 1

# The unit's command line of a key, with the installed program replaced
# by the tree's under the simulator and the collector's directory by the
# scratch one.
mkdir "$work/bin"
cat >"$work/bin/keldru-report" <<EOF2
#!/bin/sh
exec "$QEVSIM" exec --state "$state" -- "$REPORT" "\$@"
EOF2
chmod +x "$work/bin/keldru-report"
command_of() {
    sed -n "s/^$1=//p" "$SERVICE" | sed -e "s#/usr/sbin/keldru-report#$work/bin/keldru-report#g" -e "s#$COLLECTOR#$dir#g"
}
start=$(command_of ExecStart)
stop=$(command_of ExecStopPost)
[ -n "$start" ] && [ -n "$stop" ] || { echo "FAIL: no ExecStart= or ExecStopPost= in $SERVICE"; exit 1; }
case $start in *"$dir/keldru.prom"*) ;; *) fail "ExecStart= does not write into $COLLECTOR: $start" ;; esac

# systemd runs a command line's words without a shell; these have no
# quoting but ExecStopPost's own sh -c.
run_start() {
    # shellcheck disable=SC2086
    $start
}
run_stop() {
    # The stop command, as systemd runs it after the service's process
    # ended: EXIT_CODE tells how.
    EXIT_CODE=$1 sh -c "$(echo "$stop" | sed -e "s/^\/bin\/sh -c '//" -e "s/'$//")"
}
series() {
    sed -n "s/^$1 //p" "$dir/keldru.prom"
}
only_the_file() {
    [ "$(ls -A "$dir")" = keldru.prom ] || fail "$1: the directory holds $(ls -A "$dir" | tr '\n' ' ')"
}

# A complete run: the whole exposition, the time it ended.
before=$(date +%s)
run_start
status=$?
[ $status -eq 0 ] || fail "a complete run exits $status"
[ "$(series keldru_report_complete)" = 1 ] || fail "a complete run's file: complete is '$(series keldru_report_complete)'"
success=$(series keldru_report_last_success_timestamp_seconds)
[ -n "$success" ] && [ "$success" -ge "$before" ] && [ "$success" -le "$(date +%s)" ] ||
    fail "a complete run's last success time is '$success'"
grep -q '^keldru_volume_state{' "$dir/keldru.prom" || fail "a complete run's file has no volume series"
[ "$(stat -c %a "$dir/keldru.prom")" = 644 ] || fail "the file's mode is $(stat -c %a "$dir/keldru.prom")"
only_the_file "after a complete run"
# After a process that exited, the stop command leaves the file alone.
cp "$dir/keldru.prom" "$work/complete.prom"
run_stop exited || fail "the stop command after an exit fails"
cmp -s "$dir/keldru.prom" "$work/complete.prom" || fail "the stop command after an exit changed the file"
sleep 1

# A failing controller: incomplete, the last success carried over.
"$QEVSIM" fault add kind=CONFIG pageType=9 iocStatus=0x8022 --state "$state" >/dev/null
run_start 2>/dev/null
status=$?
[ $status -eq 1 ] || fail "a run on a failing controller exits $status"
[ "$(series keldru_report_complete)" = 0 ] || fail "a failing run's file: complete is '$(series keldru_report_complete)'"
[ "$(series keldru_report_last_success_timestamp_seconds)" = "$success" ] ||
    fail "a failing run's last success time is '$(series keldru_report_last_success_timestamp_seconds)', not $success"
only_the_file "after a failing run"
"$QEVSIM" fault clear --state "$state" >/dev/null

# The stopped runs wait for a controller that answers slowly.
slow() {
    "$QEVSIM" new default --state "$state" >/dev/null
    sed -i 's/"serviceTime": {}/"serviceTime": {"CONFIG": 30}/' "$state"
}
failure_of() {
    [ "$(series keldru_report_complete)" = 0 ] || fail "$1: complete is '$(series keldru_report_complete)'"
    [ "$(series keldru_report_last_success_timestamp_seconds)" = "$success" ] ||
        fail "$1: last success time is '$(series keldru_report_last_success_timestamp_seconds)', not $success"
    grep -q '^keldru_volume' "$dir/keldru.prom" && fail "$1: the failure exposition has volume series"
    only_the_file "$1"
}
# The keldru-report of the run started last in the background ($runner):
# `qevsim exec` becomes it, a child of the runner's shell.
running_report() {
    i=0
    while [ $i -lt 100 ]; do
        pid=$(pgrep -P "$runner" -f "^$REPORT --prometheus" | head -n 1)
        [ -n "$pid" ] && { echo "$pid"; return; }
        sleep 0.1
        i=$((i + 1))
    done
}

# SIGTERM, as systemd stops a service: the process writes the failure
# exposition itself.
slow
cp "$work/complete.prom" "$dir/keldru.prom"
run_start &
runner=$!
pid=$(running_report)
[ -n "$pid" ] || fail "no keldru-report running"
sleep 0.3
kill -TERM "$pid"
wait $runner
status=$?
[ $status -ne 0 ] || fail "a run stopped by SIGTERM exits 0"
failure_of "a run stopped by SIGTERM"

# Out of its time: the failure exposition, and a message.
cp "$work/complete.prom" "$dir/keldru.prom"
"$QEVSIM" exec --state "$state" -- "$REPORT" --prometheus --timeout 1 --output "$dir/keldru.prom" 2>"$work/err"
status=$?
[ $status -eq 1 ] || fail "a run out of time exits $status"
grep -q "no answer within 1 seconds" "$work/err" || fail "a run out of time says: $(cat "$work/err")"
failure_of "a run out of time"

# Killed outright: nothing written by the process; the stop command, told
# the process was killed, writes the failure exposition, and removes what
# a writer killed outright left (a hidden file of a process that is gone).
cp "$work/complete.prom" "$dir/keldru.prom"
: >"$dir/.keldru.prom.999999999"
: >"$dir/.other.prom.999999999"
run_start &
runner=$!
pid=$(running_report)
sleep 0.3
kill -KILL "$pid"
wait $runner
cmp -s "$dir/keldru.prom" "$work/complete.prom" || fail "a killed run changed the file"
run_stop killed || fail "the stop command after a kill fails"
rm -f "$dir/.other.prom.999999999"
failure_of "a killed run, after the stop command"

# The units as systemd reads them, with the tree's program in place of
# the installed one.
for unit in "$SERVICE" "$TIMER"; do
    sed -e "s#/usr/sbin/keldru-report#$REPORT#g" "$unit" >"$work/$(basename "$unit")"
done
if ! systemd-analyze verify --man=no "$work/keldru-report-textfile.service" "$work/keldru-report-textfile.timer" \
    >"$work/verify" 2>&1; then
    fail "systemd-analyze verify: $(cat "$work/verify")"
fi
[ -s "$work/verify" ] && fail "systemd-analyze verify says: $(cat "$work/verify")"
grep -q '^OnCalendar=minutely$' "$TIMER" || fail "the timer does not run every minute"
grep -q '^WantedBy=timers.target$' "$TIMER" || fail "the timer is not wanted by timers.target"

[ $failed -eq 0 ] && echo "textfile collection: all cases passed"
exit $failed

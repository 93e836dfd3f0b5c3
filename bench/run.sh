#!/bin/sh
# Measures keldru's reporting commands on the simulated 'large' controller:
# wall time and the number of driver requests each command sends.
#
#   sh bench/run.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build/, RUNS to 5. A real controller answers
# slower than the simulator; QEVSIM_SERVICE_TIME (seconds per request,
# e.g. 0.0002) makes the simulator sleep that long per request so the
# figures approach a real adapter's.
set -e
cd "$(dirname "$0")/.."

BUILD=${1:-build}
RUNS=${2:-5}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

STATE="$WORK/large.json"
"$BUILD/qevsim" new large --state "$STATE" >/dev/null
if [ -n "$QEVSIM_SERVICE_TIME" ]; then
    # Every request kind sleeps the same time.
    sed -i "s/\"serviceTime\": {}/\"serviceTime\": {\"default\": $QEVSIM_SERVICE_TIME}/" "$STATE"
fi

printf '%-10s %10s %10s %10s\n' command requests "best s" "mean s"
for cmd in LIST "0 DISPLAY" "0 STATUS"; do
    best=""
    total=0
    requests=0
    i=0
    while [ $i -lt "$RUNS" ]; do
        trace="$WORK/trace.$(echo "$cmd" | tr -d ' ').$i"
        start=$(date +%s.%N)
        # shellcheck disable=SC2086
        "$BUILD/qevsim" exec --state "$STATE" --trace "$trace" -- "$BUILD/keldru" $cmd >/dev/null || true
        end=$(date +%s.%N)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
        total=$(awk -v a="$total" -v b="$t" 'BEGIN { printf "%.6f", a + b }')
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$t
        fi
        requests=0
        if [ -f "$trace" ]; then
            requests=$(grep -c '^ioctl ' "$trace" || true)
        fi
        i=$((i + 1))
    done
    mean=$(awk -v a="$total" -v n="$RUNS" 'BEGIN { printf "%.6f", a / n }')
    printf '%-10s %10d %10.3f %10.3f\n' "$cmd" "$requests" "$best" "$mean"
done

#!/bin/sh
# The native and the 32-bit programs record the same run alike: for every
# preset, every topology of the test data and a generated topology, a
# support bundle is made in each tree, and every capture and output in the
# two is the same, byte for byte (the manifests and event logs differ in
# the time they were made, and nothing else is compared of them).
#   same_capture.sh NATIVE_TREE I386_TREE
set -eu
cd "$(dirname "$0")/../.."
NATIVE=$(realpath "$1")
I386=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
compared=0

python3 bench/topology.py 100 --raid 24 >"$work/generated-100.json"
sources=""
for preset in sim/presets/*.json tests/data/topologies/*.json "$work/generated-100.json"; do
    sources="$sources $preset"
done

for source in $sources; do
    name=$(basename "$source" .json)
    for tree in "$NATIVE" "$I386"; do
        out="$work/$(basename "$tree")-$name"
        mkdir -p "$out"
        "$tree/qevsim" new --from "$source" --state "$out/state.json"
        KELDRU_SYSLOG=off "$tree/qevsim" exec --state "$out/state.json" -- \
            "$tree/keldru-report" --bundle "$out/bundle.tar.gz" >/dev/null || true
        tar -xzf "$out/bundle.tar.gz" -C "$out"
    done
    a="$work/$(basename "$NATIVE")-$name/bundle"
    b="$work/$(basename "$I386")-$name/bundle"
    for file in "$a"/*.capture "$a"/*.txt "$a"/*.json; do
        base=$(basename "$file")
        [ "$base" = manifest.json ] && continue
        compared=$((compared + 1))
        if ! cmp -s "$file" "$b/$base"; then
            echo "FAIL: $name: $base differs between $(basename "$NATIVE") and $(basename "$I386")"
            failed=1
        fi
    done
    # The same files in each.
    if [ "$(cd "$a" && ls)" != "$(cd "$b" && ls)" ]; then
        echo "FAIL: $name: the bundles hold other files"
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "same_capture: $compared captures and outputs alike in both trees"
exit $failed

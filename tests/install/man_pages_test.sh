#!/bin/sh
# The manual pages: each renders without a warning, keldru(8) documents
# every command of the usage text and every HELP topic, and qevsim(1)
# every command of the tool's own summary.
#   man_pages_test.sh SOURCE_DIR TEST_DATA_DIR QEVSIM
set -u
SRC=$1
DATA=$2
QEVSIM=$3
failed=0

fail() {
    echo "FAIL: $*"
    failed=1
}

for page in "$SRC/man/keldru.8" "$SRC/man/keldru-report.8" "$SRC/man/qevsim.1"; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: man warns:
$warnings"
    warnings=$(groff -ww -z -man "$page" 2>&1)
    [ -z "$warnings" ] || fail "$page: groff warns:
$warnings"
done

# A subsection of keldru(8) per command: the command words of the usage
# text and the HELP topics (the names of the help texts).
commands=$(sed -n 's/^      \([A-Z][A-Z]*\) *- .*/\1/p' "$DATA/usage.txt")
[ -n "$commands" ] || fail "no command words found in $DATA/usage.txt"
topics=$(for f in "$DATA"/help/*.txt; do basename "$f" .txt; done | tr a-z A-Z)
for word in $commands $topics; do
    grep -qx "\.SS $word" "$SRC/man/keldru.8" || fail "keldru.8 has no subsection for $word"
done
# ... each with its synopsis line and an example.
for word in $commands; do
    section=$(sed -n "/^\.SS $word\$/,/^\.S[SH] /p" "$SRC/man/keldru.8")
    lower=$(echo "$word" | tr A-Z a-z)
    echo "$section" | grep -q "^\.B $word\$\|^\.B keldru $word" ||
        fail "keldru.8: $word has no synopsis line"
    echo "$section" | grep -q "^\.B keldru [0-9 ]*$lower\( \|\$\)" ||
        fail "keldru.8: $word has no example"
done

# Every command of qevsim --help in the synopsis of qevsim(1).
verbs=$("$QEVSIM" --help | sed -n 's/^  qevsim \([a-z-][a-z-]*\( [a-z][a-z|]*\)\?\).*/\1/p' | sort -u)
[ -n "$verbs" ] || fail "no commands found in qevsim --help"
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH DESCRIPTION/p' "$SRC/man/qevsim.1" | sed 's/\\-/-/g')
while read -r verb; do
    echo "$synopsis" | grep -q "^\.B qevsim $verb" || fail "qevsim.1: no synopsis of '$verb'"
done <<VERBS
$verbs
VERBS

[ $failed -eq 0 ] && echo "manual pages: ok"
exit $failed

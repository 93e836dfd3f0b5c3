#!/bin/bash
# The bash completion of keldru, driven as bash drives it: COMP_LINE and
# COMP_POINT (and COMP_WORDS, COMP_CWORD as bash splits them) set, the
# function run, COMPREPLY compared. The command words offered are checked
# against the usage text and the HELP topics against the help texts; a
# keldru on PATH that records every run shows that completing never runs
# it.
#   completion_test.sh COMPLETION_FILE TEST_DATA_DIR
set -u
COMPLETION=$(realpath "$1")
DATA=$(realpath "$2")
failed=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/files"
printf '#!/bin/sh\ntouch "%s/ran"\n' "$work" >"$work/bin/keldru"
chmod +x "$work/bin/keldru"
PATH=$work/bin:$PATH
: >"$work/files/disp.txt"
: >"$work/files/dump.log"
cd "$work/files" || exit 1

# shellcheck source=/dev/null
. "$COMPLETION"
complete -p keldru | grep -q -- '-F _keldru keldru$' || {
    echo "FAIL: the completion file does not register _keldru for keldru"
    exit 1
}

# complete LINE: COMPREPLY for the cursor at the end of LINE, sorted, in
# one line.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#1}
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _keldru keldru "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

check() {
    local got
    got=$(complete_line "$1")
    if [[ $got != "$2" ]]; then
        echo "FAIL: [$1] offers [$got], expected [$2]"
        failed=1
    fi
}

usage_commands=$(sed -n 's/^      \([A-Z][A-Z]*\) *- .*/\1/p' "$DATA/usage.txt" | grep -vx 'LIST\|HELP' |
    LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
help_topics=$(for f in "$DATA"/help/*.txt; do basename "$f" .txt; done | tr a-z A-Z |
    LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')

# Line typed (the cursor at its end) | words offered, sorted.
while IFS='|' read -r line expected; do
    [[ -z $line || $line == '#'* ]] && continue
    check "$line" "$expected"
done <<CASES
# The first word: LIST, HELP, or a controller number left to the user.
keldru |HELP LIST
keldru l|list
keldru He|HELP
keldru 0|
keldru list |
# The command words after a controller number, in the case typed.
keldru 0 |$usage_commands
keldru 12 dele|delete deletevolume
keldru 0 ALT|ALTBOOTENCL ALTBOOTIR
keldru 0 Se|SETOFFLINE SETONLINE
keldru 0 x|
keldru 0 status |
# HELP's topics, one only.
keldru help |$help_topics
keldru HELP cr|create
keldru help create |
# Each command's fixed words.
keldru 0 display |YORFRU disp.txt dump.log
keldru 0 display d|disp.txt dump.log
keldru 0 display y|yorfru
keldru 0 display disp.txt |YORFRU
keldru 0 display yorfru |
keldru 0 create |RAID0 RAID1 RAID10 RAID1E
keldru 0 create raid1|raid1 raid10 raid1e
keldru 0 create RAID1 |MAX
keldru 0 create RAID1 MAX |
keldru 0 create RAID1 MAX 1:0 |EnablePI noprompt
keldru 0 create RAID1 MAX 1:0 1:1 data |EnablePI noprompt
keldru 0 create RAID1 MAX 1:0 1:1 ENABLEPI |noprompt
keldru 0 create RAID1 MAX 1:0 1:1 noprompt |
keldru 0 delete |noprompt
keldru 0 delete noprompt |
keldru 0 deletevolume |
keldru 0 deletevolume 320 |noprompt
keldru 0 constchk 0x140 |noprompt
keldru 0 constchk 320 noprompt |
keldru 0 activate 320 |
keldru 0 hotspare |delete
keldru 0 hotspare delete |
keldru 0 hotspare 1:6 |
keldru 0 setoffline 1:1 |
keldru 0 setonline |
keldru 0 locate |
keldru 0 locate 1:3 |OFF ON
keldru 0 locate 1:3 o|off on
keldru 0 locate 1:3 ON |WAIT
keldru 0 locate 1:3 OFF |
keldru 0 locate 1:3 ON WAIT |
keldru 0 logir |clear upload
keldru 0 logir U|UPLOAD
keldru 0 logir upload |disp.txt dump.log noprompt
keldru 0 logir upload du|dump.log
keldru 0 logir upload log.txt |noprompt
keldru 0 logir upload noprompt |
keldru 0 logir clear |noprompt
keldru 0 logir clear noprompt |
keldru 0 bootir 320 |
keldru 0 bootencl 1:4 |
keldru 0 altbootir |
keldru 0 altbootencl |
CASES

# The cursor inside the line completes the word it stands in.
COMP_LINE="keldru 0 sta 1:4"
COMP_POINT=12
COMPREPLY=()
_keldru
[[ ${COMPREPLY[*]} == status ]] || { echo "FAIL: inside the line: [${COMPREPLY[*]}]"; failed=1; }

[[ -e $work/ran ]] && { echo "FAIL: completing ran keldru"; failed=1; }
((failed == 0)) && echo "completion: ok"
exit $failed

#!/bin/sh
# The completions of keldru, keldru-report and qevsim in the real shells,
# each run in a pseudo-terminal (tmux) as a user runs it with the files
# where the shell looks for them: the line a Tab completes, and the words
# a Tab lists. keldru and keldru-report on PATH record every run, which
# completing must never make.
#   shell_completion_test.sh COMPLETION_DIR QEVSIM KELDRU_REPORT
set -u
COMPLETION=$(realpath "$1")
QEVSIM=$(realpath "$2")
REPORT=$(realpath "$3")
failed=0

fail() {
    echo "FAIL: $*"
    failed=1
}

# The words are the programs' own: keldru-report's options as its usage
# gives them, qevsim's commands as its help does.
words() {
    sh "$COMPLETION/keldru-words" "$@" | LC_ALL=C sort -u | tr '\n' ' '
}
usage=$("$REPORT" --help | grep -o -- '--[a-z][a-z-]*' | LC_ALL=C sort -u | tr '\n' ' ')
[ "$(words keldru-report --)" = "$usage" ] ||
    fail "keldru-report's options: [$(words keldru-report --)], its usage: [$usage]"
help=$("$QEVSIM" --help | sed -n 's/^  qevsim \([a-z][a-z]*\).*/\1/p' | LC_ALL=C sort -u | tr '\n' ' ')
[ "$(words qevsim "")" = "$help" ] || fail "qevsim's commands: [$(words qevsim "")], its help: [$help]"

work=$(mktemp -d)
socket=
trap '[ -n "$socket" ] && tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/home"
for program in keldru keldru-report; do
    printf '#!/bin/sh\ntouch "%s/ran"\n' "$work" >"$work/bin/$program"
    chmod +x "$work/bin/$program"
done
ln -s "$QEVSIM" "$work/bin/qevsim"
: >"$work/home/ctl.json"

# Each shell's start-up: a bare prompt and the completion files where the
# shell looks for them (bash-completion's loader sources the file on the
# first completion of the program; zsh's fpath; fish's vendor
# directories).
{
    echo "PS1='> '"
    echo "_keldru_load() { . '$COMPLETION/keldru'; _keldru \"\$@\"; }"
    echo "complete -F _keldru_load keldru keldru-report qevsim"
} >"$work/home/.bashrc"
{
    echo "PS1='> '"
    echo "fpath=('$COMPLETION/zsh' \$fpath)"
    echo "autoload -Uz compinit && compinit -u -d '$work/home/.zcompdump'"
} >"$work/home/.zshrc"
mkdir -p "$work/home/.config/fish"
{
    echo "set -p fish_complete_path '$COMPLETION/fish'"
    echo "set -p fish_function_path '$COMPLETION/fish'"
    echo "function fish_prompt; echo '> '; end"
    echo "set -g fish_greeting"
} >"$work/home/.config/fish/config.fish"

# A tmux server of its own for each shell.
start() {
    [ -n "$socket" ] && tmux -S "$socket" kill-server 2>/dev/null
    socket=$work/tmux-$shell
    tmux -S "$socket" new-session -d -s t -x 160 -y 40 \
        "cd '$work/home' && env -i HOME='$work/home' TERM=xterm PATH='$work/bin:/usr/bin:/bin' $1"
    sleep 1.5
}
# Types the line, then the keys; the screen afterwards.
typed() {
    tmux -S "$socket" send-keys -t t C-c
    sleep 0.3
    tmux -S "$socket" send-keys -t t clear Enter
    sleep 0.4
    tmux -S "$socket" send-keys -t t -l "$1"
    shift
    if [ $# -gt 0 ]; then
        tmux -S "$socket" send-keys -t t "$@"
        sleep 0.8
    fi
    tmux -S "$socket" capture-pane -p -t t
}
# The line a Tab makes of what was typed.
completes() {
    got=$(typed "$2" Tab | grep '^> ' | tail -n 1 | sed 's/ *$//')
    [ "$got" = "> $3" ] || fail "$1: [$2] Tab gives [$got], expected [> $3]"
}
# The words two Tabs list (each must stand on the screen as a word), for a
# line whose words share nothing beyond what was typed.
lists() {
    name=$1
    screen=$(typed "$2" Tab Tab)
    shift 2
    for word in "$@"; do
        echo "$screen" | grep -q -- "\(^\| \|…\)$word\( \|$\)" || fail "$name: no '$word' listed: $screen"
    done
}

for shell in bash zsh fish; do
    case $shell in
    bash) start "bash --noprofile --rcfile '$work/home/.bashrc' -i" ;;
    zsh) start "ZDOTDIR='$work/home' zsh -i" ;;
    fish) start "fish -i" ;;
    esac
    completes $shell "keldru 0 cre" "keldru 0 create"
    completes $shell "keldru 0 CREATE RAID1 MAX 1:0 1:1 ena" "keldru 0 CREATE RAID1 MAX 1:0 1:1 enablepi"
    completes $shell "keldru 0 LOGIR upload ctl." "keldru 0 LOGIR upload ctl.json"
    completes $shell "keldru-report --ou" "keldru-report --output"
    completes $shell "keldru-report --prometheus --output ct" "keldru-report --prometheus --output ctl.json"
    completes $shell "qevsim new sho" "qevsim new showcase"
    completes $shell "qevsim fault add kind=RAID_A" "qevsim fault add kind=RAID_ACTION"
    completes $shell "qevsim show --state ct" "qevsim show --state ctl.json"
    completes $shell "keldru-report --bundle ct" "keldru-report --bundle ctl.json"
    completes $shell "qevsim replay --bu" "qevsim replay --bundle"
    # Lines whose words share no more than what was typed.
    lists $shell "keldru 0 delete" delete deletevolume
    lists $shell "keldru-report --c" --controller --check --consistency-check-ok
    lists $shell "qevsim " new exec replay show advance clock fault presets
done
[ -e "$work/ran" ] && fail "completing ran keldru or keldru-report"

[ $failed -eq 0 ] && echo "shell completion: all cases passed"
exit $failed

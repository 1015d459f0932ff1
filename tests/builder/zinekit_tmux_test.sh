#!/bin/sh
# Runs zinekit in a real terminal (tmux): edits the title, saves and exits, and checks the file.
# Usage: zinekit_tmux_test.sh path/to/zinekit
set -eu
zinekit=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
socket="zinekit-test-$$"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Waits until the pane shows the text, for at most about ten seconds.
wait_for() {
    tries=0
    until tmux -L "$socket" capture-pane -p -t zk 2>/dev/null | grep -qF -- "$1"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ]; then
            echo "never saw: $1" >&2
            tmux -L "$socket" capture-pane -p -t zk >&2 || true
            exit 1
        fi
        sleep 0.1
    done
}

tmux -L "$socket" -f /dev/null new-session -d -s zk -x 80 -y 25 \
    "cd '$work' && TERM=xterm-256color '$zinekit'; echo ended with \$?; sleep 30"
wait_for "<hit any key>"
tmux -L "$socket" send-keys -t zk Space
wait_for "How To (Help)"
tmux -L "$socket" send-keys -t zk NPage Down Enter
wait_for "EDITING MAGAZINE TITLE"
tmux -L "$socket" send-keys -t zk C-y
tmux -L "$socket" send-keys -t zk -l "TMUX TITLE"
tmux -L "$socket" send-keys -t zk Enter
wait_for "Edit Magazine Title"
tmux -L "$socket" send-keys -t zk NPage NPage NPage
wait_for "Save without Leaving"
tmux -L "$socket" send-keys -t zk Enter
wait_for "ended with 0"

[ -f "$work/CFG.MNN" ] || { echo "CFG.MNN was not written" >&2; exit 1; }
grep -aq "TMUX TITLE" "$work/CFG.MNN" || { echo "CFG.MNN lacks the title" >&2; exit 1; }
echo "ok"

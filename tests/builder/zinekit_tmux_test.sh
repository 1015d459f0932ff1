#!/bin/sh
# Runs zinekit in a real terminal (tmux): edits the title, saves and exits, and checks the file.
# Usage: zinekit_tmux_test.sh path/to/zinekit
set -eu
zinekit=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/../tmux_session.sh"

start_session zk "cd '$work' && TERM=xterm-256color '$zinekit'; echo ended with \$?; sleep 30"
wait_for "<hit any key>"
keys Space
wait_for "How To (Help)"
keys NPage Down Enter
wait_for "EDITING MAGAZINE TITLE"
keys C-y
text "TMUX TITLE"
keys Enter
wait_for "Edit Magazine Title"
keys NPage NPage NPage
wait_for "Save without Leaving"
keys Enter
wait_for "ended with 0"

[ -f "$work/CFG.MNN" ] || { echo "CFG.MNN was not written" >&2; exit 1; }
grep -aq "TMUX TITLE" "$work/CFG.MNN" || { echo "CFG.MNN lacks the title" >&2; exit 1; }
echo "ok"

#!/bin/sh
# The programs in a real terminal (tmux), each in an empty directory with stderr going to a file:
# what they report on stderr once the terminal is restored (the message the program showed on the
# screen, as "<program>: <message>") and their exit status; and zinevue --sample.
#   in_terminal_test.sh <folder of the built programs>
set -eu
bin=$(cd "$1" && pwd)
. "$(dirname "$0")/../tmux_session.sh"

# run_case NAME ENVIRONMENT COMMAND: starts COMMAND in an empty directory $work/NAME, its stderr
# in $work/NAME.err and its status in $work/NAME.status.
run_case() {
    mkdir "$work/$1"
    start_session "$1" "cd '$work/$1' && env $2 $3 2>'$work/$1.err'; echo \$? >'$work/$1.status'; sleep 30"
}
# expect NAME STATUS STDERR: once the program has ended.
expect() {
    wait_for_file "$work/$1.status"
    [ "$(cat "$work/$1.status")" = "$2" ] || fail "$1 ended with $(cat "$work/$1.status"), not $2"
    [ "$(cat "$work/$1.err")" = "$3" ] || fail "$1 wrote to stderr: $(cat "$work/$1.err")"
}

# No menu document: the message is on the screen, then on stderr with the program's name; the
# restored screen keeps it too, since stderr is not the terminal.
run_case runtime TERM=xterm-256color "'$bin/zinevue'"
expect runtime 1 "zinevue: CFG.MEU Not Found"
wait_for "CFG.MEU Not Found"

# The magazine's directory named on the command line.
run_case runtime_dir TERM=xterm-256color "'$bin/zinevue' '$work/runtime'"
expect runtime_dir 1 "zinevue: CFG.MEU Not Found"

# No mouse (the Linux console's TERM): the painter cannot work.
run_case painter_mouse TERM=linux "'$bin/tintpad' BACKG.MNN"
expect painter_mouse 1 "tintpad: No Mouse Driver Found"

# A file that is not there: the painter starts from its initial layout and says so at the end.
run_case painter_missing TERM=xterm-256color "'$bin/tintpad' MISSING.MNN"
wait_for "Welcome to TINTPAD!"
[ ! -s "$work/painter_missing.err" ] || fail "tintpad wrote to stderr while running"
text "$esc"
expect painter_missing 0 "tintpad: MISSING.MNN: not found; the picture began from the initial layout"

# The sample magazine opens from a private copy in the temporary directory, which is gone after.
mkdir "$work/tmp"
run_case sample "TERM=xterm-256color TMPDIR='$work/tmp'" "'$bin/zinevue' --sample"
wait_for "<hit any key>"
copies=$(ls "$work/tmp")
case "$copies" in
zinevue-sample-*) [ -f "$work/tmp/$copies/CFG.MEU" ] || fail "the copy has no CFG.MEU" ;;
*) fail "no single copy of the sample in the temporary directory: $copies" ;;
esac
keys Enter
wait_for "PgUp/Dn=Menus; F1=Help;"
keys Escape
wait_for "Really Quit? y/n"
keys y
wait_for "<Hit Any Key>"
keys k
expect sample 0 ""
[ -z "$(ls "$work/tmp")" ] || fail "the copy of the sample was left behind: $(ls "$work/tmp")"

# Ended by a signal, it removes its copy too, and ends by that signal.
run_case sample_term "TERM=xterm-256color TMPDIR='$work/tmp'" "'$bin/zinevue' --sample"
wait_for "<hit any key>"
[ -n "$(ls "$work/tmp")" ] || fail "no copy of the sample in the temporary directory"
shell=$(tmux -L "$socket" display -p -t "$session" '#{pane_pid}')
kill -TERM "$(pgrep -P "$shell")"
expect sample_term 143 ""
[ -z "$(ls "$work/tmp")" ] || fail "SIGTERM left the copy of the sample behind: $(ls "$work/tmp")"
echo PASS

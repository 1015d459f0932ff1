#!/bin/sh
# Runs tintpad in a real terminal (tmux) with SGR mouse reports: picks a character, drags a line,
# saves at the exit question, and checks the file.
# Usage: tintpad_tmux_test.sh path/to/tintpad
set -eu
tintpad=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/../tmux_session.sh"
# The gestures under the names this test uses.
send() { text "$1"; }
press() { mouse_press "$@"; }
release() { mouse_release "$@"; }

start_session tp "cd '$work' && TERM=xterm-256color '$tintpad' BACKG.MNN; echo ended with \$?; sleep 30"
wait_for "Welcome to TINTPAD!"
click 0 40 12
wait_for "RH.But.Quits Menu"
click 0 2 5   # "A" in the character grid
click 2 70 22 # the right button closes the menu
wait_for "RH.But.Quits Menu" gone

# A drag along row 2 from column 30 to 34, a clock tick or more between the cells.
press 0 30 2
for column in 31 32 33 34; do
    sleep 0.15
    press 32 "$column" 2 # motion with the left button held
done
sleep 0.15
release 0 34 2
wait_for "AAAAA"

send "$esc"
wait_for "Do You Want to Save to File?"
send "y"
wait_for "ended with 0"

file="$work/BACKG.MNN"
[ -f "$file" ] || { echo "BACKG.MNN was not written" >&2; exit 1; }
size=$(wc -c <"$file" | tr -d ' ')
[ "$size" -eq 3840 ] || { echo "BACKG.MNN has $size bytes" >&2; exit 1; }
cells() { od -An -tx1 -j "$1" -N "$2" "$file" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//'; }
# Row 2, columns 29 to 35: background, five "A" in hue 7, background.
line=$(cells $(((2 * 80 + 29) * 2)) 14)
[ "$line" = "00 70 41 07 41 07 41 07 41 07 41 07 00 70" ] || { echo "row 2 holds: $line" >&2; exit 1; }
# The immovable mark of the first topic box at (2, 7) is saved with the picture.
mark=$(cells $(((7 * 80 + 2) * 2)) 2)
[ "$mark" = "fe 78" ] || { echo "cell (2, 7) holds: $mark" >&2; exit 1; }
echo "ok"

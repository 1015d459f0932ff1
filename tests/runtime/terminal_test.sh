#!/usr/bin/env bash
# zinevue in a real terminal (tmux): open the sample magazine, move, read an article in the
# magazine's reader, scroll it with the wheel and page down in it and come back with Esc to the
# same screen, open the help page, and quit through the question.
#   terminal_test.sh <zinevue> <sample magazine folder>
set -euo pipefail
zinevue=$(realpath "$1")
magazine=$(realpath "$2")

. "$(dirname "$0")/../tmux_session.sh"
cp -r "$magazine" "$work/magazine"

start_session reader "cd '$work/magazine' && '$zinevue'; echo \$? > '$work/status'; sleep 30"

# The row of the screen (1-based) that holds the text.
row_of() { screen | grep -nF -- "$1" | head -1 | cut -d: -f1; }

wait_for "<hit any key>"
keys Enter
wait_for "PgUp/Dn=Menus; F1=Help;"
wait_for "Welcome to the first issue"

keys Down Down
sleep 0.2
before=$(screen | head -24)

# The line runs the magazine's reader on the article, code page 437 frames and all.
keys Enter
wait_for "HOW TO READ THIS MAGAZINE"
wait_for "╔══════"
wait_for "HOWTO.TXT"
wait_for "line 1 of 28"
mouse_press 65 40 10  # the wheel turned down one notch: three lines
wait_for "line 4 of 28"
keys NPage
wait_for "line 5 of 28  100%"
wait_for "back to the menu"
keys Escape
wait_for "PgUp/Dn=Menus; F1=Help;"
sleep 0.2
after=$(screen | head -24)
[ "$before" = "$after" ] || fail "the menu did not come back as it was"

keys F1
wait_for "── HELP"
wait_for "'Enter' key selects the highlighted line."
keys x
wait_for "Masthead and credits"
after_help=$(screen | head -24)
[ "$after_help" = "$before" ] || fail "the help page did not give the menu back"

keys Escape
wait_for "Really Quit? y/n"
[ "$(row_of 'Really Quit? y/n')" = 19 ] || fail "the question is not on row 18"
keys y
wait_for "Thanks For Reading"
wait_for "<Hit Any Key>"
keys k
for _ in $(seq 100); do
  [ -s "$work/status" ] && break
  sleep 0.05
done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "zinevue did not end with status 0"
echo "PASS"

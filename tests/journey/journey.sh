#!/usr/bin/env bash
# The editor's journey in a real terminal (tmux), keys and mouse only:
#   1. start zinekit in an empty magazine folder;
#   2. give the magazine a title and a month line, three topics, their lines and commands;
#   3. draw a background with tintpad, started from the builder;
#   4. try the menu with the menu test and run one of its commands;
#   5. save and exit;
#   6. put the files in place as CFG.MEU and BACKG.MEU and read the magazine in zinevue, running
#      one line with a key and one with a click.
# Then checks CFG.MNN and BACKG.MNN byte by byte, and what the commands left behind.
# Usage: journey.sh <folder holding zinekit, zinevue and tintpad>
set -euo pipefail
bin=$(realpath "$1")
for program in zinekit zinevue tintpad; do
  [ -x "$bin/$program" ] || { echo "FAIL: no $program in $bin" >&2; exit 1; }
done

. "$(dirname "$0")/../tmux_session.sh"
magazine="$work/magazine"
mkdir "$magazine"

# ---- 1. zinekit in an empty folder ------------------------------------------------------------
start_session zinekit \
  "cd '$magazine' && TERM=xterm-256color '$bin/zinekit'; echo \$? > '$work/zinekit.status'; sleep 60"
wait_for "<hit any key>"
keys Space
wait_for "How To (Help)"

# ---- 2. Title, month line, topics, lines and commands -----------------------------------------
keys NPage Down Enter # "Edit Magazine Title"
wait_for "EDITING MAGAZINE TITLE"
keys C-y
text "THE BYTE GAZETTE"
keys Enter
wait_for "EDITING MAGAZINE TITLE" gone

keys Down Enter # "Edit Month and Year"
wait_for "EDITING MONTH AND YEAR"
keys C-y
text "   March 1996 Edition"
keys Enter
wait_for "EDITING MONTH AND YEAR" gone
wait_for "March 1996 Edition"

keys Down Enter # "Edit Topic Titles"
wait_for "Number of Boxes? Type number from 1 to 5"
text "3"
wait_for "EDITING TOPIC TITLES"
for title in News Games Tools; do
  keys C-y
  text "$title"
  keys Enter
done
wait_for "EDITING TOPIC TITLES" gone

# The lines of the current topic, stored with F10, then the commands of its first lines.
topic_page() {
  local lines=$1 commands=$2 count=0 first=yes
  wait_for "No titles yet"
  while IFS= read -r line; do
    [ "$first" = yes ] || keys Enter
    first=no
    text "$line"
    count=$((count + 1))
  done <<<"$lines"
  keys F10
  wait_for "Edit Currently Defined Titles/F7=DosCalls"
  for _ in $(seq $((count - 1))); do keys Up; done
  first=yes
  while IFS= read -r command; do
    [ "$first" = yes ] || keys Down
    first=no
    keys F7
    wait_for "EDITING ASSOCIATED DOS CALLS"
    text "$command"
    keys Enter
    wait_for "Edit Currently Defined Titles/F7=DosCalls"
  done <<<"$commands"
}
keys Down Enter # "Edit Subscreens & Command Line Calls"
wait_for "Do you wish to change # of boxes? y/n"
text "n"
topic_page $'Front page\nLetters to the editor\nWeather' $'show front\nshow letters'
keys NPage
topic_page $'Chess problems\nCrossword' $'show chess\nshow crossword'
keys NPage
topic_page $'Calculator\nNotepad' 'show calculator'
keys Escape
wait_for "EDITING SUBMENU SELECTIONS" gone
wait_for "Edit Subscreens & Command Line Calls"

# ---- 3. A background from tintpad -------------------------------------------------------------
keys NPage NPage Down Down Down Down Down # "Draw Custom Background(mouse required)"
wait_for "Draw Custom Background(mouse required)"
keys Enter
wait_for "Welcome to TINTPAD!"
click 0 40 12 # past the welcome screen, into the character menu
wait_for "RH.But.Quits Menu"
click 0 3 12  # the "▓" of the character grid
click 2 70 22 # the right button closes the menu
wait_for "RH.But.Quits Menu" gone
# A line along row 2 from column 30 to 45, a clock tick or more between the cells.
mouse_press 0 30 2
for column in $(seq 31 45); do
  sleep 0.15
  mouse_press 32 "$column" 2 # motion with the left button held
done
sleep 0.15
mouse_release 0 45 2
wait_for "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓"
keys Escape
wait_for "Do You Want to Save to File?"
text "y"
# Back in the builder, the picture lies behind its boxes instead of the frames and the title.
wait_for "Restore Non Custom Background"
[ "$(screen_line 3)" = "$(printf '%30s' '')▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓" ] ||
  fail "the builder does not show the painted background on row 2"

# ---- 4. The menu test --------------------------------------------------------------------------
# The articles arrive with the programs that show them: here a viewer that notes what it showed
# and waits for Enter, as a reader's viewer would.
cat >"$magazine/show" <<'EOF'
#!/bin/sh
echo "$*" >> SHOWN.LOG
echo "Showing the $* article. Press Enter."
read -r _
EOF
chmod +x "$magazine/show"

keys Home Down Enter # "Review Operation of your menus"
wait_for "TESTING MENUS"
wait_for "Letters to the editor"
keys Down Enter # "Letters to the editor"
wait_for "Showing the letters article. Press Enter."
keys Enter
wait_for "TESTING MENUS"
wait_for "Letters to the editor"
keys NPage # the Games topic
wait_for "Crossword"
keys Escape
wait_for "TESTING MENUS" gone
wait_for "Review Operation of your menus"

# ---- 5. Save and exit ------------------------------------------------------------------------
keys NPage Enter # "Save and Exit"
wait_for_file "$work/zinekit.status"
[ "$(cat "$work/zinekit.status")" = 0 ] || fail "zinekit ended with status $(cat "$work/zinekit.status")"

# ---- The saved files -----------------------------------------------------------------------
[ -f "$magazine/CFG.MNN" ] || fail "CFG.MNN was not written"
[ -f "$magazine/BACKG.MNN" ] || fail "BACKG.MNN was not written"
[ ! -e "$magazine/CFG.BAK" ] || fail "a first save made a CFG.BAK"
python3 - "$magazine/CFG.MNN" "$magazine/BACKG.MNN" <<'EOF' || fail "the saved files are wrong"
import sys

raw = open(sys.argv[1], "rb").read()
data = raw.replace(b"\r\n", b"\n")  # every 0x0A is stored as 0x0D 0x0A
errors = []

def check(what, got, want):
    if got != want:
        errors.append(f"{what}: {got!r}, expected {want!r}")

def word(offset):
    return int.from_bytes(data[offset:offset + 2], "little")

def line(base, topic, index):
    start = base + (topic * 10 + index) * 49
    return data[start:start + 49]

check("field bytes", len(data), 6030)
check("file size", len(raw), 6030 + data.count(b"\n"))
check("reserved", data[0:32], b" " * 32)
check("title", data[383:403].rstrip(b" "), b"THE BYTE GAZETTE")
check("title_length", word(5976), 16)
check("edition line", data[403:435].rstrip(b" \0"), b"   March 1996 Edition")
check("topic_count", word(5974), 3)
check("box_column_count", word(5978), 5)
check("line counts", [word(5964 + 2 * t) for t in range(5)], [3, 2, 2, 0, 0])
for t, title in enumerate([b"News", b"Games", b"Tools"]):
    check(f"topic {t} title", data[974 + 18 * t:974 + 18 * t + 18].rstrip(b" "), title)
pages = [[b"Front page", b"Letters to the editor", b"Weather"],
         [b"Chess problems", b"Crossword"], [b"Calculator", b"Notepad"]]
commands = [[b"show front", b"show letters"], [b"show chess", b"show crossword"],
            [b"show calculator"]]
for t in range(3):
    for i in range(10):
        want = pages[t][i] if i < len(pages[t]) else b""
        got = line(1064, t, i)
        check(f"topic {t} line {i}", got.rstrip(b" "), want)
        want = commands[t][i] if i < len(commands[t]) else b""
        check(f"topic {t} command {i}", line(3514, t, i).rstrip(b" "), want)
# Saving blank-fills every text field: title, edition line, intro texts, topic titles, lines
# and commands hold no zero bytes.
check("zero bytes in the text fields", data[383:5964].count(0), 0)
check("popup_enabled", word(5988), 0)
check("end marker", word(6026), 0xFFFF)
check("custom_background", word(6028), 1)

picture = open(sys.argv[2], "rb").read()
check("BACKG.MNN size", len(picture), 3840)
def cell(column, row):
    offset = (row * 80 + column) * 2
    return picture[offset:offset + 2]
check("painted line", [cell(c, 2) for c in range(29, 47)],
      [b"\x00\x70"] + [b"\xb2\x07"] * 16 + [b"\x00\x70"])
check("mark of the first topic box", cell(2, 7), b"\xfe\x78")

for e in errors:
    print(e, file=sys.stderr)
sys.exit(1 if errors else 0)
EOF
[ "$(cat "$magazine/SHOWN.LOG")" = "letters" ] || fail "the menu test ran: $(cat "$magazine/SHOWN.LOG")"

# ---- 6. The reader's view --------------------------------------------------------------------
cp "$magazine/CFG.MNN" "$magazine/CFG.MEU"
cp "$magazine/BACKG.MNN" "$magazine/BACKG.MEU"
start_session zinevue \
  "cd '$magazine' && TERM=xterm-256color '$bin/zinevue'; echo \$? > '$work/zinevue.status'; sleep 60"
wait_for "<hit any key>"
keys Space
wait_for "PgUp/Dn=Menus; F1=Help;"
wait_for "Front page"
[ "$(screen_line 3)" = "$(printf '%30s' '')▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓" ] ||
  fail "zinevue does not show BACKG.MEU on row 2"
screen | grep -qF "News" || fail "zinevue does not show the News box"
screen | grep -qF "Tools" || fail "zinevue does not show the Tools box"

keys NPage # Games
wait_for "Chess problems"
keys Down Enter # "Crossword"
wait_for "Showing the crossword article. Press Enter."
keys Enter
wait_for "Chess problems"
screen | grep -qF "File Not Found" && fail "zinevue did not find the viewer"

click 0 10 14 # the Tools box
wait_for "Calculator"
click 0 40 8 # its first line runs at once
wait_for "Showing the calculator article. Press Enter."
keys Enter
wait_for "Calculator"
# The release of the click that ran the line happened while the command had the terminal; the
# very next click must still count.
click 0 10 8 # the News box
wait_for "Front page"

keys Escape
wait_for "Really Quit? y/n"
text "y"
wait_for "Thanks For Reading"
wait_for "THE BYTE GAZETTE"
keys Space
wait_for_file "$work/zinevue.status"
[ "$(cat "$work/zinevue.status")" = 0 ] || fail "zinevue ended with status $(cat "$work/zinevue.status")"

expected=$'letters\ncrossword\ncalculator'
[ "$(cat "$magazine/SHOWN.LOG")" = "$expected" ] ||
  fail "the commands run were: $(tr '\n' ' ' <"$magazine/SHOWN.LOG")"
# The runtime reads the menu and never writes it.
cmp -s "$magazine/CFG.MNN" "$magazine/CFG.MEU" || fail "CFG.MEU changed"
echo "PASS"

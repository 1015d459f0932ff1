#!/bin/sh
# The programs in a real terminal (tmux) against what a hostile or unlucky user does to them:
#   huge     documents and backgrounds of 100 GiB (sparse) open, in little memory
#   limit    a save under a file size limit fails visibly and keeps the old file
#   signals  every signal whose default ends a process leaves the terminal restored
#   hangup   work not saved when a hang-up, TERM or Ctrl-C ends a program is kept in a .SAV file
# Usage: safety_tmux_test.sh PART BIN_DIR MAGAZINE_DIR PEAK_MEMORY_KB
set -eu
part=$1
bin=$(cd "$2" && pwd)
magazine=$(cd "$3" && pwd)
peak_kb=$4
. "$(dirname "$0")/../tmux_session.sh"

flag() { tmux -L "$socket" display -p -t "$session" "#{$1}"; }

# run NAME DIR PROGRAM [ARGS]: the program in its own session, in DIR, under a shell that notes
# its process id, the terminal settings before and after, and its exit status.
run() {
    name=$1 dir=$2 program=$3
    shift 3
    start_session "$name" "cd '$dir' && ulimit -c 0 && stty -g > stty.before && \
TERM=xterm-256color sh -c 'echo \$\$ > pid; exec \"\$0\" \"\$@\"' '$bin/$program' $*; \
echo status=\$?; stty -g > stty.after; echo finished; sleep 60"
}
pid_of() { cat "$1/pid"; }
# The terminal as it was before the program, after it ended with status $2.
expect_restored() {
    wait_for "finished"
    screen | grep -q "status=$2" || fail "$1: not status $2"
    cmp -s "$3/stty.before" "$3/stty.after" || fail "$1: the terminal settings were not restored"
    [ "$(flag alternate_on)" = 0 ] || fail "$1: still on the alternate screen"
    [ "$(flag mouse_any_flag)" = 0 ] || fail "$1: mouse reports still on"
    [ "$(flag mouse_sgr_flag)" = 0 ] || fail "$1: SGR mouse still on"
    [ "$(flag cursor_flag)" = 1 ] || fail "$1: cursor still hidden"
    [ "$(flag wrap_flag)" = 1 ] || fail "$1: autowrap still off"
}
# Peak memory of a running program, in kB.
peak_memory() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
expect_little_memory() {
    used=$(peak_memory "$2")
    [ "$used" -lt "$peak_kb" ] || fail "$1 used $used kB at its peak"
    echo "$1: peak memory $used kB"
}
no_temporary_files() {
    ! ls -A "$1" | grep -q '\.tmp' || fail "a temporary file was left in $1: $(ls -A "$1")"
}

first_screen() {
    case $1 in
        zinevue | zinekit) echo "<hit any key>" ;;
        tintpad) echo "Welcome to TINTPAD!" ;;
    esac
}

new_magazine() {
    mkdir -p "$work/$1"
    cp "$magazine/CFG.MEU" "$work/$1/CFG.MEU"
    printf '%s' "$work/$1"
}

# A background of 1920 cells "A" on attribute 0x41, which shows as a row of A's.
background() { head -c 3840 /dev/zero | tr '\0' 'A' >"$1"; }
hundred_gigabytes() { truncate -s 100G "$1"; }

case $part in
huge)
    dir=$(new_magazine huge)
    background "$dir/BACKG.MEU"
    hundred_gigabytes "$dir/CFG.MEU"
    hundred_gigabytes "$dir/BACKG.MEU"
    cp "$dir/CFG.MEU" "$dir/CFG.MNN"  # sparse copies stay sparse
    cp --sparse=always "$dir/BACKG.MEU" "$dir/BACKG.MNN"

    run reader "$dir" zinevue
    wait_for "<hit any key>"
    wait_for "AAAAAAAAAA" # the background behind the intro
    wait_for "Welcome to The Paper Lantern"
    expect_little_memory zinevue "$(pid_of "$dir")"
    keys Escape
    wait_for "Hit Any Key"
    keys Space
    expect_restored zinevue 0 "$dir"

    run painter "$dir" tintpad BACKG.MNN
    wait_for "Welcome to TINTPAD!"
    click 0 40 12
    click 2 70 22
    wait_for "AAAAAAAAAA"
    expect_little_memory tintpad "$(pid_of "$dir")"
    keys Escape
    wait_for "Do You Want to Save to File?"
    text n
    expect_restored tintpad 0 "$dir"

    run builder "$dir" zinekit
    wait_for "<hit any key>"
    keys Space
    wait_for "How To (Help)"
    keys NPage NPage NPage Enter # Reload original settings from old CFG
    wait_for "Winter Issue"
    expect_little_memory zinekit "$(pid_of "$dir")"
    keys NPage Down Down Enter # Exit without Saving
    expect_restored zinekit 0 "$dir"
    ;;

limit)
    # `ulimit -f 2` is 1 or 2 KiB, less than either file; the old files must survive.
    dir=$(new_magazine limit)
    cp "$dir/CFG.MEU" "$dir/CFG.MNN"
    background "$dir/BACKG.MNN"
    cp "$dir/CFG.MNN" "$work/design.before"
    cp "$dir/BACKG.MNN" "$work/picture.before"
    start_session limited "cd '$dir' && ulimit -f 2 && TERM=xterm-256color '$bin/zinekit'; \
echo \$? > zinekit.status; TERM=xterm-256color '$bin/tintpad' BACKG.MNN; \
echo \$? > tintpad.status; sleep 60"
    wait_for "<hit any key>"
    keys Space
    wait_for "How To (Help)"
    keys NPage NPage NPage Enter NPage Down Enter # reload, then Save without Leaving
    wait_for "Cannot write CFG.MNN"
    keys Space
    wait_for "Cannot write CFG.MNN" gone
    wait_for "Save without Leaving" # alive, in the navigator
    cmp -s "$dir/CFG.MNN" "$work/design.before" || fail "CFG.MNN changed"
    [ ! -e "$dir/CFG.BAK" ] || fail "a backup was made of a file that was not replaced"
    keys Down Down Enter # Exit without Saving
    wait_for_file "$dir/zinekit.status"
    [ "$(cat "$dir/zinekit.status")" = 0 ] || fail "zinekit ended with $(cat "$dir/zinekit.status")"

    wait_for "Welcome to TINTPAD!"
    click 0 40 12
    click 2 70 22
    keys F10
    wait_for "Save and Exit"
    click 0 60 3
    wait_for "Could not write BACKG.MNN!"
    text k
    wait_for "Could not write BACKG.MNN!" gone
    wait_for "AAAAAAAAAA" # back on the drawing
    cmp -s "$dir/BACKG.MNN" "$work/picture.before" || fail "BACKG.MNN changed"
    keys Escape
    wait_for "Do You Want to Save to File?"
    text n
    wait_for_file "$dir/tintpad.status"
    [ "$(cat "$dir/tintpad.status")" = 0 ] || fail "tintpad ended with $(cat "$dir/tintpad.status")"
    no_temporary_files "$dir"
    echo "ok: the failed saves were shown, the programs went on, the old files stayed"
    ;;

signals)
    # Linux signal numbers: every signal whose default action ends a process, but SIGKILL.
    # XFSZ is ignored: the program lives on.
    signals="HUP:1 INT:2 QUIT:3 TRAP:5 USR1:10 USR2:12 PIPE:13 ALRM:14 TERM:15 STKFLT:16 \
XCPU:24 XFSZ:25 VTALRM:26 PROF:27 IO:29 PWR:30 SYS:31 RTMIN:34 RTMAX:64"
    cases=0
    for program in zinevue zinekit tintpad; do
        for s in $signals; do
            name=${s%%:*}
            dir=$(new_magazine "$program-$name")
            run "$program-$name" "$dir" "$program"
        done
        for s in $signals; do
            name=${s%%:*} number=${s##*:}
            session="$program-$name"
            dir="$work/$program-$name"
            wait_for "$(first_screen "$program")"
            kill "-$number" "$(pid_of "$dir")"
            if [ "$name" = XFSZ ]; then
                sleep 0.2
                kill -0 "$(pid_of "$dir")" || fail "$program died of XFSZ"
                keys Escape
                if [ "$program" = zinevue ]; then
                    wait_for "Hit Any Key"
                    keys Space
                fi
                expect_restored "$program $name" 0 "$dir"
            else
                expect_restored "$program $name" $((128 + number)) "$dir"
            fi
            cases=$((cases + 1))
        done
    done
    echo "ok: $cases signal and program cases left the terminal restored"

    # A program that cannot end in order (the builder waits for a command that goes on) still
    # ends soon after a signal, and at once after a second one.
    for second in no yes; do
        dir=$(new_magazine "stuck-$second")
        run "stuck-$second" "$dir" zinekit
        wait_for "<hit any key>"
        keys Space
        wait_for "How To (Help)"
        keys NPage NPage NPage Down Down Enter # Perform a DOS command
        wait_for "Type your DOS Command"
        text 'echo $$ > child.pid; exec sleep 60'
        keys Enter
        wait_for_file "$dir/child.pid"
        kill -TERM "$(pid_of "$dir")"
        [ "$second" = no ] || kill -TERM "$(pid_of "$dir")"
        expect_restored "zinekit waiting for a command, second signal: $second" 143 "$dir"
        kill "$(cat "$dir/child.pid")"
    done
    ;;

hangup)
    # A changed title in the builder, a drawn cell in the painter; then the end from outside.
    for way in hangup TERM Ctrl-C; do
        dir=$(new_magazine "builder-$way")
        run "builder-$way" "$dir" zinekit
        wait_for "<hit any key>"
        keys Space
        wait_for "How To (Help)"
        keys NPage Down Enter
        wait_for "EDITING MAGAZINE TITLE"
        keys C-y
        text "KEPT $way"
        keys Enter
        wait_for "Edit Magazine Title"
        case $way in
            hangup) tmux -L "$socket" kill-session -t "$session" ;;
            TERM) kill -TERM "$(pid_of "$dir")" ;;
            Ctrl-C) keys C-c ;;
        esac
        wait_for_file "$dir/CFG.SAV"
        grep -aq "KEPT $way" "$dir/CFG.SAV" || fail "CFG.SAV lacks the changed title ($way)"
        [ ! -e "$dir/CFG.MNN" ] || fail "CFG.MNN was written ($way)"
        if [ "$way" != hangup ]; then
            wait_for "finished"
            wait_for "The changes not saved were written to CFG.SAV."
        fi
        no_temporary_files "$dir"
    done

    # The next start says so, on the terminal, before its first screen.
    run builder-again "$work/builder-TERM" zinekit
    wait_for "<hit any key>"
    keys Escape
    wait_for "finished"
    wait_for "zinekit: CFG.SAV holds work not saved when zinekit last ended"

    for way in hangup TERM; do
        dir=$(new_magazine "painter-$way")
        run "painter-$way" "$dir" tintpad
        wait_for "Welcome to TINTPAD!"
        click 0 40 12
        wait_for "RH.But.Quits Menu"
        click 0 2 5 # "A" in the character grid
        click 2 70 22
        wait_for "RH.But.Quits Menu" gone
        click 0 30 2
        sleep 0.3
        case $way in
            hangup) tmux -L "$socket" kill-session -t "$session" ;;
            TERM) kill -TERM "$(pid_of "$dir")" ;;
        esac
        wait_for_file "$dir/BACKG.SAV"
        [ "$(od -An -tx1 -j $(((2 * 80 + 30) * 2)) -N 2 "$dir/BACKG.SAV" | tr -d ' \n')" = 4107 ] ||
            fail "BACKG.SAV lacks the drawn cell ($way)"
        [ ! -e "$dir/BACKG.MNN" ] || fail "BACKG.MNN was written ($way)"
        no_temporary_files "$dir"
    done
    run painter-again "$work/painter-TERM" tintpad
    wait_for "Welcome to TINTPAD!"
    keys Escape
    wait_for "finished"
    wait_for "tintpad: BACKG.SAV holds work not saved when tintpad last ended"
    echo "ok: the work was kept each time"
    ;;
*)
    fail "unknown part $part"
    ;;
esac

#!/usr/bin/env bash
# zinevue's clock in a real terminal (tmux) while the menu sleeps: it changes when the minute
# does, with the program waking only then, and at once when the wall clock is set forward, and
# set back again. The clock setting is the machine's real one (the test needs the right to set
# it, as root has); every step is undone on the way out, and runs of this test on one machine take
# turns.
#   clock_terminal_test.sh <zinevue> <sample magazine folder>
set -euo pipefail
zinevue=$(realpath "$1")
magazine=$(realpath "$2")

. "$(dirname "$0")/../tmux_session.sh"
cp -r "$magazine" "$work/magazine"

# The lock is held on descriptor 9, which nothing started here may keep (the tmux server
# outlives the script when it is killed).
exec 9>"${TMPDIR:-/tmp}/zine-clock-turns.lock"
flock -w 400 9 || fail "another run of this test kept the clock for too long"

# Moves the real-time clock by a number of seconds, to the nanosecond.
shifted=0
shift_clock() {
    python3 -c 'import sys, time
time.clock_settime_ns(time.CLOCK_REALTIME, time.clock_gettime_ns(time.CLOCK_REALTIME) + int(float(sys.argv[1]) * 1e9))' "$1" || return 1
    shifted=$(python3 -c "print($shifted + $1)")
}
undo_shift() {
    if [ "$shifted" != 0 ]; then shift_clock "$(python3 -c "print(-($shifted))")"; fi
    cleanup
}
trap undo_shift EXIT
shift_clock 0 || fail "cannot set the real-time clock (this test needs the right to)"

start_session clock "cd '$work/magazine' && exec '$zinevue'" 9>&-
wait_for "<hit any key>"
keys Enter
wait_for "PgUp/Dn=Menus; F1=Help;"
pid=$(tmux -L "$socket" display -p -t "$session" '#{pane_pid}')

shown_clock() { screen_line 25 | cut -c1-5; }
# The clock as zinevue shows it (12-hour, the hour padded with a blank) at a time in seconds.
clock_at() { date -d "@$1" +%l:%M; }
wakeups() { awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$pid/status"; }
seconds() { date +%s.%N; }
# Until the clock shows $1, for about two seconds.
clock_becomes() {
    for _ in $(seq 40); do
        [ "$(shown_clock)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$2: the clock shows '$(shown_clock)', not '$1'"
}

# The minute changes while the menu sleeps: it wakes for it, and not in between.
to_next=$(python3 -c 'import time; print(60 - time.time() % 60)')
if python3 -c "import sys; sys.exit(0 if $to_next < 3 else 1)"; then
    sleep "$to_next"
    to_next=$(python3 -c 'import time; print(60 - time.time() % 60)')
fi
boundary=$(python3 -c "import time; print(int(time.time() + $to_next + 0.5))")
before=$(wakeups)
sleep "$(python3 -c "print($to_next + 0.7)")"
clock_becomes "$(clock_at "$boundary")" "at the minute"
after=$(wakeups)
[ $((after - before)) -le 5 ] ||
    fail "the waiting menu woke $((after - before)) times in $to_next seconds"

# The wall clock is set forward into another minute: the clock follows at once, not at the
# minute it was sleeping for.
shift_clock 61
clock_becomes "$(clock_at "$(seconds)")" "after the clock was set forward"

# And set back: the minute it slept for lies ahead now, yet the clock follows at once.
shift_clock -61
clock_becomes "$(clock_at "$(seconds)")" "after the clock was set back"

keys Escape
wait_for "Really Quit? y/n"
keys y
wait_for "<Hit Any Key>"
keys k
echo "PASS"

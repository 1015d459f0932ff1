# Shared by the terminal tests (sourced, POSIX sh): a private tmux server for this test run, a
# scratch folder `$work` removed at the end, and the few gestures the tests make.
#   start_session NAME COMMAND   an 80x25 session running COMMAND; later calls act on it
#   screen, screen_line N        the pane as text, or its line N (1-based)
#   keys KEY...                  tmux key names (Enter, Escape, NPage, C-y ...)
#   text STRING                  literal bytes, escape sequences included
#   wait_for TEXT [gone]         until the pane shows TEXT (or no longer does), about ten seconds
#   wait_for_file FILE           until FILE exists and is not empty
#   mouse_press B C R, mouse_release B C R, click B C R
#                                SGR mouse reports; B the button code, C and R 0-based cells
#   fail MESSAGE                 print it and the pane, and end the test
socket="zine-test-$$"
session=""
work=$(mktemp -d)
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_session() {
    session=$1
    tmux -L "$socket" -f /dev/null new-session -d -s "$session" -x 80 -y 25 "$2"
}
screen() { tmux -L "$socket" capture-pane -p -t "$session" 2>/dev/null; }
screen_line() { screen | sed -n "$1p"; }
keys() { tmux -L "$socket" send-keys -t "$session" "$@"; }
text() { tmux -L "$socket" send-keys -t "$session" -l "$1"; }
fail() {
    echo "FAIL: $*" >&2
    screen >&2 || true
    exit 1
}
wait_for() {
    for _ in $(seq 200); do
        if screen | grep -qF -- "$1"; then
            [ "${2:-}" = gone ] || return 0
        else
            [ "${2:-}" = gone ] && return 0
        fi
        sleep 0.05
    done
    if [ "${2:-}" = gone ]; then fail "the screen kept showing: $1"; fi
    fail "the screen never showed: $1"
}
wait_for_file() {
    for _ in $(seq 200); do
        [ -s "$1" ] && return 0
        sleep 0.05
    done
    fail "$1 never appeared"
}

esc=$(printf '\033')
mouse_press() { text "$esc[<$1;$(($2 + 1));$(($3 + 1))M"; }
mouse_release() { text "$esc[<$1;$(($2 + 1));$(($3 + 1))m"; }
click() {
    mouse_press "$1" "$2" "$3"
    sleep 0.15
    mouse_release "$1" "$2" "$3"
    sleep 0.15
}

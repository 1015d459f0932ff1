#!/usr/bin/env bash
# zinecast over SSH with the real ssh client, in tmux: the magazine in `ssh -t`, what the sandbox
# lets a reader's commands see, commands, subsystems and forwarding refused, leaving the magazine
# ends the connection, a full server says so, the host key is made private and kept, and SIGTERM
# tells every reader the magazine has closed.
#   ssh_test.sh <zinecast> <test magazine folder> <address-space limit in bytes, or unlimited>
set -euo pipefail
zinecast=$(realpath "$1")
magazine=$(realpath "$2")
memory_limit=$3

. "$(dirname "$0")/../tmux_session.sh"
export XDG_STATE_HOME="$work/state"
server_pid=""
start_server() {
    : > "$work/out"
    "$zinecast" --http off --ssh 127.0.0.1:0 "$@" "$magazine" > "$work/out" 2> "$work/log" &
    server_pid=$!
    for _ in $(seq 200); do
        port=$(grep -o 'ssh 127.0.0.1:[0-9]*' "$work/out" | cut -d: -f2 || true)
        [ -n "$port" ] && return 0
        sleep 0.05
    done
    fail "zinecast never said where it serves: $(cat "$work/log")"
}
stop_server() {
    kill -TERM "$server_pid"
    wait "$server_pid" || fail "zinecast ended with status $?"
}
ssh_options=(-o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR
             -o BatchMode=yes -o ConnectTimeout=10)
# Readers ask for agent and X11 forwarding too: neither reaches their programs.
eval "$(ssh-agent -s)" > /dev/null
trap 'kill "$SSH_AGENT_PID" 2>/dev/null; cleanup' EXIT
reader_ssh() { echo "ssh -t -A -X -p $port ${ssh_options[*]} reader@127.0.0.1"; }
# The processes below the server, from /proc.
descendants() { ps -o pid= --ppid "$server_pid" | tr -d ' '; }
none_left() {
    for _ in $(seq 200); do
        [ -z "$(descendants)" ] && return 0
        sleep 0.05
    done
    fail "processes left behind: $(ps -o pid,args --ppid "$server_pid")"
}

start_server --readers 1
key="$XDG_STATE_HOME/zinecast/ssh_host_key"
[ -f "$key" ] || fail "no host key at $key"
[ "$(stat -c %a "$key")" = 600 ] || fail "the host key is not private: $(stat -c %a "$key")"
[ "$(stat -c %a "$(dirname "$key")")" = 700 ] || fail "the host key's folder is not private"
first_key=$(cat "$key")

start_session reader "$(reader_ssh); echo \$? > '$work/status'; sleep 60"
wait_for "<hit any key>"
keys Enter
wait_for "PgUp/Dn=Menus; F1=Help;"
keys Enter
wait_for "A SHORT ARTICLE FOR THE TESTS"
keys Enter
wait_for "PgUp/Dn=Menus; F1=Help;"

# The one reader's place is taken: the next is told so.
timeout 20 ssh -tt -p "$port" "${ssh_options[@]}" second@127.0.0.1 < <(sleep 5) > "$work/second" 2>&1 || true
grep -q "The magazine is full, try later." "$work/second" || fail "no full notice: $(cat "$work/second")"

# What the reader's commands see.
keys Down
keys Enter
wait_for "probe done"
for line in "passwd: hidden" "magazine: read-only" "tmp: private" "network: none" "processes: own" "agent: none" \
            "Max address space $memory_limit" "Max cpu time 600"; do
    screen | grep -qF "$line" || fail "the sandbox probe did not say: $line"
done
if [ "$(id -u)" = 0 ]; then
    screen | grep -qF "Max processes 32 " || fail "a reader's processes are not limited to 32"
fi
keys Enter
wait_for "PgUp/Dn=Menus; F1=Help;"

# Refused, each with its own message from the client.
refused() {
    local expected=$1; shift
    if timeout 20 ssh -p "$port" "${ssh_options[@]}" "$@" > "$work/refused" 2>&1; then
        fail "ssh $* was not refused"
    fi
    grep -q "$expected" "$work/refused" || fail "ssh $*: $(cat "$work/refused")"
}
keys Escape
wait_for "Really Quit? y/n"
keys y
wait_for "<Hit Any Key>"
keys k
wait_for_file "$work/status"
[ "$(cat "$work/status")" = 0 ] || fail "ssh ended with $(cat "$work/status") after the magazine"
none_left
refused "exec request failed" x@127.0.0.1 ls /
refused "subsystem request failed" -s x@127.0.0.1 sftp
refused "remote port forwarding failed" -o ExitOnForwardFailure=yes -N -R 0:127.0.0.1:1 x@127.0.0.1
# A local forward: the server refuses to open the connection. (ssh takes the first value an
# option is given, so the log level goes before the others.)
free_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
timeout 10 ssh -o LogLevel=INFO -p "$port" "${ssh_options[@]}" -N -L "127.0.0.1:$free_port:127.0.0.1:$port" \
    x@127.0.0.1 > "$work/forward" 2>&1 &
forward=$!
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$free_port") 2>/dev/null && break
    sleep 0.05
done
for _ in $(seq 100); do
    grep -q "open failed: administratively prohibited" "$work/forward" && break
    sleep 0.05
done
kill "$forward" 2>/dev/null || true
grep -q "open failed: administratively prohibited" "$work/forward" || fail "local forwarding: $(cat "$work/forward")"
none_left
grep -q "command request refused" "$work/log" || fail "no log line for the refused command"

stop_server
# The key is kept across starts; SIGTERM tells a reader the magazine has closed.
start_server --readers 1
[ "$(cat "$key")" = "$first_key" ] || fail "a new host key was made on the second start"
rm -f "$work/status"
start_session second "$(reader_ssh); echo \$? > '$work/status'; sleep 60"
wait_for "<hit any key>"
[ -n "$(descendants)" ] || fail "no reader process"
kill -TERM "$server_pid"
wait_for "The magazine has closed."
wait_for_file "$work/status"
wait "$server_pid" || fail "zinecast ended with status $? on SIGTERM"
echo "PASS"

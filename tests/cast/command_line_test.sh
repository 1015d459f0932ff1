#!/usr/bin/env bash
# zinecast's command line: help and version, usage errors, a folder that is no magazine, and the
# sandbox check: without bubblewrap it serves this machine only, unless told --no-sandbox.
#   command_line_test.sh <zinecast> <test magazine folder>
set -euo pipefail
zinecast=$(realpath "$1")
magazine=$(realpath "$2")
work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# run EXPECTED_STATUS ARGS...: runs zinecast, output in $work/out and $work/err.
run() {
    local expected=$1; shift
    local status=0
    "$zinecast" "$@" > "$work/out" 2> "$work/err" || status=$?
    [ "$status" = "$expected" ] || fail "zinecast $*: status $status, expected $expected: $(cat "$work/err")"
}

run 0 --help
grep -q "^Usage: zinecast" "$work/out" || fail "--help: $(cat "$work/out")"
grep -q -- "--ssh=ADDR:PORT" "$work/out" || fail "--help does not show --ssh: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--help wrote to stderr"
run 0 --version
grep -q "^zinecast " "$work/out" || fail "--version: $(cat "$work/out")"

while IFS='|' read -r args message; do
    # shellcheck disable=SC2086
    run 2 $args
    head -1 "$work/err" | grep -q "^zinecast: " || fail "zinecast $args: $(head -1 "$work/err")"
    head -1 "$work/err" | grep -qF -- "$message" || fail "zinecast $args: $(head -1 "$work/err")"
    grep -q "^Usage: zinecast" "$work/err" || fail "zinecast $args: no usage on stderr"
    [ ! -s "$work/out" ] || fail "zinecast $args wrote to stdout"
done <<'CASES'
--bogus|unknown option '--bogus'
--http|option '--http' needs a value
--http localhost:80|not ADDR:PORT: 'localhost:80'
--http 127.0.0.1:99999|not ADDR:PORT
--ssh [::1]x:22|not ADDR:PORT
--readers 0|option '--readers' needs a number
--readers 12abc|option '--readers' needs a number
--idle-minutes -1|option '--idle-minutes' needs a number of minutes
--http off|nothing to serve
one two|unexpected argument 'two'
--no-sandbox=yes|option '--no-sandbox' takes no value
CASES

run 1 --http 127.0.0.1:0 "$work"
grep -qF "no magazine in $work (CFG.MEU is missing)" "$work/err" || fail "empty folder: $(cat "$work/err")"
run 1 --http 127.0.0.1:0 "$work/none"
grep -qF "no such directory" "$work/err" || fail "missing folder: $(cat "$work/err")"

# wait_serving FILE: until the server prints its address.
wait_serving() {
    for _ in $(seq 200); do
        grep -q "serving" "$1" && return 0
        sleep 0.05
    done
    fail "zinecast never served: $(cat "$work/err")"
}

# No bubblewrap on PATH: the sandbox cannot start. A test listens on the loopback only, so the
# address beyond it is one from the documentation range that no interface here holds: were the
# refusal missing, the listen would fail instead of opening anything to the network.
nobwrap=(env PATH=/nonexistent)
beyond=192.0.2.1:0
status=0
"${nobwrap[@]}" "$zinecast" --http "$beyond" "$magazine" > "$work/out" 2> "$work/err" || status=$?
[ "$status" = 1 ] || fail "did not refuse $beyond without a sandbox (status $status)"
grep -q "the sandbox cannot start" "$work/err" || fail "no word on the sandbox: $(cat "$work/err")"
grep -qF "refusing to serve $beyond without a sandbox" "$work/err" || fail "$(cat "$work/err")"

# --no-sandbox lifts the refusal: the server goes on to listen there (which fails, as the
# address is nobody's here) instead of refusing.
status=0
"${nobwrap[@]}" "$zinecast" --http "$beyond" --no-sandbox "$magazine" > "$work/out" 2> "$work/err" ||
    status=$?
[ "$status" = 1 ] || fail "--no-sandbox on $beyond ended with status $status"
grep -qF "listen on $beyond" "$work/err" || fail "--no-sandbox did not go on to listen: $(cat "$work/err")"
grep -qF "refusing" "$work/err" && fail "--no-sandbox still refused: $(cat "$work/err")"

for args in "--http 127.0.0.1:0" "--http 127.0.0.1:0 --no-sandbox"; do
    # shellcheck disable=SC2086
    "${nobwrap[@]}" "$zinecast" $args "$magazine" > "$work/out" 2> "$work/err" &
    server=$!
    wait_serving "$work/out"
    port=$(grep -o 'http://[0-9.]*:[0-9]*' "$work/out" | sed 's/.*://')
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n' >&3
    grep -q "200 OK" <&3 || fail "$args: the page was not served"
    exec 3>&-
    kill -TERM "$server"
    wait "$server" || fail "$args: zinecast ended with $? on SIGTERM"
    server=""
done
grep -q "readers run without a sandbox (--no-sandbox)" "$work/err" || fail "--no-sandbox said nothing"
echo "PASS"

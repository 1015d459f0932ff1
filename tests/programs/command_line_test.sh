#!/usr/bin/env bash
# The programs' command lines as a script meets them: no terminal (a new session, stdin from
# /dev/null), an empty directory. Each row: program, arguments, exit status, a pattern stdout must
# match (- for empty) and one stderr must match (- for empty).
#   command_line_test.sh <folder of the built programs> <version> <program>...
set -euo pipefail
bin=$(realpath "$1")
version=$2
shift 2
programs=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run PROGRAM ARGS...: runs it in $work/empty without a terminal; sets status, out and err.
run() {
    rm -rf "$work/empty" && mkdir "$work/empty"
    status=0
    (cd "$work/empty" && exec setsid -w "$bin/$1" "${@:2}" </dev/null >"$work/out" 2>"$work/err") ||
        status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# matches TEXT PATTERN: the whole TEXT matches the extended regular expression (\n: a newline);
# the pattern - stands for no text at all.
matches() {
    if [ "$2" = - ]; then
        [ -z "$1" ]
    else
        local pattern="^(${2//\\n/$'\n'})\$"
        [[ $1 =~ $pattern ]]
    fi
}

# check PROGRAM "ARGS" STATUS STDOUT-PATTERN STDERR-PATTERN (extended regular expressions; the
# whole output must match).
check() {
    local program=$1 expected_status=$3 out_pattern=$4 err_pattern=$5
    local -a args=()
    [ -n "$2" ] && read -r -a args <<<"$2"
    run "$program" "${args[@]}"
    local problem=""
    [ "$status" = "$expected_status" ] || problem+=" status $status (expected $expected_status);"
    matches "$out" "$out_pattern" || problem+=" stdout does not match;"
    matches "$err" "$err_pattern" || problem+=" stderr does not match;"
    if [ -n "$problem" ]; then
        failures=$((failures + 1))
        printf 'FAIL: %s %s:%s\n--- stdout:\n%s\n--- stderr:\n%s\n' "$program" "$2" "$problem" \
            "$out" "$err" >&2
    fi
}

usage_error() { # PROGRAM MESSAGE: the three lines of a usage error
    printf '%s: %s\nUsage: %s \\[OPTION\\]\\.\\.\\.[^\n]*\nTry '"'"'%s --help'"'"' for more information\\.' \
        "$1" "$2" "$1" "$1"
}

for p in "${programs[@]}"; do
    check "$p" "--help" 0 "Usage: $p \\[OPTION\\]\\.\\.\\.[^\n]*\n.*--version.*" -
    check "$p" "-h" 0 "Usage: $p .*" -
    check "$p" "--version" 0 "$p ${version//./\\.}" -
    check "$p" "--version --bogus" 0 "$p ${version//./\\.}" -
    check "$p" "--bogus" 2 - "$(usage_error "$p" "unknown option '--bogus'")"
    check "$p" "--bogus=1" 2 - "$(usage_error "$p" "unknown option '--bogus'")"
    check "$p" "-x" 2 - "$(usage_error "$p" "unknown option '-x'")"
    check "$p" "--help=yes" 2 - "$(usage_error "$p" "unknown option '--help'")"
done

# Arguments of the programs that take them, and what each says when it cannot start.
no_terminal="[a-z]+: no terminal to run on \\(/dev/tty: [^\n]*\\)"
while IFS='|' read -r program args status out err; do
    [ -z "$program" ] && continue
    [[ " ${programs[*]} " == *" $program "* ]] || continue
    check "$program" "$args" "$status" "$out" "${err//@no_terminal@/$no_terminal}"
done <<'TABLE'
zinevue||1|-|@no_terminal@
zinevue|.|1|-|@no_terminal@
zinevue|/nonexistent/magazine|1|-|zinevue: /nonexistent/magazine: No such file or directory
zinevue|a b|2|-|zinevue: unexpected argument 'b'\nUsage: zinevue .*
zinevue|-- --bogus|1|-|zinevue: --bogus: No such file or directory
zinevue|--sample x|2|-|zinevue: --sample takes no DIR\nUsage: zinevue .*
zinekit||1|-|@no_terminal@
zinekit|/nonexistent/magazine|1|-|zinekit: /nonexistent/magazine: No such file or directory
zinekit|a b|2|-|zinekit: unexpected argument 'b'\nUsage: zinekit .*
tintpad|BACKG.MNN|1|-|@no_terminal@
tintpad|a b|2|-|tintpad: unexpected argument 'b'\nUsage: tintpad .*
zinediag|x|2|-|zinediag: unexpected argument 'x'\nUsage: zinediag .*
zineread||2|-|zineread: missing FILE\nUsage: zineread .*
zineread|a b|2|-|zineread: unexpected argument 'b'\nUsage: zineread .*
zineread|missing.txt|1|-|zineread: missing.txt: No such file or directory
zineread|/|1|-|zineread: /: Is a directory
zineread|/dev/null|1|-|zineread: /dev/null: not a regular file
TABLE

[ "$failures" = 0 ] || { echo "$failures cases failed" >&2; exit 1; }
echo PASS

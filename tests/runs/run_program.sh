#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Runs a program the way a user might and checks what that user sees.
#
# usage: run_program.sh HOW NAME OUTPUT COMMAND [ARG]...
#   HOW     plain, args, stdin or noenv: OUTPUT's bytes on standard output,
#           nothing on standard error, status 0;
#           full (standard output on /dev/full) or closed (standard output
#           closed): the line "NAME: write error: CAUSE" on standard error,
#           with the cause that the C library gives the failure, the same
#           words in glibc and in msvcrt under Wine, and a Windows program's
#           line end; status 1
#   OUTPUT  a file of the expected standard output
set -u

how=$1 name=$2 output=$3
shift 3
# In the build tree, where CTest starts it, so that a test killed for hanging
# leaves nothing behind outside it.
dir=$(mktemp -d "$PWD/run.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT

case $how in
plain) "$@" >"$dir/out" 2>"$dir/err" </dev/null ;;
args) "$@" -v --help 19 '' >"$dir/out" 2>"$dir/err" </dev/null ;;
stdin) printf '19\n7\n' | "$@" >"$dir/out" 2>"$dir/err" ;;
noenv) env -i "$@" >"$dir/out" 2>"$dir/err" </dev/null ;;
full) "$@" >/dev/full 2>"$dir/err" </dev/null ;;
closed) "$@" >&- 2>"$dir/err" </dev/null ;;
*) echo "run_program.sh: unknown way to run: $how" >&2; exit 2 ;;
esac
status=$?

fail() {
    echo "$how: $*"
    echo "standard error was:"
    cat "$dir/err"
    exit 1
}

case $how in
full | closed)
    cause="No space left on device"
    [ "$how" = full ] || cause="Bad file descriptor"
    end='\n'
    case $* in *.exe) end='\r\n' ;; esac
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    printf "%s: write error: %s$end" "$name" "$cause" | cmp -s - "$dir/err" ||
        fail "expected the one line \"$name: write error: $cause\""
    ;;
*)
    [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
    [ -s "$dir/err" ] && fail "standard error is not empty"
    cmp "$output" "$dir/out" || {
        od -c "$dir/out"
        fail "standard output differs from: $(od -An -c "$output")"
    }
    ;;
esac

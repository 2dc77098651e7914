#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# The scripts' clean-up stack (scripts/on-exit.sh), in scripts of its own:
# on exit, by a failure or by a signal, the commands run last pushed first,
# each though one before it failed, and a second signal does not cut them
# short; the exit status is the script's; what was undone runs once, what
# was dismissed never; and a subshell with a stack of its own runs its own
# commands alone.
#
# usage: on-exit.sh SOURCE_DIR WORK_DIR
set -eu
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# script NAME BODY: a script that sources the stack and pushes, through
# step, what it does, into $work/NAME.out.
script() {
    {
        echo ". '$src/scripts/on-exit.sh'"
        echo "step() { echo \"\$2\" >>\"$work/\$1.out\"; }"
        echo "set -e"
        printf '%s\n' "$2"
    } >"$work/$1.sh"
}

# expect NAME STATUS LINES: the script NAME exited with STATUS, having done
# LINES, a word each, in that order.
expect() {
    [ "$2" = "$3" ] && [ "$(paste -sd' ' "$work/$1.out" 2>/dev/null)" = "$4" ] || {
        echo "$1 exited with $2 and did \"$(paste -sd' ' "$work/$1.out" 2>/dev/null)\", not $3 and \"$4\"."
        exit 1
    }
}

script failure "on_exit 'step failure first'
on_exit 'step failure second; false'
on_exit 'step failure third'
undo 'step failure third'
on_exit 'step failure dismissed'
dismiss 'step failure dismissed'
false"
status=0 && sh "$work/failure.sh" || status=$?
expect failure "$status" 1 "third second first"

script subshell "on_exit 'step subshell parent'
( new_exit_stack; on_exit 'step subshell own'; exit 3 ) || step subshell \"status=\$?\"
exit 5"
status=0 && sh "$work/subshell.sh" || status=$?
expect subshell "$status" 5 "own status=3 parent"

# Ended by TERM, and TERM again while it cleans up, as when a whole group
# of processes is ended.
script signal "on_exit 'step signal first'
on_exit 'step signal second; kill -TERM \$\$; sleep 1; step signal after'
step signal ready
while :; do sleep 0.1; done"
sh "$work/signal.sh" &
signalled=$!
for _ in $(seq 100); do
    [ ! -s "$work/signal.out" ] || break
    sleep 0.1
done
kill -TERM "$signalled"
status=0 && wait "$signalled" || status=$?
expect signal "$status" 1 "ready second after first"

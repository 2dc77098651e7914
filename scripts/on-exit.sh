# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh

# Sourced by the scripts that make what must not outlive them: clean-up as a
# stack. Each thing, as it is made, pushes the command that undoes it; when
# the shell exits, however it exits, the commands run, the last pushed
# first, each whether or not the one before it failed. A signal that comes
# meanwhile, as when a whole group of processes is ended, does not cut them
# short.
#
#   on_exit COMMAND   pushes the shell command COMMAND
#   undo COMMAND      runs COMMAND, pushed before, now, and takes it off
#   dismiss COMMAND   takes COMMAND off unrun: what it undoes is to stay
#   new_exit_stack    starts an empty stack, in a subshell that cleans up
#                     after itself: it inherits its parent's commands, but
#                     not the trap that runs them

newline='
'
# Sourced twice, it keeps what was pushed.
exit_stack=${exit_stack:-}

on_exit() {
    exit_stack="$1$newline$exit_stack"
    trap 'trap "" INT TERM; run_exit_stack' EXIT
    trap 'exit 1' INT TERM
}

run_exit_stack() {
    local command
    while [ -n "$exit_stack" ]; do
        command=${exit_stack%%"$newline"*}
        exit_stack=${exit_stack#*"$newline"}
        eval "$command" || true
    done
}

dismiss() {
    local rest="$exit_stack" kept='' command
    while [ -n "$rest" ]; do
        command=${rest%%"$newline"*}
        rest=${rest#*"$newline"}
        [ "$command" != "$1" ] || { exit_stack="$kept$rest" && return 0; }
        kept="$kept$command$newline"
    done
    echo "on-exit.sh: nothing pushed $1" >&2
    return 1
}

undo() {
    dismiss "$1" && eval "$1"
}

new_exit_stack() {
    exit_stack=''
}

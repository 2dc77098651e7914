#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# Runs COMMAND, as root, for this clone, as a run of its own that leaves
# nothing behind, however it ends: in mount and PID namespaces of its own,
# so that its mounts and its processes, daemons among them, go with it even
# when it is killed; and with a folder of its own in TMPDIR, which becomes
# its TMPDIR, and one in build/, which BITFACTS_RUN names, each marked with
# this process, its owner. What a run killed before left in either, under a
# mark whose owner is gone, it removes first: with its namespaces gone,
# nothing of it is still mounted or running there.
#
# usage: scripts/run-alone.sh COMMAND...
set -eu
[ $# -gt 0 ] || { echo "usage: scripts/run-alone.sh COMMAND..." >&2; exit 2; }
build=$(cd "$(dirname "$0")/.." && pwd)/build
tmp=${TMPDIR:-/tmp}

# started PID: when PID started, in clock ticks since boot, which tells it
# from a later process of the same number; nothing once it has ended, a
# zombie too.
started() {
    sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '$1 != "Z" { print $20 }'
}

mkdir -p "$build"
for mark in "$tmp"/bitfacts-run.*/owner "$build"/run.*/owner; do
    [ -f "$mark" ] || continue
    read -r pid start <"$mark" || continue
    [ "$(started "$pid")" != "$start" ] || continue
    echo "Removing ${mark%/owner}, which a run that was ended left."
    rm -rf --one-file-system "${mark%/owner}"
done

run=$(mktemp -d "$tmp/bitfacts-run.XXXXXX")
here=$(mktemp -d "$build/run.XXXXXX")
echo "$$ $(started $$)" | tee "$here/owner" >"$run/owner"
# In a chroot, whose / is no mount point, the mounts' propagation stays as
# the chroot's maker set it.
propagation=private
mountpoint -q / || propagation=unchanged
# Killed, this process takes unshare with it, and unshare the namespaces.
TMPDIR=$run BITFACTS_RUN=$here setpriv --pdeathsig KILL \
    unshare --mount --propagation "$propagation" --pid --fork --kill-child --mount-proc "$@" &
child=$!
# A signal to this process is for the run's first process, unshare's child,
# which ends the rest as it ends; a second one kills it all at once.
# shellcheck disable=SC2046 # a process a word
trap 'kill -TERM $(cat /proc/$child/task/*/children) 2>/dev/null || true
    trap "kill -KILL $child" INT TERM HUP' INT TERM HUP
status=0
while :; do
    wait "$child" && status=0 || status=$?
    kill -0 "$child" 2>/dev/null || break
done
rm -rf --one-file-system "$run" "$here"
exit "$status"

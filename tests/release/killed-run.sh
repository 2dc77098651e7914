#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# A run of run-alone.sh, as the release runs, killed with SIGKILL, process
# group and all, while it has a daemon running (setsid) and a tmpfs mounted
# in its TMPDIR: neither outlives it, its folders in TMPDIR and build/ stay
# with their marks, and the next run removes them and nothing else. A run
# that ends by itself keeps its status and leaves nothing; one sent TERM
# ends through its own trap. In a chroot, whose mounts a run cannot make
# its own, the mount is left out.
#
# usage: killed-run.sh SOURCE_DIR WORK_DIR
set -eu
src=$(realpath "$1") work=$2
[ "$(id -u)" = 0 ] || { echo "Namespaces are made by root alone: skipped."; exit 77; }
rm -rf "$work"
mkdir -p "$work/scripts" "$work/tmp" "$work/other"
cp "$src/scripts/run-alone.sh" "$work/scripts/"
# The daemon, found by its program.
cp "$(command -v sleep)" "$work/daemon"
run="sh $work/scripts/run-alone.sh"
runner='' beside=''
trap '[ -z "$runner" ] || kill -s KILL -- "-$runner" 2>/dev/null || true
    [ -z "$beside" ] || kill -s KILL "$beside" 2>/dev/null || true
    grep -q " $work/" /proc/mounts && umount -l "$work/tmp/"*/m 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
export TMPDIR="$work/tmp"

# daemons: the daemon's processes, a line each.
daemons() {
    find -L /proc/[0-9]*/exe -maxdepth 0 -samefile "$work/daemon" 2>/dev/null | cut -d/ -f3
}
mounting=''
mountpoint -q / && mounting=yes

# appears FILE: FILE has something in it within half a minute.
appears() {
    for _ in $(seq 300); do
        [ ! -s "$1" ] || return 0
        sleep 0.1
    done
    return 1
}

# A run beside, still running when the next one starts.
$run sh -c "echo \"\$TMPDIR \$BITFACTS_RUN\" >\"$work/other/beside\"; exec sleep 3600" >/dev/null 2>&1 &
beside=$!
appears "$work/other/beside"
read -r beside_tmp beside_here <"$work/other/beside" || { echo "The run beside did not start."; exit 1; }
# Another's folder that looks like a run's but has no mark, which a run
# must not take for one that was killed.
mkdir "$work/tmp/bitfacts-run.other"
setsid sh -c "$run sh -c '
    [ -z \"$mounting\" ] || { mkdir \"\$TMPDIR/m\" && mount -t tmpfs run \"\$TMPDIR/m\"; }
    setsid \"$work/daemon\" 3600 </dev/null >/dev/null 2>&1 &
    echo \"\$TMPDIR \$BITFACTS_RUN\" >\"$work/other/started\"
    exec sleep 3600'" >"$work/out" 2>&1 &
runner=$!
appears "$work/other/started"
read -r tmp here <"$work/other/started" || { echo "The run did not start:"; cat "$work/out"; exit 1; }
[ -n "$(daemons)" ] || { echo "The run's daemon did not start."; exit 1; }
! grep -q " $tmp/" /proc/mounts || { echo "The run's mount is seen outside it."; exit 1; }
kill -s KILL -- "-$runner"
runner=''
for _ in $(seq 50); do
    [ -n "$(daemons)" ] || break
    sleep 0.1
done
[ -z "$(daemons)" ] || { echo "The daemon of a killed run still runs."; exit 1; }
! grep " $work/" /proc/mounts || { echo "A killed run left the mounts above."; exit 1; }
[ -f "$tmp/owner" ] && [ -f "$here/owner" ] || { echo "A killed run left no marked folders to remove."; exit 1; }

# The next run removes them, and says so, but not those of the run beside.
status=0
$run sh -c 'exit 3' >"$work/out" 2>&1 || status=$?
[ -f "$beside_tmp/owner" ] && [ -f "$beside_here/owner" ] || { echo "A run removed the folders of one beside it."; exit 1; }
# Its command, the first process of its namespace, takes no TERM: a
# second one kills it.
kill -TERM "$beside" && sleep 0.2 && kill -TERM "$beside"
wait "$beside" || true
beside=''
[ "$status" = 3 ] || { echo "A run that exits with 3 exited with $status:"; cat "$work/out"; exit 1; }
[ "$(grep -c "^Removing .*, which a run that was ended left\.$" "$work/out")" = 2 ] ||
    { echo "The next run did not say that it removes what the killed one left:"; cat "$work/out"; exit 1; }
[ "$(ls -A "$work/tmp")" = bitfacts-run.other ] && [ -z "$(ls -A "$work/build")" ] ||
    { echo "The next run left, or removed, what it should not:"; ls -A "$work/tmp" "$work/build"; exit 1; }

# TERM reaches the command, which ends through its own trap.
$run sh -c "trap 'echo ended; exit 4' TERM; echo >\"$work/other/term\"; sleep 3600 & wait" >"$work/out" 2>&1 &
runner=$!
appears "$work/other/term" || { echo "The run to be sent TERM did not start."; exit 1; }
kill -TERM "$runner"
status=0
wait "$runner" || status=$?
runner=''
[ "$status" = 4 ] && grep -qx ended "$work/out" ||
    { echo "A run sent TERM did not end through its command's trap ($status):"; cat "$work/out"; exit 1; }
[ "$(ls -A "$work/tmp")" = bitfacts-run.other ] && [ -z "$(ls -A "$work/build")" ] ||
    { echo "A run sent TERM left:"; ls -A "$work/tmp" "$work/build"; exit 1; }

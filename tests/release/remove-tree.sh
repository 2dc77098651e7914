#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# remove_tree, which removes the roots and what piuparts leaves, removes a
# tree whose mounts are busy, a process working in one, and never what a
# mount below it shows of a folder outside it: a bind mount of a folder that
# holds a file, and a tmpfs; the file is there afterwards, and the tree is
# gone. Only root mounts.
#
# usage: remove-tree.sh SOURCE_DIR WORK_DIR
set -eu
export LC_ALL=C
[ "$(id -u)" -eq 0 ] || { echo "Only root mounts: skipped."; exit 77; }
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work/outside" "$work/tree/bound" "$work/tree/tmpfs"
pid=''
# However it ends, nothing that it mounted or started is left.
trap 'kill $pid 2>/dev/null || true; umount -l "$work/tree/bound" "$work/tree/tmpfs" 2>/dev/null || true; rm -rf --one-file-system "$work"' EXIT
trap 'exit 1' INT TERM
echo "kept" >"$work/outside/file"
mount --bind "$work/outside" "$work/tree/bound"
mount -t tmpfs tmpfs "$work/tree/tmpfs"
echo "in the tmpfs" >"$work/tree/tmpfs/file"
# Busy: a process works in the bind mount.
(cd "$work/tree/bound" && exec sleep 60) &
pid=$!
cd "$src"
. scripts/machine.sh
. scripts/debian-root.sh
status=0
remove_tree "$work/tree" || status=1
[ ! -e "$work/tree" ] || { echo "remove_tree left $work/tree."; status=1; }
[ "$(cat "$work/outside/file" 2>/dev/null)" = kept ] ||
    { echo "remove_tree removed what a bind mount below the tree showed of $work/outside."; status=1; }
[ -z "$(mounts_below "$work")" ] || { echo "remove_tree left mounted: $(mounts_below "$work" | paste -sd" ")."; status=1; }
exit "$status"

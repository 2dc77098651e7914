#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# reuse lint on the sources: in a git checkout, on what git does not ignore;
# in sources unpacked from an archive, where reuse would read every file,
# the builds' too, on a copy of them without build/.
#
# usage: reuse.sh REUSE SOURCE_DIR WORK_DIR
set -eu
reuse=$1 src=$2 work=$3
[ ! -e "$src/.git" ] || exec "$reuse" --root "$src" lint
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
tar -C "$src" --exclude=./build -cf - . | tar -C "$work" -xf -
"$reuse" --root "$work" lint

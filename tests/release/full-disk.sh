#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# A rehearsal whose TMPDIR is a 1 GiB tmpfs, in a copy of the sources: it
# is refused at once, in one line that names TMPDIR and what it needs,
# before it installs or makes anything; the tmpfs is left empty and
# build/dist as it was.
#
# usage: full-disk.sh SOURCE_DIR WORK_DIR
set -eu
export LC_ALL=C
src=$(realpath "$1") work=$2
. "$src/tests/lib/releaser-copy.sh"
mkdir -p "$work/small" build/dist
echo "the last release" >build/dist/SHA256SUMS
mount -t tmpfs -o size=1g bitfacts-test "$work/small"
trap 'umount "$work/small"; gpgconf --kill all 2>/dev/null; rm -rf "$GNUPGHOME" "$work"' EXIT
status=0
TMPDIR=$work/small timeout 120 sh scripts/release.sh --no-tests >"$work/out" 2>"$work/err" || status=$?
[ "$status" -ne 0 ] || { echo "A release in a TMPDIR of 1 GiB passed."; exit 1; }
[ "$(grep -c . "$work/err")" = 1 ] && grep -q "^TMPDIR ($work/small) has [0-9]* MB free, but a release needs about" \
    "$work/err" || { echo "A release in a TMPDIR of 1 GiB is not refused in one line that says so:"; cat "$work/err"; exit 1; }
[ -z "$(ls -A "$work/small")" ] || { echo "A refused release left in its TMPDIR:"; ls -A "$work/small"; exit 1; }
[ "$(ls -A build)" = dist ] && [ "$(ls -A build/dist)" = SHA256SUMS ] &&
    [ "$(cat build/dist/SHA256SUMS)" = "the last release" ] ||
    { echo "A refused release changed build/:"; ls -AR build; exit 1; }

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Fails when anything that the tests of the build in BUILD_DIR started or
# made outside it is left, once they have ended, however they ended: a folder
# that a record *.outside below BUILD_DIR names; a mount below BUILD_DIR or
# such a folder; a process of this root with a Wine prefix in either; or the
# folder that Wine keeps below /tmp for one of the build's prefixes, named
# after the prefix's device and inode. What other builds beside it run, at
# whatever paths, is theirs.
#
# usage: leftovers.sh BUILD_DIR
set -eu
export LC_ALL=C
. "$(dirname "$0")/../scripts/machine.sh"

build=$(realpath "$1")
status=0
fail() {
    echo "$*"
    status=1
}

records=$(find "$build" -name '*.outside' -type f)
places="$build
$(printf '%s\n' "$records" | while IFS= read -r record; do [ -z "$record" ] || cat "$record"; done)"
printf '%s\n' "$records" | while IFS= read -r record; do
    [ -n "$record" ] && outside=$(cat "$record") && [ -e "$outside" ] || continue
    echo "$outside, which $record names, is left."
done | grep . && status=1

# below PATH: PATH is one of the places or below one.
below() {
    printf '%s\n' "$places" | while IFS= read -r place; do
        [ -n "$place" ] || continue
        case $1 in
        "$place" | "$place"/*) exit 1 ;;
        esac
    done && return 1 || return 0
}

printf '%s\n' "$places" | while IFS= read -r place; do
    [ -z "$place" ] || mounts_below "$place"
done | sort -u | sed 's/$/ is still mounted./' | grep . && status=1

for pid in $(processes_in /); do
    [ "$pid" != $$ ] || continue
    prefix=$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | sed -n 's/^WINEPREFIX=//p') || continue
    [ -n "$prefix" ] && below "$prefix" || continue
    fail "Wine's $(cat "/proc/$pid/comm" 2>/dev/null) ($pid) of $prefix is still running."
done

for prefix in "$build"/wine/*/; do
    [ -f "$prefix/system.reg" ] || continue
    for dir in $(printf '/tmp/wine-*/server-%x-%x' $(stat -c '%d %i' "$prefix")); do
        [ ! -d "$dir" ] || fail "Wine's server folder $dir of $prefix is left."
    done
done
exit "$status"

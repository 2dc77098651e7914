#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Fails when anything that the tests of the build in BUILD_DIR started or
# made outside it is left, once they have ended, however they ended: a folder
# that a record *.outside below BUILD_DIR names; a mount below BUILD_DIR or
# such a folder; a process of a Wine prefix in either; or the folder that
# Wine keeps below /tmp for one of the build's prefixes, named after the
# prefix's device and inode.
#
# usage: leftovers.sh BUILD_DIR
set -eu
export LC_ALL=C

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

# /proc/mounts writes a blank as \040.
awk '{ gsub(/\\040/, " ", $2); print $2 }' /proc/mounts | while IFS= read -r mount; do
    ! below "$mount" || echo "$mount is still mounted."
done | grep . && status=1

for environ in /proc/[0-9]*/environ; do
    prefix=$(tr '\0' '\n' 2>/dev/null <"$environ" | sed -n 's/^WINEPREFIX=//p') || continue
    [ -n "$prefix" ] && below "$prefix" || continue
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" != $$ ] || continue
    fail "Wine's $(cat "/proc/$pid/comm" 2>/dev/null) ($pid) of $prefix is still running."
done

for prefix in "$build"/wine/*/; do
    [ -f "$prefix/system.reg" ] || continue
    for dir in $(printf '/tmp/wine-*/server-%x-%x' $(stat -c '%d %i' "$prefix")); do
        [ ! -d "$dir" ] || fail "Wine's server folder $dir of $prefix is left."
    done
done
exit "$status"

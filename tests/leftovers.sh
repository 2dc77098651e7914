#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Fails when anything that the tests of the build in BUILD_DIR started or
# made outside it is left, once they have ended, however they ended: a folder
# that a record *.outside below BUILD_DIR names; a mount below BUILD_DIR or
# such a folder; a process of this root with a Wine prefix in either; or the
# folder that Wine keeps below /tmp for one of the build's prefixes, named
# after the prefix's device and inode, or the one above it that the prefix
# names. What other builds beside it run, at whatever paths, is theirs.
# With SOURCE_DIR, it fails too when the sources, all but build/ and .git,
# are not as "record" found them before the tests: a test writes only into
# its build.
#
# usage: leftovers.sh record BUILD_DIR SOURCE_DIR
#        leftovers.sh BUILD_DIR [SOURCE_DIR]
set -eu
export LC_ALL=C
. "$(dirname "$0")/../scripts/machine.sh"

# listing SOURCE_DIR: its files and folders, each with its kind, time and size.
listing() {
    find "$1" \( -path "$1/build" -o -path "$1/.git" -o -path "$build" \) -prune -o \
        -printf '%y %T@ %s %P\n' | sort
}

if [ "$1" = record ]; then
    build=$(realpath "$2")
    listing "$(realpath "$3")" >"$build/sources.before"
    exit
fi
build=$(realpath "$1")
status=0
fail() {
    echo "$*"
    status=1
}

if [ $# -ge 2 ]; then
    if [ ! -f "$build/sources.before" ]; then
        fail "No listing of $2 was made before the tests (leftovers.sh record)."
    elif listing "$(realpath "$2")" | diff "$build/sources.before" - | grep '^[<>]'; then
        fail "The tests changed these in $2 (< before, > after): a test writes only into its build."
    fi
fi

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
    # shellcheck disable=SC2046,SC2183 # the device and the inode, a word each
    for dir in $(printf '/tmp/wine-*/server-%x-%x' $(stat -c '%d %i' "$prefix")); do
        [ ! -d "$dir" ] || fail "Wine's server folder $dir of $prefix is left."
    done
    name=$(cat "$prefix/wineserver" 2>/dev/null) || continue
    [ -z "$name" ] || [ ! -d "/tmp/$name" ] || fail "Wine's folder /tmp/$name of $prefix is left."
done
exit "$status"

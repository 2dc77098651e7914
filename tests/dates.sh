#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Checks the date that the packages record where the sources are not a git
# checkout: two builds from such copies, in folders of different names, give
# the same packages, dated by CHANGELOG.md's entry for the version; and a
# SOURCE_DATE_EPOCH set in the environment dates them instead.
#
# usage: dates.sh SOURCE_DIR WORK_DIR CHANGELOG_EPOCH PACKAGE... -- CMAKE_ARG...
set -eu
unset SOURCE_DATE_EPOCH
export LC_ALL=C

src=$1 work=$2 changelog=$3
shift 3
packages=
while [ "$1" != -- ]; do
    packages="$packages $1"
    shift
done
shift
checker="$(dirname "$0")/package_records.py"
# records DIR EPOCH PACKAGE: checks what PACKAGE, in DIR, records.
records() {
    (cd "$1" && python3 "$checker" "$2" "$3")
}

# build DIR: builds and packages a copy of the sources, without .git, in DIR.
build() {
    mkdir -p "$1"
    tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$1" -xf -
    dir=$1
    shift
    {
        cmake -S "$dir" -B "$dir/build" -DBUILD_TESTING=OFF "$@" &&
            cmake --build "$dir/build" && (cd "$dir/build" && cpack)
    } >"$work/log" 2>&1 || {
        cat "$work/log"
        exit 1
    }
}

rm -rf "$work"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
build "$work/one/bitfacts" "$@"
build "$work/two/sources" "$@"
status=0
for package in $packages; do
    cmp "$work/one/bitfacts/build/$package" "$work/two/sources/build/$package" || status=1
    records "$work/one/bitfacts/build" "$changelog" "$package" || status=1
done

# A date that no commit or entry has: 2009-02-13, 23:31:30 UTC.
export SOURCE_DATE_EPOCH=1234567890
rm -rf "$work/one/bitfacts/build"
build "$work/one/bitfacts" "$@"
for package in $packages; do
    records "$work/one/bitfacts/build" "$SOURCE_DATE_EPOCH" "$package" || status=1
done
exit "$status"

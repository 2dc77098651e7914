#!/bin/sh
# Builds the project twice from scratch, from copies of its sources in two
# folders of different names, and checks that the named files come out the same
# to the bit: no path, time or random identifier of the build gets in.
#
# usage: reproducible.sh SOURCE_DIR WORK_DIR FILE... -- CMAKE_ARG...
#   FILE  a file of the build, relative to the build folder
set -eu

src=$1 work=$2
shift 2
files=
while [ "$1" != -- ]; do
    files="$files $1"
    shift
done
shift

rm -rf "$work"
for copy in one/bitwise second-build/sources; do
    mkdir -p "$work/$copy"
    tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/$copy" -xf -
    cmake -S "$work/$copy" -B "$work/$copy/build" -DBUILD_TESTING=OFF "$@" >"$work/log" ||
        { cat "$work/log"; exit 1; }
    cmake --build "$work/$copy/build" >"$work/log" || { cat "$work/log"; exit 1; }
    # A second apart at least, so that any time stamp would differ.
    sleep 1
done

status=0
for file in $files; do
    cmp "$work/one/bitwise/build/$file" "$work/second-build/sources/build/$file" || status=1
done
[ "$status" -eq 0 ] && rm -rf "$work"
exit "$status"

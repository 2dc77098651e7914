#!/bin/sh
# Builds and packages the project twice from scratch, from copies of its
# sources in two folders of different names, and checks that the named files
# come out the same to the bit: no path, time or random identifier of the
# build gets in. Nothing is set for it in the environment.
#
# usage: reproducible.sh SOURCE_DIR WORK_DIR FILE... -- CMAKE_ARG...
#   FILE  a file of the build or a package, relative to the build folder
set -eu
unset SOURCE_DATE_EPOCH

src=$1 work=$2
shift 2
files=
while [ "$1" != -- ]; do
    files="$files $1"
    shift
done
shift

rm -rf "$work"
for copy in one/bitfacts second-build/sources; do
    mkdir -p "$work/$copy"
    tar -C "$src" --exclude=./build -cf - . | tar -C "$work/$copy" -xf -
    {
        cmake -S "$work/$copy" -B "$work/$copy/build" -DBUILD_TESTING=OFF "$@" &&
            cmake --build "$work/$copy/build" &&
            (cd "$work/$copy/build" && cpack)
    } >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
    # A second apart at least, so that any time stamp would differ.
    sleep 1
done

status=0
for file in $files; do
    cmp "$work/one/bitfacts/build/$file" "$work/second-build/sources/build/$file" || status=1
done
[ "$status" -eq 0 ] && rm -rf "$work"
exit "$status"

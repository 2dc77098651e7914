#!/bin/sh
# Makes the package of a build, unpacks it and checks that it holds exactly
# the named files. The unpacked files stay, for the tests that run them.
#
# usage: package.sh CMAKE BUILD_DIR WORK_DIR ARCHIVE FILE...
#   ARCHIVE  the file name of the package
#   FILE     a file the package holds, by its path inside the archive
set -eu

cmake=$1 build=$2 work=$3 archive=$4
shift 4
cpack=$(dirname "$cmake")/cpack

rm -rf "$work"
mkdir -p "$work/unpacked"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" ||
    { cat "$work/cpack.log"; exit 1; }
(cd "$work/unpacked" && "$cmake" -E tar xf "../$archive")

holds=$(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | sort)
expected=$(printf '%s\n' "$@" | sort)
[ "$holds" = "$expected" ] || {
    printf '%s holds:\n%s\nexpected:\n%s\n' "$archive" "$holds" "$expected"
    exit 1
}

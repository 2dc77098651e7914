#!/bin/sh
# Checks one package that CPack made: its SHA-256 file, and that it holds
# exactly the named files. It is left unpacked, for the tests that run what
# it holds.
#
# usage: package.sh CMAKE DIR PACKAGE FILE...
#   DIR      where CPack left the package; it is unpacked in DIR/PACKAGE.d
#   FILE     a file the package holds, by its path inside it
set -eu

cmake=$1 dir=$2 package=$3
shift 3

cd "$dir"
sha256sum --quiet -c "$package.sha256"
rm -rf "$package.d"
mkdir "$package.d"
case $package in
*.deb) dpkg-deb -x "$package" "$package.d" ;;
*) (cd "$package.d" && "$cmake" -E tar xf "../$package") ;;
esac

holds=$(cd "$package.d" && find . -type f | sed 's|^\./||' | sort)
expected=$(printf '%s\n' "$@" | sort)
[ "$holds" = "$expected" ] || {
    printf '%s holds:\n%s\nexpected:\n%s\n' "$package" "$holds" "$expected"
    exit 1
}

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Checks one package that CPack made: its SHA-256 file and its SBOM's, and
# that it holds exactly the named files, besides the licence notices in a
# notices folder (notices.sh checks those). It is left unpacked, for the
# tests that run or read what it holds.
#
# usage: package.sh CMAKE DIR PACKAGE FILE...
#   DIR      where CPack left the package; it is unpacked in DIR/PACKAGE.d
#   FILE     a file the package holds, by its path inside it
set -eu

cmake=$1 dir=$2 package=$3
shift 3

cd "$dir"
sha256sum --quiet -c "$package.sha256" "$package.spdx.json.sha256"
rm -rf "$package.d"
mkdir "$package.d"
case $package in
*.deb) dpkg-deb -x "$package" "$package.d" ;;
*.msi) msiextract -C "$package.d" "$package" >/dev/null ;;
*) (cd "$package.d" && "$cmake" -E tar xf "../$package") ;;
esac

holds=$(cd "$package.d" && find . -type f | sed 's|^\./||' | grep -v '/notices/' | sort)
expected=$(printf '%s\n' "$@" | sort)
[ "$holds" = "$expected" ] || {
    printf '%s holds:\n%s\nexpected:\n%s\n' "$package" "$holds" "$expected"
    exit 1
}

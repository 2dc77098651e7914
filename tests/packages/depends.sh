#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The .deb's Depends is what dpkg-shlibdeps works out from the programs it
# holds, unpacked in UNPACKED, as Debian's own packages' Depends are.
#
# usage: depends.sh DEB UNPACKED
set -eu
export LC_ALL=C

deb=$1 unpacked=$2
work=$(mktemp -d "$PWD/depends.XXXXXX")
trap 'rm -rf "$work"' EXIT
package=$(dpkg-deb --field "$deb" Package)
mkdir -p "$work/debian/$package/DEBIAN"
cp -r "$unpacked/usr" "$work/debian/$package/"
printf 'Source: %s\n\nPackage: %s\nArchitecture: %s\n' "$package" "$package" \
    "$(dpkg-deb --field "$deb" Architecture)" >"$work/debian/control"
computed=$(cd "$work" && dpkg-shlibdeps -O "debian/$package/usr/bin/"* | sed -n 's/^shlibs:Depends=//p')
declared=$(dpkg-deb --field "$deb" Depends)
[ -n "$computed" ] && [ "$declared" = "$computed" ] ||
    { echo "Depends: $declared, where dpkg-shlibdeps works out \"$computed\"."; exit 1; }

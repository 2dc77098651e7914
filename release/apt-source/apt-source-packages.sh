#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Makes in OUT the two packages that add the repository to apt, as Debian
# does for its own archive: bitfacts-archive-keyring, the release keys in
# KEYRING as one keyring in /usr/share/keyrings, and bitfacts-apt-source,
# the deb822 source in SOURCES, which names that keyring, as a conffile
# (Debian lets only an -apt-source package install into sources.list.d).
# Their version is the upstream version of the bitfacts package DEB, and
# their maintainer its; their changelog is CHANGELOG.md's, in Debian's form;
# every time in them is EPOCH. Each gets a .sha256 and an SBOM.
#
#   apt-source-packages.sh OUT KEYRING SOURCES DEB EPOCH [RETIRED]
#
# RETIRED holds the keys that changes of key retired: if it holds any, the
# keyring package installs them as a keyring of their own, which no source
# names, for checking what they signed before.
set -eu
out=$(realpath "$1") keyring=$2 sources=$3 deb=$4 epoch=$5 retired=${6:-}
here=$(dirname "$(realpath "$0")")
# Read apart, so that a DEB that cannot be read stops it.
version=$(dpkg-deb -f "$deb" Version)
version=${version%-*}
work=$out.work

# control PACKAGE FIELD...: the package's control file.
control() {
    echo "Package: $1"
    echo "Source: bitfacts"
    echo "Version: $version"
    echo "Architecture: all"
    echo "Maintainer: $(dpkg-deb -f "$deb" Maintainer)"
    echo "Installed-Size: $(du -s -k --exclude=DEBIAN "$work/$1" | cut -f1)"
    shift
    printf '%s\n' "$@"
}

# documents PACKAGE: the copyright file and the changelog, as Debian has them.
documents() {
    local doc="$work/$1/usr/share/doc/$1"
    mkdir -p "$doc"
    python3 "$here/../../packaging/licensing.py" copyright "$here/../../LICENSE" "$doc/copyright"
    cmake -D CHANGELOG="$here/../../CHANGELOG.md" -D PACKAGE=bitfacts \
        -D VERSION="$(cmake -D FILE="$here/../../CMakeLists.txt" -P "$here/../../cmake/project-version.cmake")" \
        -D "MAINTAINER=$(dpkg-deb -f "$deb" Maintainer)" -D OUTPUT="$doc/changelog" \
        -P "$here/../../packaging/deb/debian-changelog.cmake"
    gzip -n -9 "$doc/changelog"
}

# build PACKAGE: the .deb, its .sha256 and its SBOM, from the tree in $work.
build() {
    local tree="$work/$1" name="${1}_${version}_all.deb"
    # As dh_md5sums lists them: dpkg keeps the sums of conffiles elsewhere.
    (cd "$tree" && find . -path ./DEBIAN -prune -o -type f -print | sed 's|^\.||' | LC_ALL=C sort |
        grep -vxF "$(cat DEBIAN/conffiles 2>/dev/null || echo //)" | sed 's|^/||' | xargs md5sum) \
        >"$tree/DEBIAN/md5sums"
    chmod -R u=rwX,go=rX "$tree"
    [ ! -e "$tree/DEBIAN/preinst" ] || chmod 755 "$tree/DEBIAN/preinst"
    find "$tree" -exec touch -h -d "@$epoch" {} +
    SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zgzip --build "$tree" "$out/$name" >/dev/null
    (cd "$out" && sha256sum "$name" >"$name.sha256")
    echo '{"static": [], "dynamic": []}' >"$work/components.json"
    python3 "$here/../../packaging/licensing.py" sbom "$work/components.json" "$out/$name" "$tree" ./ \
        "$1" "$version" "$epoch" "$out/$name.spdx.json"
    (cd "$out" && sha256sum "$name.spdx.json" >"$name.spdx.json.sha256")
}

rm -rf "$out" "$work"
mkdir -p "$out"

package=bitfacts-archive-keyring
mkdir -p "$work/$package/DEBIAN" "$work/$package/usr/share/keyrings"
cp "$keyring" "$work/$package/usr/share/keyrings/$package.gpg"
[ ! -s "$retired" ] || cp "$retired" "$work/$package/usr/share/keyrings/bitfacts-archive-removed-keys.gpg"
documents $package
control $package "Section: misc" "Priority: optional" "Multi-Arch: foreign" \
    "Description: OpenPGP keys that sign the bitfacts apt repository" \
    " The keys, as one keyring in /usr/share/keyrings, that apt takes the" \
    " bitfacts repository's indexes from, through bitfacts-apt-source. Each" \
    " version brings the keys as they are now: a new key before the old one" \
    " goes, and expiry dates that were extended. The keys that a change of" \
    " key retired are kept apart, for checking what they signed." >"$work/$package/DEBIAN/control"
build $package

package=bitfacts-apt-source
mkdir -p "$work/$package/DEBIAN" "$work/$package/etc/apt/sources.list.d"
cp "$sources" "$work/$package/etc/apt/sources.list.d/bitfacts.sources"
documents $package
echo /etc/apt/sources.list.d/bitfacts.sources >"$work/$package/DEBIAN/conffiles"
cp "$here/apt-source.preinst" "$work/$package/DEBIAN/preinst"
# apt checks an https source against the system's certificates, which a
# minimal Debian lacks.
depends=bitfacts-archive-keyring
! grep -q '^URIs: https://' "$sources" || depends="$depends, ca-certificates"
control $package "Depends: $depends" "Section: misc" "Priority: optional" \
    "Multi-Arch: foreign" \
    "Description: apt source of the bitfacts repository" \
    " The deb822 source that adds the bitfacts apt repository, which apt checks" \
    " against the keys of bitfacts-archive-keyring. With both installed," \
    " apt-get upgrade brings each new version of bitfacts and of its keys." >"$work/$package/DEBIAN/control"
build $package
rm -rf "$work"

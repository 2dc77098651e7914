#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Builds the Debian packages with Debian's own tools, from the sources with
# the debian/ folder of packaging/deb added to them, and writes beside the
# .deb its checksum file and its SBOM.
#
#   debian-package.sh SOURCE WORK OUT [SIGNING_KEY]
#
# SOURCE is the release's source archive, which becomes the upstream
# tarball (with its signature, SOURCE.asc, if it has one) of a source
# package built with the binaries; or a folder of the sources, whose
# binaries alone are built. WORK takes the build and all it makes, and OUT
# a copy of the .deb with its checksum file and its SBOM. The
# public keys in SIGNING_KEY, armored, are those that sign the archive, for
# uscan. DEB_BUILD_OPTIONS is dpkg-buildpackage's: nocheck skips the
# programs' tests.
set -eu

# unpack SOURCE WORK: the sources in WORK/bitfacts-VERSION, and an archive
# beside them as the upstream tarball; prints that folder.
unpack() {
    local version tree
    if [ -d "$1" ]; then
        version=$(cmake -D FILE="$1/CMakeLists.txt" -P "$1/cmake/project-version.cmake")
        tree=$2/bitfacts-$version
        mkdir -p "$tree"
        tar -C "$1" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
    else
        version=$(basename "$1" .tar.gz | sed 's/^bitfacts-//')
        tree=$2/bitfacts-$version
        cp "$1" "$2/bitfacts_$version.orig.tar.gz"
        [ ! -e "$1.asc" ] || cp "$1.asc" "$2/bitfacts_$version.orig.tar.gz.asc"
        mkdir -p "$tree"
        tar -C "$tree" --strip-components=1 -xzf "$1"
    fi
    echo "$tree"
}

# debian_folder TREE [SIGNING_KEY]: packaging/deb's debian/ in TREE, with
# what is written for each version: the changelog, from CHANGELOG.md; the
# copyright of the sources; the watch file, at the address that publishes
# releases; and the keys that uscan checks the archive with.
debian_folder() {
    local tree="$1" version revision site
    version=$(cmake -D FILE="$tree/CMakeLists.txt" -P "$tree/cmake/project-version.cmake")
    revision=$(sed -n '/^[^#]/{p;q}' "$tree/packaging/deb/revision")
    rm -rf "$tree/debian"
    cp -r "$tree/packaging/deb/debian" "$tree/debian"
    cmake -D CHANGELOG="$tree/CHANGELOG.md" -D PACKAGE=bitfacts -D VERSION="$version" -D REVISION="$revision" \
        -D "MAINTAINER=$(sed -n 's/^Maintainer: //p' "$tree/debian/control")" -D OUTPUT="$tree/debian/changelog" \
        -P "$tree/packaging/deb/debian-changelog.cmake"
    /usr/bin/python3 "$tree/packaging/licensing.py" copyright "$tree/LICENSE" "$tree/debian/copyright"
    site=$(sed -n 's/^site=//p' "$tree/identity.conf")
    [ -n "$site" ] || { echo "identity.conf names no site= that publishes the release." >&2; return 1; }
    {
        echo "version=4"
        # shellcheck disable=SC1003 # the backslash goes on the next line
        [ -z "${2:-}" ] || echo 'opts="pgpsigurlmangle=s/$/.asc/" \'
        echo "  $site/ bitfacts-(\\d+\\.\\d+\\.\\d+)\\.tar\\.gz"
    } >"$tree/debian/watch"
    if [ -n "${2:-}" ]; then
        mkdir -p "$tree/debian/upstream"
        cp "$2" "$tree/debian/upstream/signing-key.asc"
    fi
}

# build TREE: the .debs, and first the source package if TREE has its
# upstream tarball beside it, with a .changes of them all. The .buildinfo,
# as Debian's builders write it, records the binary build alone: it stays
# the same when the .dsc is signed.
build() {
    local tree="$1" log="$1/../dpkg-buildpackage.log" source='' changes
    ! ls "$tree"/../*.orig.tar.gz >/dev/null 2>&1 || source=yes
    changes=bitfacts_$(cd "$tree" && dpkg-parsechangelog -SVersion)_amd64.changes
    {
        { [ -z "$source" ] || (cd "$tree/.." && dpkg-source -b "${tree##*/}"); } &&
            (cd "$tree" && dpkg-buildpackage -b -us -uc) && {
            [ -z "$source" ] || (cd "$tree" && dpkg-genchanges --build=full -O"../$changes")
        }
    } >"$log" 2>&1 || {
        tail -n 40 "$log" >&2
        echo "The Debian build failed in $tree: its log is $log." >&2
        return 1
    }
}

# records TREE OUT: beside the .deb, its SHA-256 file and its SBOM, from
# the build's record of what the programs carry, dated as dpkg dated the
# package: by SOURCE_DATE_EPOCH, or else by the changelog; and a copy of the
# three in OUT.
records() {
    local tree="$1" work deb root epoch version
    work=$(dirname "$tree")
    version=$(cd "$tree" && dpkg-parsechangelog -SVersion)
    epoch=${SOURCE_DATE_EPOCH:-$(cd "$tree" && dpkg-parsechangelog -STimestamp)}
    deb=$work/bitfacts_${version}_amd64.deb
    root=$work/sbom-root
    rm -rf "$root"
    dpkg-deb -x "$deb" "$root"
    /usr/bin/python3 "$tree/packaging/licensing.py" sbom "$tree/debian/build/notices/components.json" "$deb" \
        "$root" ./ bitfacts "$version" "$epoch" "$deb.spdx.json"
    rm -rf "$root"
    (cd "$work" && sha256sum "${deb##*/}" >"${deb##*/}.sha256" &&
        sha256sum "${deb##*/}.spdx.json" >"${deb##*/}.spdx.json.sha256")
    mkdir -p "$2"
    cp "$deb" "$deb.sha256" "$deb.spdx.json" "$deb.spdx.json.sha256" "$2/"
}

# absolute PATH: PATH, from the folder the script was started in.
absolute() {
    case $1 in
    /* | '') echo "$1" ;;
    *) echo "$PWD/$1" ;;
    esac
}

[ $# -ge 3 ] && [ $# -le 4 ] || { echo "usage: debian-package.sh SOURCE WORK OUT [SIGNING_KEY]" >&2; exit 2; }
source=$(absolute "$1") work=$(absolute "$2") out=$(absolute "$3") key=$(absolute "${4:-}")
rm -rf "$work"
mkdir -p "$work"
tree=$(unpack "$source" "$work")
debian_folder "$tree" "$key"
build "$tree"
records "$tree" "$out"

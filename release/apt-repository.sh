#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Writes the indexes of the apt repository in DIR, whose pool/ holds the
# .debs and the source package, laid out as Debian's archive is: one suite,
# stable, for Debian 12 and 13 alike, with Packages and Packages.xz for
# amd64 and Sources and Sources.xz, each also under by-hash/, and
# dists/stable/Release, which lists SHA-256 sums only and is
# dated EPOCH. The release command signs the Release file.
#
#   apt-repository.sh DIR EPOCH
set -eu
dir=$1 epoch=$2
suite=stable
binary=dists/$suite/main/binary-amd64
sources=dists/$suite/main/source

sha256_only() {
    apt-ftparchive -o APT::FTPArchive::MD5=false -o APT::FTPArchive::SHA1=false \
        -o APT::FTPArchive::SHA512=false "$@"
}

cd "$dir"
rm -rf dists
mkdir -p "$binary" "$sources"
sha256_only packages pool >"$binary/Packages"
xz -9 --keep "$binary/Packages"
# apt-ftparchive asks for each source package's section and priority: as
# its .dsc's Package-List gives those of its binaries.
overrides=$(mktemp -d)
trap 'rm -rf "$overrides"' EXIT
find pool -name '*.dsc' -exec sed -n 's/^ \([^ ]*\) deb \([^ ]*\) \([^ ]*\) .*/\1 \3 \2/p' {} + |
    sort -u >"$overrides/binary"
awk '{ print $1, $3 }' "$overrides/binary" >"$overrides/source"
sha256_only -s "$overrides/source" sources pool "$overrides/binary" >"$sources/Sources"
xz -9 --keep "$sources/Sources"
sha256_only -o APT::FTPArchive::DoByHash=true \
    -o APT::FTPArchive::Release::Origin=bitfacts \
    -o APT::FTPArchive::Release::Label=bitfacts \
    -o APT::FTPArchive::Release::Suite=$suite \
    -o APT::FTPArchive::Release::Codename=$suite \
    -o APT::FTPArchive::Release::Architectures=amd64 \
    -o APT::FTPArchive::Release::Components=main \
    -o APT::FTPArchive::Release::Acquire-By-Hash=yes \
    -o "APT::FTPArchive::Release::Description=bitfacts, for Debian 12 and 13" \
    -o "APT::FTPArchive::Release::Date=$(date -u -R -d "@$epoch")" \
    release "dists/$suite" >"dists/Release.$suite"
mv "dists/Release.$suite" "dists/$suite/Release"

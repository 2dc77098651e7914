#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Writes the indexes of the apt repository in DIR, whose pool/ holds the
# .debs, laid out as Debian's archive is: one suite, stable, for Debian 12
# and 13 alike, with Packages and Packages.xz for amd64, each also under
# by-hash/, and dists/stable/Release, which lists SHA-256 sums only and is
# dated EPOCH. The release command signs the Release file.
#
#   apt-repository.sh DIR EPOCH
set -eu
dir=$1 epoch=$2
suite=stable
binary=dists/$suite/main/binary-amd64

sha256_only() {
    apt-ftparchive -o APT::FTPArchive::MD5=false -o APT::FTPArchive::SHA1=false \
        -o APT::FTPArchive::SHA512=false "$@"
}

cd "$dir"
rm -rf dists
mkdir -p "$binary"
sha256_only packages pool >"$binary/Packages"
xz -9 --keep "$binary/Packages"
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

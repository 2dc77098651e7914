#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The record of the build root ROOT, once it has made every package of the
# release of VERSION (DEBIAN_VERSION) in DIST, in Debian's .buildinfo
# format, unsigned, on standard output: the packages' sums, and the version
# of each package that the root holds, the Windows tools among them, which
# a rebuild pins; the sources were built at BUILD_PATH, with each
# NAME=value of the environment given.
#
# usage: root-record.sh ROOT DIST VERSION DEBIAN_VERSION BUILD_PATH [NAME=VALUE]...
set -eu
[ $# -ge 5 ] || { echo "usage: root-record.sh ROOT DIST VERSION DEBIAN_VERSION BUILD_PATH [NAME=VALUE]..." >&2; exit 2; }
# The release's names and list; its own arguments over facts.sh's.
. "$(dirname "$0")/facts.sh"
root=$1 dist=$2 version=$3 debian_version=$4 build_path=$5
shift 5
echo "Format: 1.0"
echo "Source: bitfacts"
echo "Binary: bitfacts bitfacts-apt-source bitfacts-archive-keyring bitfacts-dbgsym"
echo "Architecture: amd64 all source"
echo "Version: $version"
echo "Checksums-Sha256:"
published_names "$version" "$debian_version" package | while read -r file; do
    echo " $(sha256sum "$dist/$file" | cut -d' ' -f1) $(stat -c %s "$dist/$file") $file"
done
echo "Build-Origin: Debian"
echo "Build-Architecture: amd64"
echo "Build-Date: $(LC_ALL=C date -u -R)"
echo "Build-Path: $build_path"
echo "Installed-Build-Depends:"
# As the root's own dpkg sees it, in an empty environment.
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    dpkg-query -W -f '${db:Status-Abbrev} ${binary:Package} (= ${Version})\n' |
    sed -n 's/^ii  / /p' | LC_ALL=C sort | sed '$!s/$/,/'
echo "Environment:"
for assignment in "$@"; do
    echo " ${assignment%%=*}=\"${assignment#*=}\""
done

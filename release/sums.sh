#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# Writes DIST/SHA256SUMS, the sums of every file below DIST, the release of
# VERSION (DEBIAN_VERSION), but itself and its signature, the repository
# and the manifests among them, once DIST holds each file that
# release/published lists for users to fetch. The release signs it.
#
# usage: sums.sh DIST VERSION DEBIAN_VERSION
set -eu
[ $# -eq 3 ] || { echo "usage: sums.sh DIST VERSION DEBIAN_VERSION" >&2; exit 2; }
. "$(dirname "$0")/facts.sh"
dist=$1
for name in $(published_names "$2" "$3"); do
    [ -e "$dist/$name" ] || { echo "The release made no $name, which it publishes." >&2; exit 1; }
done
cd "$dist"
# Listed before SHA256SUMS is written.
files=$(find . -type f ! -path ./SHA256SUMS ! -path ./SHA256SUMS.sig | sed 's|^\./||' | LC_ALL=C sort)
printf '%s\n' "$files" | xargs sha256sum >SHA256SUMS

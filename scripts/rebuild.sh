#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# Rebuilds a release from its sources, and compares. BUILDINFO is the record
# of its root, bitfacts-VERSION.buildinfo, with what the release published
# beside it; this is a clone of its commit. The release command makes it
# again (release.sh --rebuild-of), in a root of the very packages that the
# record names, attaching the published signatures in place of keys, and
# proves it on the clients; then the records, and so every package, and the
# repository must be those published, but for dates and signatures.
# release/REFERENCE.md says more.
#
# usage: scripts/rebuild.sh [--no-tests] BUILDINFO
set -eu

usage() {
    echo "usage: scripts/rebuild.sh [--no-tests] BUILDINFO" >&2
    exit 2
}

no_tests=''
[ "${1:-}" != --no-tests ] || { no_tests=--no-tests && shift; }
[ $# -eq 1 ] || usage
case $1 in -*) usage ;; esac
case ${1##*/} in
bitfacts-[0-9]*.buildinfo) ;;
*)
    echo "$1 is not the record of a release's root: give its bitfacts-VERSION.buildinfo." >&2
    exit 2
    ;;
esac
[ -r "$1" ] || { echo "$1 cannot be read." >&2; exit 2; }
released=$(cd "$(dirname "$1")" && pwd)
record=${1##*/}
cd "$(dirname "$0")/.."
. scripts/on-exit.sh
. scripts/git-checkout.sh
. release/facts.sh
git_answers || exit 1
release_facts HEAD || exit 1
[ "$record" = "$root_buildinfo" ] || {
    echo "This commit makes $root_buildinfo, not $record: rebuild in a clone of the release's commit." >&2
    exit 2
}
# The address that the released source package names.
url=$(dpkg-deb --fsys-tarfile "$released/$source_deb" 2>/dev/null |
    tar -xO ./etc/apt/sources.list.d/bitfacts.sources 2>/dev/null | sed -n 's/^URIs: //p')
[ -n "$url" ] || { echo "$released holds no $source_deb that names the release's address." >&2; exit 2; }

# What the rebuild takes of the release, which release/published marks so,
# with the repository and the sums, in a folder of its own.
mkdir -p build
published=$(mktemp -d "$PWD/build/published.XXXXXX")
on_exit "rm -rf '$published'"
for name in $(published_names "$version" "$debian_version" rebuild) apt SHA256SUMS; do
    [ ! -e "$released/$name" ] || cp -r "$released/$name" "$published/"
done

sh scripts/release.sh ${no_tests:+--no-tests} --url "$url" --rebuild-of "$published"

# The date is the rebuild's own, and so is the signature, made with a
# throwaway key, whose keyring build/dist holds: the signed texts are
# compared. The root's record sums every package, and the .deb's its own
# build.
for name in "$root_buildinfo" "$buildinfo"; do
    gpgv --keyring "$published/bitfacts-archive-keyring.gpg" --output - "$published/$name" 2>/dev/null |
        grep -v '^Build-Date: ' >"$published/released.record"
    gpgv --keyring build/dist/bitfacts-archive-keyring.gpg --output - "build/dist/$name" 2>/dev/null |
        grep -v '^Build-Date: ' | diff -u "$published/released.record" - >&2 ||
        { echo "This rebuild's $name differs from the release's." >&2; exit 1; }
done
diff -r --exclude=InRelease --exclude=Release.gpg "$published/apt" build/dist/apt >&2 ||
    { echo "This rebuild's repository differs from that of $1." >&2; exit 1; }
echo "The rebuild gives the release's $root_buildinfo and $buildinfo to the bit but for their dates and signatures, so every package and the source archive and package, and its repository but for the signatures."

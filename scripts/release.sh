#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Makes a release of the last commit and proves it where users install it.
#
# In a fresh minimal Debian 12 root, with the packages that scripts/setup.sh
# lists, it runs the release and windows workflows (build, the whole test
# suite, the packages) in a clean clone of HEAD, and collects in build/dist/
# the .tar.gz, the .deb and the .zip, each with its checksum file and its
# SBOM, one SHA256SUMS for all of them, and a .buildinfo that records how they
# were built, for anyone to rebuild them and compare. Then, in fresh minimal
# Debian 12 and 13 roots, it installs the .deb with apt, runs both programs
# from /usr/bin and from the unpacked .tar.gz, and runs that release's
# lintian on the .deb. It refuses to run with uncommitted changes.
#
#   scripts/release.sh [BUILDINFO]
#
# Given the .buildinfo of an earlier release, it builds in a root with the
# very package versions that it names, and fails unless the new .buildinfo,
# and so every package it sums, is the same to the bit.
set -eu
# Read first: it may be in build/dist, which is emptied, and named from
# another folder.
[ $# -eq 0 ] || earlier=$(cat "$1")
cd "$(dirname "$0")/.."
. scripts/setup.sh
. scripts/debian-root.sh
log=build/release.log
dist=build/dist
# Where the release is built, in the build root: what the .buildinfo names.
build_path=/build/bitfacts

if [ "$(id -u)" -ne 0 ]; then
    echo "release.sh makes and enters root file systems: run it as root." >&2
    exit 1
fi
if [ -n "$(git status --porcelain)" ]; then
    echo "There are uncommitted changes: a release is made of a commit alone." >&2
    exit 1
fi
install_missing build bare || exit 1
if [ $# -gt 0 ]; then
    include=$(printf '%s\n' "$earlier" |
        sed -n '/^Installed-Build-Depends:/,/^[^ ]/s/^ \([^ ]*\) (= \(.*\)),\{0,1\}$/\1=\2/p' | paste -sd,)
    [ -n "$include" ] || { echo "$1 names no Installed-Build-Depends." >&2; exit 1; }
else
    include=$(packages_of build test windows | tr ' ' ',')
fi
rm -rf "$dist"
mkdir -p "$dist"

echo "Building the release of $(git rev-parse --short HEAD) on Debian 12"
make_root bookworm --architectures=amd64,i386 --include="$include"
mkdir -p "$root${build_path%/*}"
git clone --quiet "$PWD" "$root$build_path"
environment="LANG=C.UTF-8 CI=true"
step "Running the release and windows workflows there" \
    in_root root "$build_path" "$environment cmake --workflow --preset release &&
        $environment cmake --workflow --preset windows"
for build in release windows; do
    for package in "$root$build_path/build/$build/"bitfacts[-_]*.deb \
        "$root$build_path/build/$build/"bitfacts-*.tar.gz "$root$build_path/build/$build/"bitfacts-*.zip; do
        [ -e "$package" ] || continue
        cp "$package" "$package.sha256" "$package.spdx.json" "$package.spdx.json.sha256" "$dist/"
    done
done

# The .buildinfo, in the fields and form that dpkg-genbuildinfo writes.
deb=$(cd "$dist" && ls bitfacts_*.deb)
version=$(dpkg-deb -f "$dist/$deb" Version)
epoch=$(git log -1 --format=%ct)
buildinfo=$dist/bitfacts_${version}_amd64.buildinfo
{
    echo "Format: 1.0"
    echo "Source: bitfacts"
    echo "Binary: bitfacts"
    echo "Architecture: amd64"
    echo "Version: $version"
    echo "Checksums-Sha256:"
    (cd "$dist" && for file in $(ls | grep -E '\.(deb|tar\.gz|zip)$'); do
        echo " $(sha256sum "$file" | cut -d' ' -f1) $(stat -c %s "$file") $file"
    done)
    echo "Build-Origin: Debian"
    echo "Build-Architecture: amd64"
    echo "Build-Date: $(date -u -R -d "@$epoch")"
    echo "Build-Path: $build_path"
    echo "Installed-Build-Depends:"
    chroot "$root" dpkg-query -W -f '${Package}:${Architecture} (= ${Version})\n' |
        sed -E 's/:(amd64|all) / /; s/^/ /' | LC_ALL=C sort | sed '$!s/$/,/'
    echo "Environment:"
    for assignment in $environment HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin; do
        echo " ${assignment%%=*}=\"${assignment#*=}\""
    done
} >"$buildinfo"
(cd "$dist" && ls | grep -vx SHA256SUMS | xargs sha256sum >SHA256SUMS)
remove_root
if [ $# -gt 0 ]; then
    printf '%s\n' "$earlier" | diff -u - "$buildinfo" >&2 ||
        { echo "This rebuild differs from $1." >&2; exit 1; }
    echo "The rebuild gives the .buildinfo of $1 to the bit, and so its packages."
fi

# try_release RELEASE: installs and runs the release on a fresh RELEASE root.
try_release() {
    make_root "$1" --include=lintian
    mkdir "$root/tmp/dist"
    cp "$dist"/* "$root/tmp/dist/"
    step "Installing the .deb with apt" \
        in_root root /tmp/dist "apt-get install -y --no-install-recommends ./$deb"
    in_root root /tmp "mkdir tgz && tar -xzf dist/bitfacts-*.tar.gz -C tgz --strip-components=1"
    for program in /usr/bin/ones_tally /usr/bin/impar /tmp/tgz/bin/ones_tally /tmp/tgz/bin/impar; do
        case $program in
        */ones_tally) expected='3\n3' ;;
        *) expected=Impar ;;
        esac
        in_root root /tmp "$program >/tmp/out 2>/tmp/err" ||
            { echo "$program failed on $1." >&2; return 1; }
        printf "$expected" | cmp -s - "$root/tmp/out" && [ ! -s "$root/tmp/err" ] ||
            { echo "$program wrote what it should not on $1:" >&2; cat "$root/tmp/out" "$root/tmp/err" >&2; return 1; }
    done
    # The tags go to standard output; standard error has lintian's word on
    # running as root.
    tags=$(in_root root /tmp/dist "lintian -I --no-override $deb 2>/dev/null")
    [ -z "$tags" ] || { echo "lintian on $1 says of $deb:" >&2; echo "$tags" >&2; return 1; }
    echo "On $1, the .deb installs and lintian finds nothing to say, and both programs work, installed and from the .tar.gz."
    remove_root
}
try_release bookworm
try_release trixie

(cd "$dist" && sha256sum --quiet -c SHA256SUMS)
echo "The release is in $dist:"
ls "$dist" | sed 's/^/    /'

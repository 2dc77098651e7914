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
# impar.exe is signed with Authenticode, with the certificate that
# BITFACTS_SIGNING_CERT and BITFACTS_SIGNING_KEY (PEM), or
# BITFACTS_SIGNING_PKCS12 and BITFACTS_SIGNING_PASSWORD_FILE, name; with none
# named, with a throwaway one made for the run. BITFACTS_SIGNING_CA may name
# the certificates that the tests check the signature against, when they
# are not the system's. Its signature is published beside the .zip.
#
# Given the .buildinfo of an earlier release, it builds in a root with the
# very package versions that it names, attaches that release's published
# signature to the rebuilt impar.exe, and fails unless the new .buildinfo,
# and so every package it sums, is the same to the bit.
set -eu
# Read first: they may be in build/dist, which is emptied, and named from
# another folder.
published=
if [ $# -gt 0 ]; then
    earlier=$(cat "$1")
    published=$(cd "$(dirname "$0")/.." && pwd)/build/published
    rm -rf "$published.new"
    mkdir -p "$published.new"
    cp "$(dirname "$1")"/*-impar.exe.p7s "$published.new/" 2>/dev/null || published=
    cp "$(dirname "$1")"/throwaway-code-signing-ca.pem "$published.new/" 2>/dev/null || true
fi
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
# The commit, once: a commit made while the release is built is not in it.
commit=$(git rev-parse HEAD)
install_missing build bare || exit 1
if [ $# -gt 0 ]; then
    include=$(printf '%s\n' "$earlier" |
        sed -n '/^Installed-Build-Depends:/,/^[^ ]/s/^ \([^ ]*\) (= \(.*\)),\{0,1\}$/\1=\2/p' | paste -sd,)
    [ -n "$include" ] || { echo "$1 names no Installed-Build-Depends." >&2; exit 1; }
else
    include=$(packages_of build test windows | tr ' ' ',')
fi
rm -rf "$dist" build/published
mkdir -p "$dist"
[ ! -d build/published.new ] || mv build/published.new build/published

# signing: names in the root what impar.exe is signed with, mounted there
# read-only so that the key is never copied, or the published signature to
# attach; and prints the environment that names it. That stays out of the
# .buildinfo: it changes no bit but the signature's.
signing() {
    mkdir -p "$root/run/signing"
    names="CERT KEY PKCS12 PASSWORD_FILE CA"
    if [ -n "$published" ]; then
        cp "$published"/* "$root/run/signing/"
        echo "BITFACTS_SIGNING_PUBLISHED=$(cd "$root" && ls run/signing/*-impar.exe.p7s | sed 's|^|/|')"
        names=CA
        if [ -e "$published/throwaway-code-signing-ca.pem" ]; then
            echo "BITFACTS_SIGNING_CA=/run/signing/throwaway-code-signing-ca.pem"
            names=
        fi
    fi
    for name in $names; do
        file=$(printenv "BITFACTS_SIGNING_$name") || continue
        [ -r "$file" ] || { echo "BITFACTS_SIGNING_$name names $file, which cannot be read." >&2; return 1; }
        touch "$root/run/signing/$name"
        mount --bind -o ro "$file" "$root/run/signing/$name"
        echo "BITFACTS_SIGNING_$name=/run/signing/$name"
    done
}

echo "Building the release of $(git rev-parse --short "$commit") on Debian 12"
make_root bookworm --architectures=amd64,i386 --include="$include"
mkdir -p "$root${build_path%/*}"
git clone --quiet --no-checkout "$PWD" "$root$build_path"
git -C "$root$build_path" checkout --quiet "$commit"
environment="LANG=C.UTF-8 CI=true"
signing >"$root/run/signing.env" || exit 1
signed_with=$(tr '\n' ' ' <"$root/run/signing.env")
case "$signed_with" in
BITFACTS_SIGNING_CERT=*BITFACTS_SIGNING_KEY=* | BITFACTS_SIGNING_PKCS12=* | BITFACTS_SIGNING_PUBLISHED=*) ;;
*)
    signed_with=
    echo "No code-signing certificate is named (BITFACTS_SIGNING_CERT and _KEY, or _PKCS12): impar.exe is signed with a throwaway one, made for this run."
    ;;
esac
step "Running the release and windows workflows there" \
    in_root root "$build_path" "$environment cmake --workflow --preset release &&
        $environment $signed_with cmake --workflow --preset windows"
windows=$root$build_path/build/windows
for build in release windows; do
    for package in "$root$build_path/build/$build/"bitfacts[-_]*.deb \
        "$root$build_path/build/$build/"bitfacts-*.tar.gz "$windows/"bitfacts-*.zip; do
        [ -e "$package" ] || continue
        cp "$package" "$package.sha256" "$package.spdx.json" "$package.spdx.json.sha256" "$dist/"
    done
done
cp "$windows/"bitfacts-*-impar.exe.p7s "$dist/"
# The CA of a throwaway certificate, for checking the signature, and a
# rebuild's attaching it; its key is gone with the build.
if [ -z "$signed_with" ]; then
    cp "$windows/throwaway-certificate/ca.pem" "$dist/throwaway-code-signing-ca.pem"
elif [ -n "$published" ] && [ -e "$published/throwaway-code-signing-ca.pem" ]; then
    cp "$published/throwaway-code-signing-ca.pem" "$dist/"
fi
# No key reaches the release, the one signed with least of all.
key=$windows/throwaway-certificate/key.pem
[ -e "$key" ] || key=${BITFACTS_SIGNING_KEY:-}
sh tests/key-scan.sh openssl ${key:+--key "$key"} "$dist" >&2 ||
    { echo "build/dist holds a private key, as above." >&2; exit 1; }

# The .buildinfo, in the fields and form that dpkg-genbuildinfo writes.
deb=$(cd "$dist" && ls bitfacts_*.deb)
version=$(dpkg-deb -f "$dist/$deb" Version)
epoch=$(git log -1 --format=%ct "$commit")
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

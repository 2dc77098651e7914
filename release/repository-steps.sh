# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # the build root, its build path and the epoch

# Sourced by release.sh, after debian-root.sh and release-key.sh: makes an
# apt repository, and the packages that add it, in the build root ($root),
# with the sources unpacked at $build_path, dated $epoch; the release's own
# and the proof's.

# repository OUT KEYS PREVIOUS TRUSTED DEB...: makes in OUT the apt
# repository of the DEBs and of the .debs of the repository PREVIOUS (none if
# empty), checked against the keyring TRUSTED, signed with each of KEYS. It
# is indexed in the build root, whose tools the .buildinfo names, and signed
# here.
repository() {
    local out="$1" keys="$2" from="$3" trusted="$4" work="$root/build/repository" debs file
    shift 4
    rm -rf "$work"
    mkdir -p "$work/pool/main/b/bitfacts"
    if [ -n "$from" ]; then
        debs=$(check_previous "$from" "$trusted") || return 1
        for file in $debs; do
            cp "$from/$file" "$work/$file"
        done
    fi
    # A version is published once: apt takes no other bits under its name.
    for file in "$@"; do
        [ ! -e "$work/pool/main/b/bitfacts/${file##*/}" ] || cmp -s "$file" "$work/pool/main/b/bitfacts/${file##*/}" || {
            echo "The previous repository holds another ${file##*/}: raise the version in CMakeLists.txt and CHANGELOG.md." >&2
            return 1
        }
    done
    cp "$@" "$work/pool/main/b/bitfacts/"
    in_root root /build "sh $build_path/release/apt-repository.sh /build/repository $epoch"
    sign_repository "$keys" "$work"
    rm -rf "$out"
    cp -r "$work" "$out"
}

# sign_repository KEYS DIR: signs the Release of the repository in DIR with
# each of KEYS, into InRelease and Release.gpg.
sign_repository() {
    sign "$1" clear "$2/dists/stable/Release" "$2/dists/stable/InRelease"
    sign "$1" armored "$2/dists/stable/Release" "$2/dists/stable/Release.gpg"
}

# apt_source_packages OUT KEYRING SOURCES DEB [RETIRED]: makes in OUT, in the
# build root, the keyring package of the keys in KEYRING, and of the retired
# keys in RETIRED if it holds any, and the apt-source package of the deb822
# source in SOURCES, versioned as the bitfacts package DEB.
apt_source_packages() {
    local out="$1" work="$root/build/apt-source-input"
    rm -rf "$work"
    mkdir -p "$work"
    cp "$2" "$work/keyring.gpg"
    cp "$3" "$work/bitfacts.sources"
    cp "$4" "$work/"
    : >"$work/retired.gpg"
    [ -z "${5:-}" ] || cp "$5" "$work/retired.gpg"
    in_root root /build "sh $build_path/release/apt-source/apt-source-packages.sh /build/apt-source \
        /build/apt-source-input/keyring.gpg /build/apt-source-input/bitfacts.sources \
        /build/apt-source-input/${4##*/} $epoch /build/apt-source-input/retired.gpg"
    mkdir -p "$out"
    cp "$root/build/apt-source/"* "$out/"
}

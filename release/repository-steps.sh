# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # the epoch and the build path, release facts

# Sourced by build.sh and prove.sh, after debian-root.sh and release-key.sh:
# makes an apt repository, and the packages that add it, dated as the
# release ($epoch), and the deb822 stanza of its source (sources URL). The
# release's own are made in its build root, whose tools its record names;
# the proof's, with ROOT empty, here, once that root is gone.

# repository ROOT OUT KEYS PREVIOUS TRUSTED DEB...: makes in OUT the apt
# repository of the DEBs (and source packages' files) and of the packages of
# the repository PREVIOUS (none if empty), binary and source, so that it
# serves the source of each version that it offers, checked against the
# keyring TRUSTED, signed with each of KEYS,
# indexed in the build root ROOT (with the sources at $build_path), or here.
repository() {
    local root="$1" out="$2" keys="$3" from="$4" trusted="$5" work files file
    shift 5
    work=$out.work
    [ -z "$root" ] || work=$root/build/repository
    rm -rf "$work"
    mkdir -p "$work/pool/main/b/bitfacts"
    if [ -n "$from" ]; then
        files=$(check_previous "$from" "$trusted") || return 1
        for file in $files; do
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
    if [ -n "$root" ]; then
        in_root root /build "sh $build_path/release/apt-repository.sh /build/repository $epoch"
    else
        sh release/apt-repository.sh "$work" "$epoch"
    fi
    sign_repository "$keys" "$work"
    rm -rf "$out"
    cp -r "$work" "$out"
    rm -rf "$work"
}

# sign_repository KEYS DIR: signs the Release of the repository in DIR with
# each of KEYS, into InRelease and Release.gpg.
sign_repository() {
    sign "$1" clear "$2/dists/stable/Release" "$2/dists/stable/InRelease"
    sign "$1" armored "$2/dists/stable/Release" "$2/dists/stable/Release.gpg"
}

# apt_source_packages ROOT OUT KEYRING SOURCES DEB [RETIRED]: makes in OUT,
# in the build root ROOT or with ROOT empty here, the keyring package of the
# keys in KEYRING, and of the retired keys in RETIRED if it holds any, and
# the apt-source package of the deb822 source in SOURCES, versioned as the
# bitfacts package DEB.
apt_source_packages() {
    local root="$1" out="$2" work
    shift 2
    # It makes its own folder, which OUT, holding DEB, may be.
    if [ -z "$root" ]; then
        sh release/apt-source/apt-source-packages.sh "$out.apt-source" "$1" "$2" "$3" "$epoch" "${4:-}" &&
            mkdir -p "$out" && cp "$out.apt-source/"* "$out/" && rm -rf "$out.apt-source"
        return
    fi
    work=$root/build/apt-source-input
    rm -rf "$work"
    mkdir -p "$work"
    cp "$1" "$work/keyring.gpg"
    cp "$2" "$work/bitfacts.sources"
    cp "$3" "$work/"
    : >"$work/retired.gpg"
    [ -z "${4:-}" ] || cp "$4" "$work/retired.gpg"
    in_root root /build "sh $build_path/release/apt-source/apt-source-packages.sh /build/apt-source \
        /build/apt-source-input/keyring.gpg /build/apt-source-input/bitfacts.sources \
        /build/apt-source-input/${3##*/} $epoch /build/apt-source-input/retired.gpg"
    mkdir -p "$out"
    cp "$root/build/apt-source/"* "$out/"
}

# sources URL: the deb822 stanza that adds the repository at URL.
sources() {
    echo "Types: deb"
    echo "URIs: $1"
    echo "Suites: stable"
    echo "Components: main"
    echo "Architectures: amd64"
    echo "Signed-By: /usr/share/keyrings/bitfacts-archive-keyring.gpg"
}

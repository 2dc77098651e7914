#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # its settings, which take_settings sets

# The release's build, the step of it that needs a build root: in a fresh
# Debian 12 root, from the source archive of the commit, the README's two
# commands (or with no_tests the builds and packages alone), the Debian
# packages, the keyring and source packages, the apt repository, and the
# signed record of the root, all collected in DIST; then the check that no
# key or secret reached DIST, the logs or the root. The root goes when it
# ends, whatever happened. release.sh runs it once the keys are open.
#
# usage: build.sh NAME=VALUE...
#
#   dist           the folder to collect the release in
#   commit         the commit to release
#   packages       what the root holds from the start, comma-separated
#   no_tests       non-empty for a rehearsal, which runs no tests
#   published      a rebuild's folder of what the release published, whose
#                  signatures it attaches in place of keys (empty: none)
#   timestamp_url  the timestamp servers (--timestamp-url), or empty
#   no_timestamp   non-empty for --no-timestamp
#   key_home       the gpg home that the release keys are open in
#                  (release-key.sh), with keyring.gpg and keyring.asc
#   own_home       the releaser's own gpg home that holds them, or empty
#   own_passphrase the file of their passphrase there, or empty
#   release_keys   the fingerprints of the keys that sign, blank-separated
#   url            the repository's address, which the source package names
#   previous       the previous release's repository, or empty
#   trusted        the keyring that its users trust
#   unsigned       where to leave impar.exe as it was built, unsigned, for
#                  the proof
#
# What signs impar.exe and the installer it reads from the BITFACTS_SIGNING_*
# environment, as RELEASING.md gives it, and the release keys' passphrase
# files from BITFACTS_RELEASE_*_PASSPHRASE_FILE, as release.sh exports them.
set -eu

settings="dist commit packages no_tests published timestamp_url no_timestamp key_home own_home own_passphrase release_keys url previous trusted unsigned"

usage() {
    echo "usage: build.sh NAME=VALUE..., with NAME one of: $settings" >&2
    exit 2
}

cd "$(dirname "$0")/.."
. scripts/setup.sh
. scripts/on-exit.sh
. scripts/debian-root.sh
. scripts/readme-commands.sh
. release/facts.sh
. release/release-key.sh
. release/repository-steps.sh
. release/token.sh
take_settings "$settings" "$@" || usage
[ -n "$dist" ] && [ -n "$commit" ] && [ -n "$key_home" ] && [ -n "$release_keys" ] && [ -n "$url" ] &&
    [ -n "$trusted" ] && [ -n "$unsigned" ] || usage
log=build/release.log
out=build/release-root
release_facts "$commit" || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bitfacts-build.XXXXXX")
on_exit "rm -rf '$scratch'"

# signing: names in the root what impar.exe is signed with, mounted there
# read-only so that the key is never copied, or served from its token, or
# the published signature to attach; and prints the environment that names
# it. That stays out of the .buildinfo: it changes no bit but the signature's.
#
# A setting's way to the signature, the PIN file's for one:
#   BITFACTS_SIGNING_PIN_FILE, in the releaser's environment
#   -> mounted read-only at /run/signing/PIN_FILE in the root, here
#   -> BITFACTS_SIGNING_PIN_FILE=/run/signing/PIN_FILE, a line of
#      run/signing.env, which build_release reads
#   -> assignments before the README's commands in the root, as
#      build_release runs them (try_run_command, try_test_command)
#   -> CODE_SIGNING_PIN_FILE in the windows build's CMake cache, and the
#      signing settings file that code-signing.cmake writes from it
#   -> sign-program.cmake, which pipes its first line to osslsigncode.
# The timestamp servers take the same way from timestamp_settings.
signing() {
    local names="CERT KEY PKCS12 PASSWORD_FILE PIN_FILE CA" name file
    mkdir -p "$root/run/signing"
    if [ -n "$published" ] && ls "$published"/*-impar.exe.p7s >/dev/null 2>&1; then
        # The installer's is found beside impar.exe's.
        cp "$published"/*.p7s "$root/run/signing/"
        echo "BITFACTS_SIGNING_PUBLISHED=$(cd "$root" && ls run/signing/*-impar.exe.p7s | sed 's|^|/|')"
        names=CA
        if [ -e "$published/throwaway-code-signing-ca.pem" ]; then
            cp "$published/throwaway-code-signing-ca.pem" "$root/run/signing/"
            echo "BITFACTS_SIGNING_CA=/run/signing/throwaway-code-signing-ca.pem"
            names=''
        fi
    fi
    for name in $names; do
        file=$(printenv "BITFACTS_SIGNING_$name") || continue
        touch "$root/run/signing/$name"
        mount --bind -o ro "$file" "$root/run/signing/$name"
        echo "BITFACTS_SIGNING_$name=/run/signing/$name"
    done
    [ -z "$published" ] && [ -n "${BITFACTS_SIGNING_PKCS11_KEY:-}" ] || return 0
    serve_token "$root/run/signing/p11-kit" || return 1
    echo "BITFACTS_SIGNING_PKCS11_MODULE=/usr/lib/x86_64-linux-gnu/pkcs11/p11-kit-client.so"
    echo "BITFACTS_SIGNING_PKCS11_KEY='$BITFACTS_SIGNING_PKCS11_KEY'"
    echo "P11_KIT_SERVER_ADDRESS=unix:path=/run/signing/p11-kit/socket"
}

# timestamp_settings: prints the environment that names the timestamp
# servers in the root, and the CA that their timestamps are checked
# against, mounted there; none for a rebuild, whose published signatures
# carry theirs.
timestamp_settings() {
    [ -z "$published" ] || return 0
    [ -z "$timestamp_url" ] || echo "BITFACTS_TIMESTAMP_URL='$timestamp_url'"
    if [ -n "${BITFACTS_TIMESTAMP_CA:-}" ]; then
        [ -r "$BITFACTS_TIMESTAMP_CA" ] ||
            { echo "BITFACTS_TIMESTAMP_CA names $BITFACTS_TIMESTAMP_CA, which cannot be read." >&2; return 1; }
        touch "$root/run/signing/TIMESTAMP_CA"
        mount --bind -o ro "$BITFACTS_TIMESTAMP_CA" "$root/run/signing/TIMESTAMP_CA"
        echo "BITFACTS_TIMESTAMP_CA=/run/signing/TIMESTAMP_CA"
    fi
}

# timestamp_record: what the signatures carry, in a line for build/dist.
timestamp_record() {
    if [ -n "$published" ]; then
        # Those of the release, as it said of them.
        cat "$published/timestamps.txt" 2>/dev/null ||
            echo "impar.exe and the installer carry the signatures that the release published, timestamps and all."
    elif [ -n "$timestamp_url" ]; then
        echo "impar.exe and the installer carry an RFC 3161 timestamp from the first of these that answered: $timestamp_url."
    elif [ -n "$no_timestamp" ]; then
        echo "impar.exe and the installer carry no timestamp (--no-timestamp): their signatures are valid only while the certificate is."
    else
        echo "impar.exe and the installer carry an RFC 3161 timestamp from a throwaway timestamp authority made for this run, whose CA is throwaway-timestamp-ca.pem."
    fi
}

# build_release COMMIT PACKAGES: in a fresh Debian 12 root that holds
# PACKAGES (a comma-separated list), the source archive of COMMIT and, from
# it, the README's two commands, or for a rehearsal (no_tests) the release
# and windows builds and their packages, in the environment
# $build_environment.
build_release() {
    local commit="$1" signed_with stamped_with
    echo "Building the release of $(git rev-parse --short "$commit") on Debian 12"
    make_root bookworm --architectures=amd64,i386 --include="$2"
    mkdir -p "$root/build"
    git clone --quiet --no-checkout "$PWD" "$root/build/clone"
    git -C "$root/build/clone" checkout --quiet "$commit"
    # Built from the archive it publishes, as anyone can build it.
    in_root root /build "git -C clone archive --format=tar.gz --prefix=$source/ HEAD >$source.tar.gz &&
        mkdir ${build_path#/build/} && tar -xzf $source.tar.gz -C ${build_path#/build/} --strip-components=1 &&
        rm -rf clone"
    signing >"$root/run/signing.env" || exit 1
    timestamp_settings >"$root/run/timestamping.env" || exit 1
    signed_with=$(tr '\n' ' ' <"$root/run/signing.env")
    stamped_with=$(tr '\n' ' ' <"$root/run/timestamping.env")
    case "$signed_with" in
    BITFACTS_SIGNING_CERT=*BITFACTS_SIGNING_KEY=* | BITFACTS_SIGNING_PKCS12=* | BITFACTS_SIGNING_PUBLISHED=* | \
        *BITFACTS_SIGNING_PKCS11_KEY=*) ;;
    *)
        signed_with=''
        echo "No code-signing certificate is named (BITFACTS_SIGNING_CERT and _KEY, _PKCS12, or _PKCS11_MODULE and _PKCS11_KEY): impar.exe is signed with a throwaway one, made for this run."
        ;;
    esac
    if [ -n "$no_tests" ]; then
        step "Building and packaging the release and windows builds there, without their tests" \
            in_root root "$build_path" "$build_environment sh -c 'cmake --preset release &&
                cmake --build --preset release && cpack --preset release' &&
                $build_environment $signed_with $stamped_with sh -c 'cmake --preset windows &&
                cmake --build --preset windows && cpack --preset windows'"
    else
        # A rebuild's root has all it needs from the start: nobody would build.
        [ -n "$published" ] || try_as_nobody "$build_path" "$out" || exit 1
        # shellcheck disable=SC2086 # settings, a NAME=value word each
        try_run_command "$build_path" "$out" $build_environment $signed_with $stamped_with &&
            try_test_command "$build_path" "$out" $build_environment $signed_with $stamped_with || exit 1
    fi
    # What indexes the repository, in the root.
    step "Installing what indexes the repository there" \
        in_root root "$build_path" ". scripts/setup.sh && install_missing repository"
    # All is signed: the token's server goes.
    [ -z "${token_server:-}" ] || undo stop_serving_token
}

# debsign_release CHANGES: debsign signs, with each release key, the .dsc
# and the .buildinfo of CHANGES that are not signed yet, and then CHANGES,
# once it sums them as signed, as Debian's uploaders sign theirs; it adds a
# blank line at the end of each, as it signs. It signs through
# debsign-gpg.sh, as a command of the name that it takes, on PATH.
debsign_release() {
    mkdir -p "$scratch/bin"
    ln -sf "$PWD/release/debsign-gpg.sh" "$scratch/bin/bitfacts-gpg"
    PATH="$scratch/bin:$PATH" BITFACTS_DEBSIGN_HOME="${own_home:-$key_home}" \
        BITFACTS_DEBSIGN_PASSPHRASE_FILE="$own_passphrase" BITFACTS_DEBSIGN_KEYS="$release_keys" \
        debsign --no-conf --no-re-sign -p bitfacts-gpg -k "${release_keys%% *}" "$1" </dev/null \
        >"$scratch/debsign.log" 2>&1 9>&- || { cat "$scratch/debsign.log" >&2 && return 1; }
}

# debian_packages: in the build root, from the source archive and its
# signature, the source package and the .debs that dpkg-buildpackage makes
# of it, running the programs' tests, and lintian's word on them; then the
# .dsc, the .buildinfo and the .changes signed. A rebuild takes the
# release's signatures of the archive and of the .dsc, once the rebuilt .dsc
# is what it signed.
debian_packages() {
    local work="$root/build/debian"
    if [ -n "$published" ]; then
        cp "$published/$source.tar.gz.asc" "$root/build/"
        cp "$published/bitfacts-archive-keyring.asc" "$root/build/signing-key.asc"
    else
        sign "$release_keys" armored "$root/build/$source.tar.gz" "$root/build/$source.tar.gz.asc"
        cp "$key_home/keyring.asc" "$root/build/signing-key.asc"
    fi
    # A rehearsal runs none of the programs' tests there either.
    step "Building the Debian packages there, from the source archive" \
        in_root root /build "DEB_BUILD_OPTIONS='${no_tests:+nocheck }parallel=2' sh $build_path/packaging/deb/debian-package.sh \
            /build/$source.tar.gz /build/debian /build/debian-out /build/signing-key.asc"
    # The tags go to standard output; standard error has lintian's word on
    # running as root.
    step "Checking the source package and the .debs with lintian there" \
        in_root root /build/debian "tags=\$(lintian -I --no-override $changes 2>/dev/null) &&
            [ -z \"\$tags\" ] || { echo \"\$tags\"; exit 1; }"
    if [ -n "$published" ]; then
        gpgv --keyring "$published/bitfacts-archive-keyring.gpg" --output "$scratch/released.dsc" "$published/$dsc" \
            2>/dev/null && { cat "$work/$dsc" && echo; } | cmp -s - "$scratch/released.dsc" ||
            { echo "The rebuilt $dsc is not the one that the release signed." >&2; exit 1; }
        cp "$published/$dsc" "$work/$dsc"
    fi
    debsign_release "$work/$changes"
}

# collect: the packages, their records, the source archive with its
# signature, and the source package, into build/dist.
collect() {
    local work="$root/build/debian" windows="$root$build_path/build/windows" file
    for package in "$root$build_path/build/release/"bitfacts-*.tar.gz "$root/build/debian-out/$deb" \
        "$windows/"bitfacts-*.zip "$windows/"bitfacts-*.msi; do
        [ -e "$package" ] || continue
        cp "$package" "$package.sha256" "$package.spdx.json" "$package.spdx.json.sha256" "$dist/"
    done
    cp "$root/build/$source.tar.gz" "$root/build/$source.tar.gz.asc" "$dist/"
    for file in "$dbgsym_deb" "$buildinfo" "$changes" "$dsc" "bitfacts_$debian_version.debian.tar.xz" \
        "bitfacts_$version.orig.tar.gz" "bitfacts_$version.orig.tar.gz.asc"; do
        cp "$work/$file" "$dist/"
    done
    cp "$windows/"bitfacts-*-impar.exe.p7s "$windows/"bitfacts-*.msi.p7s "$dist/"
    # The CA of a throwaway certificate, for checking the signature, and a
    # rebuild's attaching it; its key is gone with the build.
    if [ -e "$windows/throwaway-certificate/ca.pem" ]; then
        cp "$windows/throwaway-certificate/ca.pem" "$dist/throwaway-code-signing-ca.pem"
    elif [ -n "$published" ] && [ -e "$published/throwaway-code-signing-ca.pem" ]; then
        cp "$published/throwaway-code-signing-ca.pem" "$dist/"
    fi
    # So with a throwaway timestamp authority, whose key is gone too.
    if [ -e "$windows/throwaway-timestamp-authority/ca.pem" ]; then
        cp "$windows/throwaway-timestamp-authority/ca.pem" "$dist/throwaway-timestamp-ca.pem"
    elif [ -n "$published" ] && [ -e "$published/throwaway-timestamp-ca.pem" ]; then
        cp "$published/throwaway-timestamp-ca.pem" "$dist/"
    fi
    timestamp_record >"$dist/timestamps.txt"
    cat "$dist/timestamps.txt"
    [ -e "$dist/$deb" ] || { echo "The release workflow made no $deb." >&2; exit 1; }
}

# no_keys ROOT: no private key reaches the release, the ones it was signed
# with least of all, nor the token's PIN or a release key's passphrase: not
# in DIST, the release's logs, or the sources, builds and home of the build
# root ROOT.
no_keys() {
    local root="$1" secret certificate_key="$1$build_path/build/windows/throwaway-certificate/key.pem"
    [ -e "$certificate_key" ] || certificate_key=${BITFACTS_SIGNING_KEY:-}
    set --
    for secret in "${BITFACTS_SIGNING_PIN_FILE:-}" "${BITFACTS_SIGNING_PASSWORD_FILE:-}" \
        "${BITFACTS_RELEASE_KEY_PASSPHRASE_FILE:-}" "${BITFACTS_RELEASE_NEXT_KEY_PASSPHRASE_FILE:-}"; do
        [ -z "$secret" ] || set -- "$@" --secret "$secret"
    done
    sh release/key-scan.sh openssl ${certificate_key:+--key "$certificate_key"} "$@" "$dist" >&2 ||
        { echo "build/dist holds a private key or a secret, as above." >&2; exit 1; }
    # Elsewhere, what might leak; the throwaway certificate and authority
    # keep their keys in the build tree, to die with it.
    sh release/key-scan.sh openssl ${certificate_key:+--key "$certificate_key"} "$@" --secrets-only \
        --skip throwaway-certificate --skip throwaway-timestamp-authority \
        build/*.log "$root$build_path" "$root/root" "$root/tmp" >&2 ||
        { echo "The release's logs or its root hold the code-signing key, a PIN or a passphrase, as above." >&2; exit 1; }
}

build_release "$commit" "$packages"
debian_packages
collect
# The keyring package carries the keys as they are now; a rebuild's, the
# released keyring as it was published.
keyring=$key_home/keyring.gpg
[ -z "$published" ] || keyring=$published/bitfacts-archive-keyring.gpg
# The source that it adds, and the keys that changes of key retired, for
# checking what they signed; a rebuild's, as the release published them.
sources "$url" >"$scratch/bitfacts.sources"
retired=$scratch/retired.gpg
if [ -n "$published" ]; then
    : >"$retired"
    [ ! -e "$published/bitfacts-archive-removed-keys.gpg" ] ||
        cp "$published/bitfacts-archive-removed-keys.gpg" "$retired"
else
    retired_keyring "$previous" "$release_keys" "$retired"
fi
apt_source_packages "$root" "$dist" "$keyring" "$scratch/bitfacts.sources" "$dist/$deb" "$retired"
repository "$root" "$dist/apt" "$release_keys" "$previous" "$trusted" "$dist/$deb" "$dist/$dbgsym_deb" "$dist/$keyring_deb" \
    "$dist/$source_deb" "$dist/$dsc" "$dist/bitfacts_$debian_version.debian.tar.xz" \
    "$dist/bitfacts_$version.orig.tar.gz" "$dist/bitfacts_$version.orig.tar.gz.asc"
# The record of the root, signed.
# shellcheck disable=SC2086 # settings, a NAME=value word each
sh release/root-record.sh "$root" "$dist" "$version" "$debian_version" "$build_path" $build_environment \
    >"$dist/$root_buildinfo.unsigned"
sign "$release_keys" clear "$dist/$root_buildinfo.unsigned" "$dist/$root_buildinfo"
rm "$dist/$root_buildinfo.unsigned"
[ ! -s "$retired" ] || cp "$retired" "$dist/bitfacts-archive-removed-keys.gpg"
no_keys "$root"
cp "$root$build_path/build/windows/signature/impar.exe.unsigned" "$unsigned"

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Makes a release of the last commit and proves it where users install it.
# RELEASING.md is the releaser's guide to it, its options and settings, and
# release/REFERENCE.md says what a release makes and how it is proven.
#
#   scripts/release.sh [--check] [--key FILE [--next-key FILE] | --key-id ID [--next-key-id ID]]
#                      [--previous DIR] [--url URL] [--timestamp-url URL | --no-timestamp]
#                      [--no-tests] [--rebuild-of DIR]
#
# This file owns the order of a release, and each refusal made before
# anything is built, which is all that --check does: the options, the
# address, the keys (release-key.sh), the code-signing certificate or token,
# the previous repository, the tags and the project's identity. Then it
# builds in a fresh Debian 12 root, by the README's commands, from the
# commit's source archive; collects the packages, the Debian source
# package, the repository, the manifests and the signed sums in a folder of
# its own; proves them on Debian 12 and 13 (release-proof.sh); and puts the
# folder in place of build/dist once all has passed. The names that its
# parts share are facts.sh's. With --rebuild-of, which rebuild.sh gives it,
# it makes again the release whose published files are in DIR, with its
# root's very packages, attaching its signatures in place of keys.
set -eu

usage() {
    echo "usage: scripts/release.sh [--check] [--key FILE [--next-key FILE] | --key-id ID [--next-key-id ID]]" \
        "[--previous DIR] [--url URL] [--timestamp-url URL | --no-timestamp] [--no-tests] [--rebuild-of DIR]" >&2
    exit 2
}

# absolute PATH: PATH, from the folder the script was started in.
absolute() {
    case $1 in
    /* | '') echo "$1" ;;
    *) echo "$PWD/$1" ;;
    esac
}

key=$(absolute "${BITFACTS_RELEASE_KEY:-}")
passphrase=$(absolute "${BITFACTS_RELEASE_KEY_PASSPHRASE_FILE:-}")
next_key_file=$(absolute "${BITFACTS_RELEASE_NEXT_KEY:-}")
next_passphrase=$(absolute "${BITFACTS_RELEASE_NEXT_KEY_PASSPHRASE_FILE:-}")
key_id=${BITFACTS_RELEASE_KEY_ID:-} next_key_id=${BITFACTS_RELEASE_NEXT_KEY_ID:-}
# As the proof runs this command again, from other folders.
[ -z "$passphrase" ] || export BITFACTS_RELEASE_KEY_PASSPHRASE_FILE="$passphrase"
[ -z "$next_passphrase" ] || export BITFACTS_RELEASE_NEXT_KEY_PASSPHRASE_FILE="$next_passphrase"
previous='' url='' check_only='' published=''
timestamp_url=${BITFACTS_TIMESTAMP_URL:-} no_timestamp='' no_tests=''
while [ $# -gt 0 ]; do
    case $1 in
    --key | --next-key | --key-id | --next-key-id | --previous | --url | --timestamp-url | --rebuild-of)
        [ $# -ge 2 ] || usage
        ;;
    esac
    case $1 in
    --check) check_only=yes && shift && continue ;;
    --no-timestamp) no_timestamp=yes && shift && continue ;;
    --no-tests) no_tests=yes && shift && continue ;;
    --timestamp-url) timestamp_url=$2 ;;
    # A key named on the command line stands for the one that the environment names.
    --key) key=$(absolute "$2") key_id= ;;
    --next-key) next_key_file=$(absolute "$2") next_key_id= ;;
    --key-id) key_id=$2 key= ;;
    --next-key-id) next_key_id=$2 next_key_file= ;;
    --previous) previous=$(absolute "$2") ;;
    --url) url=$2 ;;
    --rebuild-of) published=$(absolute "$2") ;;
    -*) usage ;;
    *) break ;;
    esac
    shift 2
done
[ $# -eq 0 ] || usage
[ -z "$timestamp_url" ] || [ -z "$no_timestamp" ] || usage
# Two keys sign at once in one gpg home: a file's, or the releaser's own.
if [ -n "$key$next_key_file" ] && [ -n "$key_id$next_key_id" ]; then
    echo "The release key and its successor are both files (--key, --next-key) or both in your gpg home (--key-id, --next-key-id), not one of each." >&2
    exit 2
fi
if [ -n "$key_id" ] && [ -n "$next_passphrase" ]; then
    echo "With --key-id, your gpg agent asks for each key's passphrase, or BITFACTS_RELEASE_KEY_PASSPHRASE_FILE gives one for both: BITFACTS_RELEASE_NEXT_KEY_PASSPHRASE_FILE is for --next-key." >&2
    exit 2
fi
[ -z "$next_key_id" ] || [ -n "$key_id" ] ||
    { echo "--next-key-id names the successor of the release key: name that key too, with --key-id." >&2; exit 2; }
# A signature by a real certificate outlives it only with a timestamp. A
# rebuild attaches the published signatures, timestamps and all.
[ -z "$timestamp_url" ] || printf '%s\n' "$timestamp_url" | grep -qxE "https?://[^[:space:]';]+(;https?://[^[:space:]';]+)*" || {
    echo "--timestamp-url names no http or https address, or list of them separated by \";\": \"$timestamp_url\"." >&2
    exit 2
}
# The timestamp options as given, for the proof's runs of this command
# (release_refuses).
if [ -n "$no_timestamp" ]; then
    stamping=--no-timestamp
elif [ -n "$timestamp_url" ]; then
    stamping="--timestamp-url $timestamp_url"
else
    # shellcheck disable=SC2034 # for the proof's runs of this command
    stamping=''
fi
if [ -z "$published" ] && [ -n "${BITFACTS_SIGNING_CERT:-}${BITFACTS_SIGNING_PKCS12:-}${BITFACTS_SIGNING_PKCS11_KEY:-}" ] &&
    [ -z "$timestamp_url$no_timestamp" ]; then
    echo "A code-signing certificate is named, but no timestamp server: name one with --timestamp-url (or BITFACTS_TIMESTAMP_URL), or sign without, so that the signatures end with the certificate, with --no-timestamp." >&2
    exit 2
fi

# Where the project publishes its releases, and its page.
site=$(sed -n 's/^site=//p' "$(dirname "$0")/../identity.conf")
homepage=$(sed -n 's/^homepage=//p' "$(dirname "$0")/../identity.conf")
# A release names where users will find it; only a rehearsal may leave it
# at the reserved example names (RFC 2606), which reach nobody.
rehearsal=
if [ -z "$url" ]; then
    [ -n "$no_tests" ] || {
        echo "No --url: name where the repository is published, as in --url https://HOST/apt, or rehearse with --no-tests or with a --url at an example name (https://bitfacts.example/apt)." >&2
        exit 2
    }
    # The project's own, as a rehearsal proves the README's commands.
    url=$site/apt
    rehearsal=yes
fi
# Only an address at a reserved example name (RFC 2606, RFC 6761) reaches
# nobody; and a rebuild signs its repository with a throwaway key.
case $(printf '%s\n' "$url" | sed 's|^[a-z]*://\([^/:]*\).*|\1|') in
*.example | *.invalid | *.test | *.localhost | example.com | example.net | example.org | *.example.com | \
    *.example.net | *.example.org) rehearsal=yes ;;
esac
[ -z "$published" ] || rehearsal=yes
# The address goes into a deb822 field as it is, and the release's other
# files go at its parent, which a site's root has not. Users, apt and uscan
# fetch them over https, which alone tells them that they reached the site.
printf '%s\n' "$url" | grep -qxE 'https://[^[:space:]/]+/[^[:space:]]*[^[:space:]/]/?' || {
    echo "--url names no https address below a site's root: \"$url\". The repository goes there, and the release's other files at its parent, as in https://HOST/apt for files in https://HOST/." >&2
    exit 2
}
# shellcheck disable=SC2034 # for the proof's runs of this command
addressing="--url $url"
cd "$(dirname "$0")/.."
# Users download from the address that the project gives: the release's.
parent=$(dirname "${url%/}")
if [ "$site" != "$parent" ]; then
    echo "identity.conf publishes releases at ${site:-no site}, but --url publishes this one at $parent: give that address with scripts/set-identity.py site=$parent, and commit." >&2
    exit 2
fi
. scripts/setup.sh
. scripts/on-exit.sh
. scripts/git-checkout.sh
. scripts/debian-root.sh
. scripts/readme-commands.sh
. release/facts.sh
. release/release-key.sh
. release/repository-steps.sh
. release/release-proof.sh
# The roots' shared cache keeps no .deb of ours: the next proof downloads
# its own.
on_exit 'rm -f "$apt_cache"/*/bitfacts_*.deb "$apt_cache"/*/bitfacts-*.deb'
log=build/release.log
out=build/release-root

# check_tags COMMIT VERSION: refuses a COMMIT whose version tag names another
# version than VERSION, and says so when it has none.
check_tags() {
    local tags others
    tags=$(git tag --points-at "$1" 'v[0-9]*')
    others=$(printf '%s\n' "$tags" | grep -vxF "v$2" | paste -sd' ')
    if [ -n "$others" ]; then
        echo "The commit is tagged $others, but its CMakeLists.txt names version $2." >&2
        return 1
    fi
    [ -n "$tags" ] || echo "The commit has no version tag: tag it v$2 (git tag -a v$2) before you publish the release."
}

# real_release: what a release that users take must not have, refused in
# one line: throwaway keys, a secret in a file that others may read, and a
# file for users that still names the example address.
real_release() {
    local file files
    [ -n "$key$key_id" ] || {
        echo "No release key is named, but --url publishes the release at $url, where users take it: name yours with --key or --key-id, or rehearse at an example name (https://bitfacts.example/apt)." >&2
        return 1
    }
    [ -n "${BITFACTS_SIGNING_CERT:-}${BITFACTS_SIGNING_PKCS12:-}${BITFACTS_SIGNING_PKCS11_KEY:-}" ] || {
        echo "No code-signing certificate is named, but --url publishes the release at $url, where users take it: name yours (BITFACTS_SIGNING_CERT and _KEY, _PKCS12, or _PKCS11_MODULE and _PKCS11_KEY), or rehearse at an example name (https://bitfacts.example/apt)." >&2
        return 1
    }
    for file in "$key" "$next_key_file" "$passphrase" "$next_passphrase" "${BITFACTS_SIGNING_KEY:-}" \
        "${BITFACTS_SIGNING_PKCS12:-}" "${BITFACTS_SIGNING_PASSWORD_FILE:-}" "${BITFACTS_SIGNING_PIN_FILE:-}"; do
        [ -n "$file" ] && [ -e "$file" ] || continue
        [ -z "$(find -L "$file" -maxdepth 0 -perm /077)" ] || {
            echo "$file holds a secret, but others may read it (mode $(stat -L -c %a "$file")): chmod 600 it." >&2
            return 1
        }
    done
    ! grep -q '^\*\*Not published yet:\*\*' README.md || {
        echo "README.md says at its top that nothing is published yet: delete that note, as RELEASING.md's checklist says for the first release, and commit." >&2
        return 1
    }
    files=$(git grep -l -F bitfacts.example HEAD -- README.md CHANGELOG.md SECURITY.md CONTRIBUTING.md \
        packaging/deb/debian/control | sed 's/^HEAD://' | paste -sd' ')
    [ -z "$files" ] || {
        echo "Files for users still name the example address, bitfacts.example: $files. Give the project's own there, as RELEASING.md's first step says, and commit." >&2
        return 1
    }
}

# token_of KEY: the URI of the token that the PKCS#11 URI KEY names a key in.
token_of() {
    printf '%s\n' "$1" | sed 's/?.*//; s/^pkcs11://' | tr ';' '\n' |
        grep -E '^(token|manufacturer|serial|model)=' | paste -sd';' | sed 's/^/pkcs11:/'
}

# check_signing_files: each file named for signing impar.exe can be read,
# and a PEM certificate is that of its key: here, before anything is built.
check_signing_files() {
    local name file public
    for name in CERT KEY PKCS12 PASSWORD_FILE PIN_FILE CA; do
        file=$(printenv "BITFACTS_SIGNING_$name") || continue
        [ -r "$file" ] || { echo "BITFACTS_SIGNING_$name names $file, which cannot be read." >&2; return 1; }
    done
    [ -n "${BITFACTS_SIGNING_CERT:-}" ] && [ -n "${BITFACTS_SIGNING_KEY:-}" ] || return 0
    public=$(openssl x509 -noout -pubkey -in "$BITFACTS_SIGNING_CERT" 2>/dev/null)
    [ -n "$public" ] && [ "$public" = "$(openssl pkey -pubout -passin pass: -in "$BITFACTS_SIGNING_KEY" 2>/dev/null)" ] || {
        echo "The certificate in $BITFACTS_SIGNING_CERT (BITFACTS_SIGNING_CERT) is not that of the key in $BITFACTS_SIGNING_KEY (BITFACTS_SIGNING_KEY)." >&2
        return 1
    }
}

# check_token: the code-signing key in a token, if one is named, can sign,
# as the build will check it before it signs: here, before anything is built.
check_token() {
    [ -n "${BITFACTS_SIGNING_PKCS11_MODULE:-}${BITFACTS_SIGNING_PKCS11_KEY:-}" ] || return 0
    [ -n "${BITFACTS_SIGNING_PKCS11_MODULE:-}" ] && [ -n "${BITFACTS_SIGNING_PKCS11_KEY:-}" ] || {
        echo "A key in a PKCS#11 token needs both BITFACTS_SIGNING_PKCS11_MODULE and BITFACTS_SIGNING_PKCS11_KEY." >&2
        return 1
    }
    sh packaging/signing/check-token.sh p11tool openssl "$BITFACTS_SIGNING_PKCS11_MODULE" \
        "$BITFACTS_SIGNING_PKCS11_KEY" "${BITFACTS_SIGNING_PIN_FILE:-}" "${BITFACTS_SIGNING_CERT:-}" \
        "$key_home/token-chain.pem"
}

# signer: the name of the subject of the code-signing certificate, as
# Windows shows it: its common name.
signer() {
    if [ -n "${BITFACTS_SIGNING_PKCS12:-}" ]; then
        openssl pkcs12 -in "$BITFACTS_SIGNING_PKCS12" -nokeys -clcerts \
            -passin "file:${BITFACTS_SIGNING_PASSWORD_FILE:-/dev/null}" 2>/dev/null
    else
        cat "${BITFACTS_SIGNING_CERT:-$key_home/token-chain.pem}"
    fi | openssl x509 -noout -subject -nameopt multiline,utf8,-esc_msb 2>/dev/null |
        sed -n 's/^ *commonName *= //p'
}

# check_identity: the release keys and the code-signing certificate are the
# ones that identity.conf, and so the README, tell users to check for.
check_identity() {
    local named ours name
    named=$(sed -n 's/^release_keys=//p' identity.conf | tr ' ' '\n' | sort | paste -sd' ')
    ours=$(echo "$release_keys" | tr ' ' '\n' | sort | paste -sd' ')
    [ "$named" = "$ours" ] || {
        echo "identity.conf gives users the release keys ${named:-none}, but $ours sign this release: give them with scripts/set-identity.py release_keys=\"$ours\", and commit." >&2
        return 1
    }
    name=$(sed -n 's/^windows_signer=//p' identity.conf)
    ours=$(signer)
    [ -n "$ours" ] || { echo "The code-signing certificate's subject has no common name, which Windows shows as its signer." >&2; return 1; }
    [ "$name" = "$ours" ] || {
        echo "identity.conf gives users ${name:-no signer} as impar.exe's signer, but the code-signing certificate is $ours's: give it with scripts/set-identity.py windows_signer=\"$ours\", and commit." >&2
        return 1
    }
}

# serve_token DIR: p11-kit serves the token of the code-signing key, through
# this machine's module, at DIR/socket, in the root: its key stays where it
# is, and the root's p11-kit client module signs with it.
serve_token() {
    token_socket=$(mktemp -d "${TMPDIR:-/tmp}/bitfacts-token.XXXXXX")
    p11-kit server -f --provider "$BITFACTS_SIGNING_PKCS11_MODULE" -n "$token_socket/socket" \
        "$(token_of "$BITFACTS_SIGNING_PKCS11_KEY")" >"$token_socket/server.log" 2>&1 9>&- &
    token_server=$!
    on_exit stop_serving_token
    for attempt in $(seq 100); do
        [ ! -S "$token_socket/socket" ] || break
        kill -0 "$token_server" 2>/dev/null && [ "$attempt" -lt 100 ] || {
            echo "p11-kit cannot serve the token of $BITFACTS_SIGNING_PKCS11_KEY: $(tail -n 1 "$token_socket/server.log")" >&2
            return 1
        }
        sleep 0.2
    done
    mkdir -p "$1"
    mount --bind "$token_socket" "$1"
    token_mount=$1
}

# stop_serving_token: once the release is built and signed.
stop_serving_token() {
    [ -z "${token_mount:-}" ] || umount "$token_mount" 2>/dev/null || true
    [ -z "${token_server:-}" ] || { kill "$token_server" 2>/dev/null || true; wait "$token_server" 2>/dev/null || true; }
    [ -z "${token_socket:-}" ] || rm -rf "$token_socket"
    token_mount='' token_server='' token_socket=''
}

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
    mkdir -p "$root/run/signing"
    names="CERT KEY PKCS12 PASSWORD_FILE PIN_FILE CA"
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
# it, the README's two commands, or with --no-tests the release and windows
# builds and their packages, in the environment $build_environment.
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

# debian_packages: in the build root, from the source archive and its
# signature, the source package and the .debs that dpkg-buildpackage makes
# of it, running the programs' tests, and lintian's word on them; then the
# .dsc and the .changes signed. A rebuild takes the release's signatures of
# the archive and of the .dsc, once the rebuilt .dsc is what it signed.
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
        gpgv --keyring "$published/bitfacts-archive-keyring.gpg" --output - "$published/$dsc" 2>/dev/null |
            cmp -s - "$work/$dsc" || { echo "The rebuilt $dsc is not the one that the release signed." >&2; exit 1; }
        cp "$published/$dsc" "$work/$dsc"
    else
        sign "$release_keys" clear "$work/$dsc" "$work/$dsc.signed"
        mv "$work/$dsc.signed" "$work/$dsc"
    fi
    # The .buildinfo is signed too, as debsign signs it, so that dscverify
    # takes the .changes; which sums the .dsc and the .buildinfo as they are
    # now signed.
    sign "$release_keys" clear "$work/$buildinfo" "$work/$buildinfo.signed"
    mv "$work/$buildinfo.signed" "$work/$buildinfo"
    in_root root "/build/debian/$source" "dpkg-genchanges --build=full -O../$changes >/dev/null 2>&1"
    sign "$release_keys" clear "$work/$changes" "$work/$changes.signed"
    mv "$work/$changes.signed" "$work/$changes"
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

# sources URL: the deb822 stanza that adds the repository at URL.
sources() {
    echo "Types: deb"
    echo "URIs: $1"
    echo "Suites: stable"
    echo "Components: main"
    echo "Architectures: amd64"
    echo "Signed-By: /usr/share/keyrings/bitfacts-archive-keyring.gpg"
}

# no_keys ROOT: no private key reaches the release, the ones it was signed
# with least of all, nor the token's PIN or a release key's passphrase: not
# in build/dist, the release's logs, or the sources, builds and home of the
# build root ROOT; and the keyring holds the public key alone.
no_keys() {
    local root="$1" secret certificate_key="$1$build_path/build/windows/throwaway-certificate/key.pem"
    [ -e "$certificate_key" ] || certificate_key=${BITFACTS_SIGNING_KEY:-}
    set --
    for secret in "${BITFACTS_SIGNING_PIN_FILE:-}" "${BITFACTS_SIGNING_PASSWORD_FILE:-}" "$passphrase" "$next_passphrase"; do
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
    ! gpg_run_home --list-packets "$dist/bitfacts-archive-keyring.gpg" | grep -q '^:secret' ||
        { echo "The keyring in build/dist holds a secret key." >&2; exit 1; }
}

if [ "$(id -u)" -ne 0 ]; then
    echo "release.sh makes and enters root file systems: run it as root." >&2
    exit 1
fi
git_answers || exit 1
if [ -n "$(git status --porcelain)" ]; then
    echo "There are uncommitted changes: a release is made of a commit alone." >&2
    exit 1
fi
[ -n "$rehearsal" ] || real_release || exit 2
# A check builds nothing: it needs only what reads the keys, the
# certificate and the token, which the test suites have too.
if [ -n "$check_only" ]; then
    install_missing check || exit 1
else
    install_missing build bare release repository || exit 1
fi
on_exit close_release_key
if [ -n "$key_id" ]; then
    open_own_release_key "$key_id" "$passphrase" "$next_key_id" || exit 1
else
    open_release_key "$key" "$passphrase" "$next_key_file" "$next_passphrase" || exit 1
fi
check_signing_files || exit 1
# A rebuild attaches the published signatures: it needs no key.
[ -n "$published" ] || check_token || exit 1
export_keyring "$release_key" "$key_home/release"
export_keyring "$release_keys" "$key_home/keyring"
# A rebuild's previous repository is the one that the release published.
[ -z "$published" ] || previous=$published/apt
ours=$(trusted_keyring "$published")
[ -z "$previous" ] || check_previous "$previous" "$ours" >/dev/null || exit 1
# How long installed clients take the repository: until its keys expire.
if [ -n "$previous" ] && [ -z "$published" ]; then
    last_day=$(previous_last_valid_day "$previous")
    if [ -n "$last_day" ] && [ "$(date -u -d "$last_day" +%s)" -lt $(($(date +%s) + 90 * 86400)) ]; then
        echo "The previous repository is taken by installed clients until $last_day, in less than 90 days: publish this release before then."
    fi
fi
valid_until=$(last_valid_day "$key_home/keyring.gpg")
if [ -z "$published" ]; then
    echo "Installed clients will take this release's repository until ${valid_until:-its keys are revoked}: before then, extend the keys' expiry and release again."
fi
# The commit, once: a commit made while the release is built is not in it.
commit=$(git rev-parse HEAD)
release_facts "$commit" || exit 1
check_tags "$commit" "$version" || exit 1
# Last, so that what is wrong of the keys themselves is said first.
[ -n "$rehearsal" ] || check_identity || exit 2
if [ -n "$check_only" ]; then
    echo "The keys${previous:+ and the previous repository} are fit for a release of $version."
    exit 0
fi
if [ -n "$published" ]; then
    # Every package of the release's root, at its version.
    include=$(/usr/bin/python3 release/records.py depends "$published/$root_buildinfo" | tr ' ' = | paste -sd,)
    [ -n "$include" ] || { echo "$published/$root_buildinfo names no Installed-Build-Depends." >&2; exit 1; }
elif [ -n "$no_tests" ]; then
    # What builds and packages, without what only the tests need.
    include=$(packages_of build deb windows repository | tr ' ' ',')
else
    # Git makes the source archive; the test command installs the rest.
    include=git
fi
# The release is made in a folder of its own, and put in place of build/dist
# once all has passed: a previous repository there is read as it was.
mkdir -p build
dist=$(mktemp -d build/dist.new.XXXXXX)
# A release that did not pass.
on_exit "rm -rf '$dist'"
# The proof's repositories and keys, and what it takes of the build root.
proof=$(mktemp -d "$PWD/build/release-proof.XXXXXX")
on_exit "rm -rf '$proof'"

build_release "$commit" "$include"
debian_packages
collect
# The keyring package carries the keys as they are now; a rebuild's, the
# released keyring as it was published.
keyring=$key_home/keyring.gpg
[ -z "$published" ] || keyring=$published/bitfacts-archive-keyring.gpg
sources "$url" >"$key_home/bitfacts.sources"
# The keys that changes of key retired, for checking what they signed; a
# rebuild's, as the release published them.
retired=$key_home/retired.gpg
if [ -n "$published" ]; then
    : >"$retired"
    [ ! -e "$published/bitfacts-archive-removed-keys.gpg" ] ||
        cp "$published/bitfacts-archive-removed-keys.gpg" "$retired"
else
    retired_keyring "$previous" "$release_keys" "$retired"
fi
apt_source_packages "$root" "$dist" "$keyring" "$key_home/bitfacts.sources" "$dist/$deb" "$retired"
repository "$root" "$dist/apt" "$release_keys" "$previous" "$ours" "$dist/$deb" "$dist/$dbgsym_deb" "$dist/$keyring_deb" \
    "$dist/$source_deb" "$dist/$dsc" "$dist/bitfacts_$debian_version.debian.tar.xz" \
    "$dist/bitfacts_$version.orig.tar.gz" "$dist/bitfacts_$version.orig.tar.gz.asc"
# The record of the root, signed.
# shellcheck disable=SC2086 # settings, a NAME=value word each
sh release/root-record.sh "$root" "$dist" "$version" "$debian_version" "$build_path" $build_environment \
    >"$dist/$root_buildinfo.unsigned"
sign "$release_keys" clear "$dist/$root_buildinfo.unsigned" "$dist/$root_buildinfo"
rm "$dist/$root_buildinfo.unsigned"
cp "$key_home/keyring.gpg" "$dist/bitfacts-archive-keyring.gpg"
cp "$key_home/keyring.asc" "$dist/bitfacts-archive-keyring.asc"
[ ! -s "$retired" ] || cp "$retired" "$dist/bitfacts-archive-removed-keys.gpg"
if [ -n "$published" ] && [ -e "$published/repository-valid-until.txt" ]; then
    cp "$published/repository-valid-until.txt" "$dist/"
else
    echo "${valid_until:-never}" >"$dist/repository-valid-until.txt"
fi
sh release/manifests.sh "$dist" "$parent" "$version" "$epoch" "$homepage"
# Debian's python3, with its yaml module.
step "Checking the manifests for winget and Scoop" \
    /usr/bin/python3 release/check-manifests.py "$dist" "$parent" "$version" "$homepage"
sh release/index-page.sh "$dist" "$version"
sh release/sums.sh "$dist" "$version" "$debian_version"
sign "$release_keys" binary "$dist/SHA256SUMS" "$dist/SHA256SUMS.sig"
no_keys "$root"
# Published as it is, by a web server that runs as another user, and copied
# by tools that keep modes: every user reads it.
find "$dist" -type d -exec chmod 755 {} + && find "$dist" -type f -exec chmod 644 {} +
# The build root goes once all is built: the proof needs of it impar.exe
# as it was built, unsigned.
cp "$root$build_path/build/windows/signature/impar.exe.unsigned" "$proof/"
undo remove_root
prepare_proof

# The clients and the refusals side by side, each with a log of its own,
# shown in turn, as PID:NAME. A client's root is its own to remove; the
# release's clean-up is this shell's. A rebuild, which has no key of the
# release's, tries the clients alone: the release tried its refusals with
# its keys.
parts="bookworm trixie"
[ -n "$published" ] || parts="$parts refusals"
proving=''
for part in $parts; do
    (
        new_exit_stack
        # The check that it is at, which a failure names (at_check).
        check_file=$proof/$part.check
        rm -f "$check_file"
        began=$(date +%s)
        case $part in
        refusals) try_refusals ;;
        *) try_release "$part" ;;
        esac
        echo "The proof's $part took $(($(date +%s) - began)) s."
    ) >"$proof/$part.log" 2>&1 &
    proving="$proving $!:$part"
    on_exit "kill $! 2>/dev/null || true; wait $! 2>/dev/null || true"
done
failed=''
for job in $proving; do
    part=${job#*:} check=''
    status=0
    wait "${job%%:*}" || status=$?
    dismiss "kill ${job%%:*} 2>/dev/null || true; wait ${job%%:*} 2>/dev/null || true"
    if [ "$status" -ne 0 ]; then
        check=$(cat "$proof/$part.check" 2>/dev/null) || true
        if [ -n "$check" ]; then
            failed="$failed, $part at its check \"$check\""
        else
            failed="$failed, $part before its first check"
        fi
    fi
    cat "$proof/$part.log"
    # A client's failed check, whose log its part has not shown.
    if [ -n "$check" ] && [ -e "$proof/$part.$check.log" ]; then
        echo "The log of $part's check \"$check\":"
        cat "$proof/$part.$check.log"
    fi
done
[ -z "$failed" ] || { echo "The proof failed: ${failed#, }." >&2; exit 1; }
(cd "$dist" && sha256sum --quiet -c SHA256SUMS)
# What build/dist held is moved aside, not removed.
if [ -e build/dist ]; then
    aside=build/dist.before.$(date -u +%Y%m%dT%H%M%SZ)
    mv build/dist "$aside"
    echo "What build/dist held before this release is now in $aside."
fi
mv "$dist" build/dist
dismiss "rm -rf '$dist'"
dist=build/dist
echo "The release is in $dist:"
ls "$dist" | sed 's/^/    /'

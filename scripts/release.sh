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
# the previous repository, the tags and the project's identity. Then its
# steps, in a folder of its own: the build, with the packages, the Debian
# source package and the repository, in a root of its own (build.sh); the
# manifests (manifests.sh), the page (index-page.sh) and the signed sums
# (sums.sh); and the proof, on Debian 12 and 13 (prove.sh). It puts
# the folder in place of build/dist once all has passed. The names that its
# parts share are facts.sh's. With --rebuild-of, which rebuild.sh gives it,
# it makes again the release whose published files are in DIR, with its
# root's very packages, attaching its signatures in place of keys.
set -eu
# As a run of its own (run-alone.sh): killed, it leaves no mount, process or
# folder behind, and the next run removes what one killed before left.
if [ "$(id -u)" -eq 0 ] && [ -z "${BITFACTS_RUN:-}" ]; then
    exec sh "$(dirname "$0")/run-alone.sh" sh "$0" "$@"
fi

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
. release/facts.sh
. release/release-key.sh
log=build/release.log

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

# free_space DIR MB NAME: DIR, which the releaser knows as NAME, has MB
# megabytes free, or the release is refused in one line that says so.
free_space() {
    local free
    free=$(df -Pm "$1" | awk 'NR == 2 { print $4 }')
    [ "$free" -ge "$2" ] || {
        echo "$3 has $free MB free, but a release needs about $2 MB there: free some, or set TMPDIR to a folder with more." >&2
        return 1
    }
}

# certificate: the code-signing certificate, in PEM, from its files or the
# token.
certificate() {
    if [ -n "${BITFACTS_SIGNING_PKCS12:-}" ]; then
        openssl pkcs12 -in "$BITFACTS_SIGNING_PKCS12" -nokeys -clcerts \
            -passin "file:${BITFACTS_SIGNING_PASSWORD_FILE:-/dev/null}" 2>/dev/null
    else
        cat "${BITFACTS_SIGNING_CERT:-$key_home/token-chain.pem}"
    fi | openssl x509 2>/dev/null
}

# signer: the name of the subject of the code-signing certificate, as
# Windows shows it: its common name.
signer() {
    certificate | openssl x509 -noout -subject -nameopt multiline,utf8,-esc_msb 2>/dev/null |
        sed -n 's/^ *commonName *= //p'
}

# fit_for_users: what Windows would not trust of the code-signing
# certificate, or of a signature made with it while the release is
# installed, and release keys whose user IDs name the example address,
# refused in one line.
fit_for_users() {
    local pem fingerprint
    pem=$(certificate)
    [ -n "$pem" ] || { echo "The code-signing certificate cannot be read." >&2; return 1; }
    [ "$(printf '%s\n' "$pem" | openssl x509 -noout -subject_hash)" != \
        "$(printf '%s\n' "$pem" | openssl x509 -noout -issuer_hash)" ] || {
        echo "The code-signing certificate of $(signer) is self-signed, which no Windows trusts: sign with one that a certificate authority issued." >&2
        return 1
    }
    printf '%s\n' "$pem" | openssl x509 -noout -ext extendedKeyUsage 2>/dev/null | grep -q 'Code Signing' || {
        echo "The code-signing certificate of $(signer) is not for code signing (no extended key usage codeSigning)." >&2
        return 1
    }
    # As long as a release is installed: a year, as the release keys.
    printf '%s\n' "$pem" | openssl x509 -noout -checkend $((365 * 86400)) >/dev/null || {
        echo "The code-signing certificate of $(signer) expires on $(printf '%s\n' "$pem" | openssl x509 -noout -enddate |
            cut -d= -f2), within the year for which a release is installed: renew it." >&2
        return 1
    }
    for fingerprint in $release_keys; do
        ! gpg_run_home --with-colons --show-keys "$key_home/$fingerprint.gpg" | awk -F: '$1 == "uid" { print $10 }' |
            grep -qF bitfacts.example || {
            echo "The release key $fingerprint names the example address in its user ID: add one with the project's contact (gpg --quick-add-uid), revoke that one (gpg --quick-revoke-uid), and export it again." >&2
            return 1
        }
    done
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
    named=$(sed -n 's/^release_subkeys=//p' identity.conf | tr ' ' '\n' | sort | paste -sd' ')
    ours=$(for name in $release_keys; do sh release/signing-subkeys.sh "$key_home" "$key_home/$name.gpg"; done |
        sort | paste -sd' ')
    [ "$named" = "$ours" ] || {
        echo "identity.conf gives users the signing subkeys ${named:-none}, but the release keys sign with $ours: give the keys again with scripts/set-identity.py release_keys=\"$release_keys\", and commit." >&2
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
[ -z "$rehearsal" ] || [ -n "$published" ] ||
    echo "This is a rehearsal at $url, which nobody can take: it skips what a release that users take must pass (release keys, a certificate fit for Windows, the identity that users check, no note that nothing is published)."
# A check builds nothing: it needs only what reads the keys, the
# certificate and the token, which the test suites have too.
if [ -n "$check_only" ]; then
    install_missing check || exit 1
else
    # The roots go in TMPDIR, the release, its proof and the packages' cache
    # in build/: a folder that fills up would stop the release deep in a
    # tool's output; before anything is installed or made.
    if [ "$(stat -c %d "$TMPDIR")" = "$(stat -c %d build)" ]; then
        free_space build 8000 "TMPDIR ($(dirname "$TMPDIR")), on the file system of build/," || exit 1
    else
        free_space "$TMPDIR" 7000 "TMPDIR ($(dirname "$TMPDIR"))" && free_space build 1000 "build/" || exit 1
    fi
    install_missing build bare release repository || exit 1
fi
# gpg's agent makes its sockets in the gpg home, the deepest of which is
# $TMPDIR/release-key.XXXXXX/retired/S.gpg-agent.browser: 107 bytes at most.
if [ ${#TMPDIR} -gt 60 ]; then
    tmp=$(dirname "$TMPDIR")
    echo "TMPDIR ($tmp) is too long a path for the sockets of gpg's agent in the release's gpg homes below it: give one of at most $((60 - ${#TMPDIR} + ${#tmp})) characters." >&2
    exit 1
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
[ -n "$rehearsal" ] || fit_for_users || exit 2
# The servers that the build will ask, before anything is built.
[ -z "$timestamp_url" ] || [ -n "$published" ] ||
    sh packaging/signing/check-timestamp.sh openssl /usr/bin/python3 "$timestamp_url" "${BITFACTS_TIMESTAMP_CA:-}" ||
    exit 2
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
# once all has passed: a previous repository there is read as it was. It
# and the proof's repositories, keys and what it takes of the build root go
# with the run's folder, however the run ends.
dist=$BITFACTS_RUN/dist proof=$BITFACTS_RUN/proof
mkdir "$dist" "$proof"

# The build, in a root of its own that goes when it ends.
sh release/build.sh dist="$dist" commit="$commit" packages="$include" no_tests="$no_tests" published="$published" \
    timestamp_url="$timestamp_url" no_timestamp="$no_timestamp" key_home="$key_home" own_home="$own_home" \
    own_passphrase="$own_passphrase" release_keys="$release_keys" url="$url" previous="$previous" trusted="$ours" \
    unsigned="$proof/impar.exe.unsigned"
cp "$key_home/keyring.gpg" "$dist/bitfacts-archive-keyring.gpg"
cp "$key_home/keyring.asc" "$dist/bitfacts-archive-keyring.asc"
if [ -n "$published" ] && [ -e "$published/repository-valid-until.txt" ]; then
    cp "$published/repository-valid-until.txt" "$dist/"
else
    echo "${valid_until:-never}" >"$dist/repository-valid-until.txt"
fi
sh release/manifests.sh "$dist" "$parent" "$version" "$epoch" "$homepage"
# Debian's python3, with its yaml module.
step "Checking the manifests for winget and Scoop" \
    /usr/bin/python3 release/check-manifests.py "$dist" "$parent" "$version" "$homepage"
sh release/index-page.sh "$dist" "$version" "$(basename "${url%/}")"
sh release/sums.sh "$dist" "$version" "$debian_version"
sign "$release_keys" binary "$dist/SHA256SUMS" "$dist/SHA256SUMS.sig"
# The build found no key or secret in what it made; nor is there a private
# key in what was added since, nor a secret key in the keyring.
sh release/key-scan.sh openssl "$dist" >&2 || { echo "build/dist holds a private key, as above." >&2; exit 1; }
! gpg_run_home --list-packets "$dist/bitfacts-archive-keyring.gpg" | grep -q '^:secret' ||
    { echo "The keyring in build/dist holds a secret key." >&2; exit 1; }
# Published as it is, by a web server that runs as another user, and copied
# by tools that keep modes: every user reads it.
find "$dist" -type d -exec chmod 755 {} + && find "$dist" -type f -exec chmod 644 {} +
# The proof, which the folder passes before it takes build/dist's place.
sh release/prove.sh dist="$dist" proof="$proof" commit="$commit" key_home="$key_home" own_home="$own_home" \
    own_passphrase="$own_passphrase" release_key="$release_key" release_keys="$release_keys" key="$key" \
    previous="$previous" url="$url" published="$published" no_tests="$no_tests" timestamp_url="$timestamp_url" \
    no_timestamp="$no_timestamp"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS)
# What build/dist held is moved aside, not removed.
if [ -e build/dist ]; then
    aside=build/dist.before.$(date -u +%Y%m%dT%H%M%SZ)
    mv build/dist "$aside"
    echo "What build/dist held before this release is now in $aside."
fi
mv "$dist" build/dist
dist=build/dist
echo "The release is in $dist:"
ls "$dist" | sed 's/^/    /'

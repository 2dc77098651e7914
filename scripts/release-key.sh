# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Sourced by release.sh: the OpenPGP key that signs a release, held by gpg in
# a home of its own that lives only while the script runs.
#
#   open_release_key FILE [PASSPHRASE_FILE]
#                       takes the secret key in FILE, or with FILE empty makes
#                       a throwaway one, and sets release_key to its
#                       fingerprint; refuses, in one line, a key that Debian
#                       13's apt would not take, now or after 2030
#   make_key NAME [ALGORITHM [GPG_OPTION...]]
#                       makes another throwaway key (Ed25519 unless named),
#                       once the release key is open, and prints its
#                       fingerprint
#   sign KEY MODE FILE OUT
#                       signs FILE into OUT: clear (InRelease), armored or
#                       binary (detached)
#   export_keyring KEY OUT
#                       writes the public key to OUT.gpg, as a keyring, and
#                       to OUT.asc, in ASCII armour
#   close_release_key   ends gpg's agent and removes its home

# gpg's agent outlives the call: it must not hold the lock on the roots' apt
# cache (fd 9).
gpg_quiet() {
    gpg --homedir "$key_home" --batch --quiet --no-tty --no-auto-check-trustdb "$@" 9>&-
}

close_release_key() {
    [ -n "${key_home:-}" ] || return 0
    gpgconf --homedir "$key_home" --kill all 2>/dev/null || true
    rm -rf "$key_home"
    key_home=
}

make_key() {
    local name=$1 algorithm=${2:-ed25519}
    shift $(($# < 2 ? $# : 2))
    gpg_quiet "$@" --passphrase '' --quick-gen-key "$name" "$algorithm" sign never 2>/dev/null || return 1
    gpg_quiet --with-colons --list-secret-keys "=$name" | awk -F: '$1 == "fpr" { print $10; exit }'
}

# too_weak FILE: what Debian 13's apt would refuse of the key in FILE, if
# anything: RSA under 3072 bits (from 2030), DSA and ElGamal, and any
# signature over a digest weaker than SHA-256, self-signatures included.
too_weak() {
    gpg_quiet --with-colons --show-keys "$1" 2>/dev/null | awk -F: '
        $1 ~ /^(pub|sec|sub|ssb)$/ {
            if ($4 ~ /^[123]$/ && $3 < 3072) { print "an RSA key of " $3 " bits"; exit }
            if ($4 ~ /^(16|17|20)$/) { print "a DSA or ElGamal key"; exit }
        }'
    # OpenPGP's digest numbers: 8, 9 and 10 are SHA-256, -384 and -512.
    gpg_quiet --list-packets "$1" 2>/dev/null | awk '
        BEGIN { name[1] = "MD5"; name[2] = "SHA-1"; name[3] = "RIPEMD-160"; name[11] = "SHA-224" }
        /digest algo/ {
            sub(/,.*/, "")
            if ($3 !~ /^(8|9|10)$/) { print "a signature over " ($3 in name ? name[$3] : "digest " $3); exit }
        }'
}

open_release_key() {
    local file=$1 passphrase=$2 secret weak pass
    key_home=$(mktemp -d "${TMPDIR:-/tmp}/release-key.XXXXXX")
    if [ -z "$file" ]; then
        echo "No release key is named (--key or BITFACTS_RELEASE_KEY): the release is signed with a throwaway key, made for this run."
        release_key=$(make_key "bitfacts throwaway release key") || return 1
        return 0
    fi
    [ -r "$file" ] || { echo "The release key $file cannot be read." >&2; return 1; }
    secret=$(gpg_quiet --with-colons --show-keys "$file" 2>/dev/null | grep -c '^sec:') || true
    [ "$secret" = 1 ] || { echo "$file does not hold one OpenPGP secret key." >&2; return 1; }
    weak=$(too_weak "$file")
    [ -z "$weak" ] || {
        echo "The release key in $file is too weak for Debian 13's apt ($(echo "$weak" | head -n 1)): make an Ed25519 key, or RSA of 3072 bits or more, with SHA-256 or stronger." >&2
        return 1
    }
    gpg_quiet --import "$file" 2>/dev/null || { echo "gpg cannot import the release key in $file." >&2; return 1; }
    release_key=$(gpg_quiet --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
    pass=
    [ -z "$passphrase" ] || pass="--pinentry-mode loopback --passphrase-file $passphrase"
    # shellcheck disable=SC2086 # the options, one word each
    echo | gpg_quiet $pass --local-user "$release_key" --detach-sign >/dev/null 2>&1 || {
        echo "The release key in $file cannot sign: if it has a passphrase, name a file holding it with BITFACTS_RELEASE_KEY_PASSPHRASE_FILE." >&2
        return 1
    }
    release_passphrase=$passphrase
}

sign() {
    local key=$1 mode=$2 file=$3 out=$4
    set -- --digest-algo SHA512 --local-user "$key" --output "$out"
    [ "$key" != "${release_key:-}" ] || [ -z "${release_passphrase:-}" ] ||
        set -- "$@" --pinentry-mode loopback --passphrase-file "$release_passphrase"
    rm -f "$out"
    case $mode in
    clear) gpg_quiet "$@" --clearsign "$file" ;;
    armored) gpg_quiet "$@" --armor --detach-sign "$file" ;;
    binary) gpg_quiet "$@" --detach-sign "$file" ;;
    esac
}

export_keyring() {
    gpg_quiet --export-options export-minimal --export "$1" >"$2.gpg"
    gpg_quiet --export-options export-minimal --armor --export "$1" >"$2.asc"
}

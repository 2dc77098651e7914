#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Fails when a file in the named folders holds a private key, in any form
# that the project makes or accepts: PEM of any kind or OpenPGP's armour; DER
# as OpenSSL reads it; a binary OpenPGP secret key, as file(1) reads it;
# PKCS#12, with a password or without, which may hold one; the key of
# KEYFILE, whose text is looked for in every file; or a secret, the first
# line of each SECRET_FILE (a PIN, a passphrase), as a fixed string. With
# --secrets-only, it looks for the key's text and the secrets alone, which
# is quick in a large tree; they reach grep through a file of its own, never
# its command line. Wine's prefixes, which hold Wine's own files, are left
# out, and so is each folder named SKIPPED (a throwaway key's, which dies
# with the build tree). A file it cannot read fails it, as a scan that
# could not look has not found nothing.
#
# usage: key-scan.sh OPENSSL [--key KEYFILE] [--secret SECRET_FILE]... [--skip SKIPPED]...
#                    [--secrets-only] FOLDER...
set -eu
export LC_ALL=C

openssl=$1
shift
texts=$(mktemp)
: >"$texts.found"
trap 'rm -f "$texts" "$texts.found" "$texts.files"' EXIT
trap 'exit 2' INT TERM
skipped=wine forms=yes
cannot() {
    echo "$*" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
    --key) sed -n '2p' "$2" >>"$texts" || cannot "The key $2 cannot be read." ;;
    # A secret file may end without a line end.
    --secret) { head -n 1 "$2" && echo; } >>"$texts" || cannot "The secret file $2 cannot be read." ;;
    --skip) skipped="$skipped $2" ;;
    --secrets-only) forms= && shift && continue ;;
    *) break ;;
    esac
    shift 2
done

# pkcs12 FILE: FILE is a PKCS#12 PFX, whose contents its password may hide:
# a SEQUENCE of version 3 and data.
pkcs12() {
    "$openssl" asn1parse -inform DER -in "$1" 2>/dev/null | head -n 4 | awk '
        { sub(/^ *[0-9]+:/, "") }
        NR == 2 && !/INTEGER +:03$/ { exit 1 }
        NR == 4 && /OBJECT +:pkcs7-(data|signedData)$/ { found = 1 }
        END { exit !found }'
}

private_key() {
    grep -qE -- '-----BEGIN ([A-Z0-9]+ )*PRIVATE KEY( BLOCK)?-----' "$1" ||
        "$openssl" pkey -inform DER -in "$1" -noout 2>/dev/null ||
        file -b "$1" | grep -q '^OpenPGP Secret Key' ||
        pkcs12 "$1"
}

excluded=
for folder in $skipped; do
    excluded="$excluded --exclude-dir=$folder"
done
# An empty line would match every line.
if grep -q . "$texts"; then
    status=0
    # shellcheck disable=SC2086 # an option a folder name
    grep . "$texts" | grep -rlF --devices=skip $excluded -f - "$@" >"$texts.found" || status=$?
    [ "$status" -le 1 ] || cannot "grep could not read all that it was to look in: what it did not read may hold a secret."
fi
if [ -n "$forms" ]; then
    # shellcheck disable=SC2046,SC2086 # an option a folder name
    find "$@" -type d \( $(printf -- '-name %s -o ' $skipped) -false \) -prune -o -type f -print >"$texts.files" ||
        cannot "find could not list all that it was to look in."
    while read -r file; do
        [ -r "$file" ] || cannot "$file cannot be read."
        ! private_key "$file" || echo "$file"
    done <"$texts.files" >>"$texts.found"
fi
found=$(LC_ALL=C sort -u "$texts.found")
if [ -n "$found" ]; then
    echo "These hold a private key or a secret:"
    echo "$found"
    exit 1
fi

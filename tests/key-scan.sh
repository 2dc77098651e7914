#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Fails when a file in the named folders holds a private key: one in PEM of
# any kind or in OpenPGP's armour, one in DER as OpenSSL reads it, or the key of KEYFILE, whose
# text is looked for in every file.
#
# usage: key-scan.sh OPENSSL [--key KEYFILE] FOLDER...
set -eu
export LC_ALL=C

openssl=$1
shift
key=
if [ "$1" = --key ]; then
    key=$(sed -n '2p' "$2")
    shift 2
fi
found=$(find "$@" -type f | LC_ALL=C sort | while read -r file; do
    if grep -qE -- '-----BEGIN ([A-Z0-9]+ )*PRIVATE KEY( BLOCK)?-----' "$file" ||
        { [ -n "$key" ] && grep -qF -- "$key" "$file"; } ||
        "$openssl" pkey -inform DER -in "$file" -noout 2>/dev/null; then
        echo "$file"
    fi
done)
if [ -n "$found" ]; then
    echo "These hold a private key:"
    echo "$found"
    exit 1
fi

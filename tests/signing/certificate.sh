#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Checks the throwaway certificate in DIR as openssl reads it: cert.pem may
# sign code and nothing else (digital signature, code signing, no CA), with
# RSA of 3072 bits and SHA-256, and was issued by ca.pem, a CA that signs
# certificates; and the only private key in DIR is cert.pem's, so that
# nothing else can be issued under the CA.
#
# usage: certificate.sh OPENSSL DIR
set -eu
export LC_ALL=C

openssl=$1 dir=$2
status=0
fail() {
    echo "$*"
    status=1
}

# has FILE TEXT...: openssl's text of the certificate in FILE has each TEXT as a line.
has() {
    file=$1
    shift
    "$openssl" x509 -in "$dir/$file" -noout -text | sed 's/^ *//; s/ *$//' >"$dir/text"
    for line in "$@"; do
        grep -qxF "$line" "$dir/text" || fail "$file does not say \"$line\"."
    done
    rm -f "$dir/text"
}

has cert.pem "CA:FALSE" "Digital Signature" "Code Signing" "Public-Key: (3072 bit)" \
    "Signature Algorithm: sha256WithRSAEncryption" "X509v3 Key Usage: critical"
has ca.pem "CA:TRUE" "Certificate Sign, CRL Sign"
"$openssl" verify -CAfile "$dir/ca.pem" "$dir/cert.pem" >/dev/null 2>&1 || fail "ca.pem did not issue cert.pem."

ours=$("$openssl" x509 -in "$dir/cert.pem" -noout -pubkey)
for file in "$dir"/*; do
    public=$("$openssl" pkey -in "$file" -pubout 2>/dev/null) || continue
    [ "$public" = "$ours" ] || fail "$file holds another private key than cert.pem's."
done
exit "$status"

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The signature record is keyed by what signs: UNSIGNED, signed as the build
# signs it into one record again and again, with a throwaway certificate and
# timestamp authority of this test's own, gets the recorded signature when
# all is the same, and a new one for other timestamp servers, an authority
# made again at the same path, and a new certificate at the same path, each
# checked against the CA that it now has.
#
# usage: record.sh OSSLSIGNCODE OPENSSL SETTINGS UNSIGNED EPOCH
#   SETTINGS is the build's signing.cmake
set -eu
export LC_ALL=C
osslsigncode=$1 openssl=$2 settings=$3 unsigned=$4 epoch=$5
signing=$(cd "$(dirname "$0")/../../packaging/signing" && pwd)
dir=$(mktemp -d "$PWD/record.XXXXXX")
trap 'rm -rf "$dir"' EXIT
trap 'exit 1' INT TERM
status=0
fail() {
    echo "$*"
    status=1
}

certificate() {
    cmake -D OPENSSL="$openssl" -D DIR="$dir/certificate" -P "$signing/throwaway-certificate.cmake"
}
authority() {
    cmake -D OPENSSL="$openssl" -D DIR="$dir/authority" -P "$signing/throwaway-timestamp-authority.cmake"
}
certificate
authority
cat >"$dir/settings.cmake" <<END
include("$settings")
set(credentials -certs "$dir/certificate/cert.pem" -key "$dir/certificate/key.pem")
set(ca "$dir/certificate/ca.pem")
set(token_chain "")
END

# sign [SERVERS]: UNSIGNED, signed into the record with the authority at
# @url@ of SERVERS (alone by default); prints the signed file's SHA-256.
sign() {
    cp "$unsigned" "$dir/signed"
    cmake -D SETTINGS="$dir/settings.cmake" -D PROGRAM="$dir/signed" -D RECORD="$dir/record" \
        -D DESCRIPTION=impar -D EPOCH="$epoch" -D AUTHORITY="$dir/authority" -D SERVERS="${1:-}" \
        -P "$(dirname "$0")/sign.cmake" >"$dir/sign" 2>&1 || {
        head -n 3 "$dir/sign" >&2
        return 1
    }
    sha256sum <"$dir/signed"
}

# verified WHAT: the signed file verifies against the certificate's CA and
# the authority's, as they are now.
verified() {
    "$osslsigncode" verify -CAfile "$dir/certificate/ca.pem" -TSA-CAfile "$dir/authority/ca.pem" \
        -in "$dir/signed" >"$dir/verify" 2>&1 &&
        grep -qx 'Timestamp Server Signature verification: ok' "$dir/verify" ||
        fail "Signed after $1, the file does not verify against the CAs that it now has."
}

first=$(sign) || fail "The file could not be signed."
again=$(sign) || fail "The file could not be signed again."
[ "$again" = "$first" ] ||
    fail "Signed again with the same certificate, authority and servers, the file is not signed as it was."
other=$(sign "@url@;http://127.0.0.1:9/") || fail "The file could not be signed with other servers."
[ "$other" != "$first" ] || fail "Signed with other timestamp servers, the file got the recorded signature."
authority
remade=$(sign "@url@;http://127.0.0.1:9/") || fail "The file could not be signed by the authority made again."
[ "$remade" != "$other" ] ||
    fail "Signed with an authority made again at the same path, the file got the recorded signature."
verified "the authority was made again"
certificate
renewed=$(sign "@url@;http://127.0.0.1:9/") || fail "The file could not be signed with the new certificate."
[ "$renewed" != "$remade" ] ||
    fail "Signed with a new certificate at the same path, the file got the recorded signature."
verified "the certificate was made again"
exit "$status"

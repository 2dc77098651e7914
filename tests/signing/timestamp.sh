#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Checks the timestamp on a signed program or installer as osslsigncode reads
# it: one RFC 3161 timestamp, SHA-256, that verifies against the timestamp CA,
# made between the date of the sources and now; the file verifies at a date
# after its certificate has expired, and (the control) the same file signed
# the same way without a timestamp does not. With "refusals", it also checks
# that a timestamp from an authority outside that CA is refused, that the
# first of a list of servers that answers stamps, and that timestamp servers
# that do not answer fail the signing, in one line that names them, and
# leave the file unsigned.
#
# usage: timestamp.sh OSSLSIGNCODE CA TSA_CA SETTINGS SIGNED UNSIGNED EPOCH [refusals]
#   SETTINGS is the build's signing.cmake, to sign UNSIGNED again with
set -eu
export LC_ALL=C TZ=UTC0

osslsigncode=$1 ca=$2 tsa_ca=$3 settings=$4 signed=$5 unsigned=$6 epoch=$7 refusals=${8:-}
case $signed in
*.msi) description=bitfacts name=installer.msi ;;
*) description=impar name=impar.exe ;;
esac
sign_cmake=$(dirname "$0")/sign.cmake
dir=$(mktemp -d "$PWD/timestamp.XXXXXX")
trap 'rm -rf "$dir"' EXIT
trap 'exit 1' INT TERM
status=0
fail() {
    echo "$*"
    status=1
}
# verify FILE [OPTION...]: osslsigncode's word on FILE, in $dir/verify.
verify() {
    file=$1
    shift
    "$osslsigncode" verify -CAfile "$ca" -TSA-CAfile "$tsa_ca" "$@" -in "$file" >"$dir/verify" 2>&1
}
# sign_again OUT [CMAKE_DEFINITION...]: UNSIGNED, signed as the build signs
# it, into OUT, with the timestamp servers or authority that the definitions
# name (none by default).
sign_again() {
    out=$1
    shift
    rm -rf "$dir/record"
    cp "$unsigned" "$out"
    cmake -D SETTINGS="$settings" -D PROGRAM="$out" -D RECORD="$dir/record" \
        -D DESCRIPTION="$description" -D EPOCH="$epoch" "$@" -P "$sign_cmake" >"$dir/sign" 2>&1
}

# osslsigncode 2.9 (Debian 13) and 2.5 (Debian 12) word the timestamp so.
stamp_line='^[[:space:]]*(Timestamp time|The signature is timestamped): '
if verify "$signed"; then
    [ "$(grep -cE "$stamp_line" "$dir/verify")" = 1 ] ||
        fail "$signed does not carry one timestamp."
    grep -qx 'Timestamp Server Signature verification: ok' "$dir/verify" ||
        fail "$signed's timestamp does not verify against $tsa_ca."
    grep -qx '[[:space:]]*Hash Algorithm: sha256' "$dir/verify" ||
        fail "$signed's timestamp is not made over SHA-256."
    stamped=$(date -d "$(sed -nE "s/$stamp_line//p" "$dir/verify" | head -n 1)" +%s)
    [ "$stamped" -ge "$epoch" ] && [ "$stamped" -le "$(date +%s)" ] ||
        fail "$signed was timestamped at $stamped, not between the sources' date, $epoch, and now."
    # The signer's own certificate comes first.
    expiry=$(sed -n 's/^[[:space:]]*notAfter : //p' "$dir/verify" | head -n 1)
    after=$(($(date -d "$expiry" +%s) + 86400))
else
    cat "$dir/verify"
    fail "$signed does not verify against $ca with its timestamp."
    exit "$status"
fi

# After the certificate's expiry, the timestamp alone keeps it valid.
verify "$signed" -time "$after" || {
    cat "$dir/verify"
    fail "$signed does not verify a day after its certificate expired, on $(date -u -d "@$after")."
}
sign_again "$dir/$name" || { cat "$dir/sign"; fail "$unsigned could not be signed again without a timestamp."; }
verify "$dir/$name" || { cat "$dir/verify"; fail "$unsigned signed without a timestamp does not verify today."; }
verify "$dir/$name" -time "$after" &&
    fail "$unsigned signed without a timestamp verifies after its certificate expired: the check proves nothing."

if [ -n "$refusals" ]; then
    cmake -D OPENSSL="$(command -v openssl)" -D DIR="$dir/foreign" \
        -P "$(dirname "$0")/../../packaging/signing/throwaway-timestamp-authority.cmake"
    sign_again "$dir/$name" -D AUTHORITY="$dir/foreign" ||
        { cat "$dir/sign"; fail "$unsigned could not be signed with another authority's timestamp."; }
    "$osslsigncode" verify -CAfile "$ca" -TSA-CAfile "$dir/foreign/ca.pem" -in "$dir/$name" >/dev/null 2>&1 ||
        fail "The other authority's timestamp does not verify against its own CA."
    # It is refused; today the certificate alone still holds.
    verify "$dir/$name" || true
    grep -qx 'Timestamp Server Signature verification: failed' "$dir/verify" ||
        fail "A timestamp from an authority outside $tsa_ca is taken."
    verify "$dir/$name" -time "$after" &&
        fail "A file timestamped by an authority outside $tsa_ca verifies after its certificate expired."
    # Nothing listens on these ports of this machine's own address. Of a
    # list, the first server that answers stamps, wherever it stands.
    for servers in "@url@;http://127.0.0.1:9/" "http://127.0.0.1:9/;@url@"; do
        sign_again "$dir/$name" -D AUTHORITY="$dir/foreign" -D "SERVERS=$servers" || {
            cat "$dir/sign"
            fail "$unsigned could not be signed with the timestamp servers $servers, of which one answers."
            continue
        }
        "$osslsigncode" verify -CAfile "$ca" -TSA-CAfile "$dir/foreign/ca.pem" -in "$dir/$name" >"$dir/verify" 2>&1
        grep -qx 'Timestamp Server Signature verification: ok' "$dir/verify" ||
            fail "Signed with the timestamp servers $servers, $name carries no timestamp of the one that answers."
    done
    servers="http://127.0.0.1:1/;http://127.0.0.1:9/"
    if sign_again "$dir/$name" -D SERVERS="$servers"; then
        fail "Signing with timestamp servers that do not answer succeeds."
    else
        [ "$(grep -c 'could not be signed with a timestamp' "$dir/sign")" = 1 ] &&
            grep -qF "could not be signed with a timestamp from any of: http://127.0.0.1:1/, http://127.0.0.1:9/." "$dir/sign" || {
            cat "$dir/sign"
            fail "Signing with timestamp servers that do not answer does not fail in one line that names them."
        }
        cmp -s "$dir/$name" "$unsigned" || fail "A signing that failed for its timestamp left $name changed."
    fi
fi
exit "$status"

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Makes in DIR a throwaway SoftHSM2 token, as a releaser's token holds a
# code-signing key: the key of a throwaway certificate, and the certificate
# beside it, under the label code-signing. DIR gets softhsm2.conf, for
# SOFTHSM2_CONF, the token's own folder, its PIN in the file pin, and the
# certificate's CA as ca.pem; the key is in the token alone. Nothing goes to
# the system's token folder.
#
# usage: make-token.sh P11TOOL OPENSSL MODULE DIR
#   MODULE is SoftHSM2's PKCS#11 module
set -eu
p11tool=$1 openssl=$2 module=$3 dir=$4
rm -rf "$dir"
mkdir -p "$dir/tokens"
printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' "$dir" >"$dir/softhsm2.conf"
export SOFTHSM2_CONF="$dir/softhsm2.conf"
cmake -D OPENSSL="$openssl" -D DIR="$dir/certificate" -P "$(dirname "$0")/../../packaging/signing/throwaway-certificate.cmake"
# Throwaway PINs: the token and this build tree go together. The PIN file
# only its owner reads, as a releaser keeps theirs.
(umask 077 && od -An -N12 -tx1 /dev/urandom | tr -d ' \n' >"$dir/pin" && echo >>"$dir/pin")
so_pin=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
softhsm2-util --init-token --free --label bitfacts-test --so-pin "$so_pin" --pin "$(head -n 1 "$dir/pin")" >/dev/null
for what in privkey certificate; do
    file=$dir/certificate/key.pem
    [ "$what" = privkey ] || file=$dir/certificate/cert.pem
    GNUTLS_PIN=$(head -n 1 "$dir/pin") "$p11tool" --provider "$module" --batch --login --write \
        "--load-$what" "$file" --label code-signing --id 01 pkcs11:token=bitfacts-test >/dev/null
done
mv "$dir/certificate/ca.pem" "$dir/ca.pem"
rm -rf "$dir/certificate"

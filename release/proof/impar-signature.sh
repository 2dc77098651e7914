# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the published signature of impar.exe,
# attached as a rebuilder does.

# check_impar_signature: this Debian's osslsigncode attaches the published
# signature of impar.exe to the program as it was built, as a rebuilder
# does, and gets the .zip's impar.exe to the bit: Debian 13's takes it as it
# is, Debian 12's by way of PEM.
check_impar_signature() {
    local signature="bitfacts-$version-Windows-x86-impar.exe.p7s"
    [ "$release" != bookworm ] ||
        in_root root /tmp/dist "openssl pkcs7 -inform DER -in $signature -out /tmp/signature.pem" || return 1
    [ "$release" = bookworm ] || cp "$dist/$signature" "$root/tmp/signature.pem"
    in_root root /tmp/dist "unzip -p bitfacts-$version-Windows-x86.zip '*/bin/impar.exe' >/tmp/released.exe &&
        osslsigncode attach-signature -sigin /tmp/signature.pem -CAfile /tmp/code-signing-ca.pem \
            -in /tmp/impar.exe.unsigned -out /tmp/attached.exe >/tmp/attach.out 2>&1" || {
        echo "osslsigncode on $release cannot attach $signature:" >&2
        cat "$root/tmp/attach.out" >&2
        return 1
    }
    cmp -s "$root/tmp/attached.exe" "$root/tmp/released.exe" ||
        { echo "$signature attached on $release does not give the released impar.exe." >&2; return 1; }
    echo "On $release, osslsigncode attaches the published signature of impar.exe to the program as built and gets the released one."
}

#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# The fingerprints of what signs for the OpenPGP key in FILE, as gpgv and
# apt name the signer, a line each: its valid signing subkeys, or the key
# itself if it has none and signs. gpg reads FILE in HOME, a gpg home.
#
# usage: signing-subkeys.sh HOME FILE
set -eu
[ $# -eq 2 ] || { echo "usage: signing-subkeys.sh HOME FILE" >&2; exit 2; }
gpg --homedir "$1" --batch --with-colons --show-keys "$2" 2>/dev/null | awk -F: '
    $1 == "pub" || $1 == "sub" { kind = ($12 ~ /s/ && $2 != "r" && $2 != "e") ? $1 : "" }
    $1 == "fpr" && kind != "" { found[kind] = found[kind] $10 "\n"; kind = "" }
    END { printf "%s", found["sub"] != "" ? found["sub"] : found["pub"] }'

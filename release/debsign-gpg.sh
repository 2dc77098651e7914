#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# gpg for debsign (debsign -p), signing as the release signs: in the gpg
# home BITFACTS_DEBSIGN_HOME, with the passphrase in the file
# BITFACTS_DEBSIGN_PASSPHRASE_FILE if one is named, and with each of the
# keys BITFACTS_DEBSIGN_KEYS, blank-separated, the first of which debsign
# names itself (-k): through a change of key, the old one and the new. It
# takes debsign's arguments as gpg does.
set -eu
first=yes
for key in $BITFACTS_DEBSIGN_KEYS; do
    [ -z "$first" ] || { first='' && continue; }
    set -- --local-user "$key" "$@"
done
[ -z "${BITFACTS_DEBSIGN_PASSPHRASE_FILE:-}" ] ||
    set -- --pinentry-mode loopback --passphrase-file "$BITFACTS_DEBSIGN_PASSPHRASE_FILE" "$@"
exec gpg --homedir "$BITFACTS_DEBSIGN_HOME" --batch --quiet --no-tty --no-auto-check-trustdb --digest-algo SHA512 "$@"

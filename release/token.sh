# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh

# Sourced by build.sh and prove.sh: the PKCS#11 token that holds the
# code-signing key, named by BITFACTS_SIGNING_PKCS11_MODULE and _KEY.
#
#   token_of KEY        the URI of the token that the PKCS#11 URI KEY names a
#                       key in
#   serve_token DIR     serves it into a build root at DIR, its server's
#                       stop pushed on the exit stack (on-exit.sh)
#   stop_serving_token

# token_of KEY: the URI of the token that the PKCS#11 URI KEY names a key in.
token_of() {
    printf '%s\n' "$1" | sed 's/?.*//; s/^pkcs11://' | tr ';' '\n' |
        grep -E '^(token|manufacturer|serial|model)=' | paste -sd';' | sed 's/^/pkcs11:/'
}

# serve_token DIR: p11-kit serves the token of the code-signing key, through
# this machine's module, at DIR/socket, in the root: its key stays where it
# is, and the root's p11-kit client module signs with it.
serve_token() {
    token_socket=$(mktemp -d "${TMPDIR:-/tmp}/bitfacts-token.XXXXXX")
    p11-kit server -f --provider "$BITFACTS_SIGNING_PKCS11_MODULE" -n "$token_socket/socket" \
        "$(token_of "$BITFACTS_SIGNING_PKCS11_KEY")" >"$token_socket/server.log" 2>&1 9>&- &
    token_server=$!
    on_exit stop_serving_token
    for attempt in $(seq 100); do
        [ ! -S "$token_socket/socket" ] || break
        kill -0 "$token_server" 2>/dev/null && [ "$attempt" -lt 100 ] || {
            echo "p11-kit cannot serve the token of $BITFACTS_SIGNING_PKCS11_KEY: $(tail -n 1 "$token_socket/server.log")" >&2
            return 1
        }
        sleep 0.2
    done
    mkdir -p "$1"
    mount --bind "$token_socket" "$1"
    token_mount=$1
}

# stop_serving_token: once the release is built and signed.
stop_serving_token() {
    [ -z "${token_mount:-}" ] || umount "$token_mount" 2>/dev/null || true
    [ -z "${token_server:-}" ] || { kill "$token_server" 2>/dev/null || true; wait "$token_server" 2>/dev/null || true; }
    [ -z "${token_socket:-}" ] || rm -rf "$token_socket"
    token_mount='' token_server='' token_socket=''
}

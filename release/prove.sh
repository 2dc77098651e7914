#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The release's proof, its last step: proves the release in DIST where users
# take it, published as RELEASING.md says, on fresh roots of Debian 12 and
# 13, each through the checks that release/proof/checks lists
# (release-proof.sh), side by side with the release command's refusals
# (proof/refusals.sh). It says which check failed, on which Debian, with
# that check's log. release.sh runs it once the release is made.
#
# usage: prove.sh NAME=VALUE...
#
#   dist           the release, as it is to be published
#   proof          the folder for the proof's repositories, keys and logs,
#                  which holds impar.exe as the build made it, unsigned
#   commit         the commit released
#   key_home       the gpg home that the release keys are open in
#                  (release-key.sh), where the proof makes its own keys
#   own_home       the releaser's own gpg home that holds them, or empty
#   own_passphrase the file of their passphrase there, or empty
#   release_key    the fingerprint of the release key
#   release_keys   those of the keys that sign, blank-separated
#   key            the release key's file (--key), or empty
#   previous       the previous release's repository, or empty
#   url            the repository's address (--url)
#   published      a rebuild's folder of what the release published, or empty
#   no_tests       non-empty for a rehearsal, which skips what it marks so
#   timestamp_url  the timestamp servers (--timestamp-url), or empty
#   no_timestamp   non-empty for --no-timestamp
#
# What signs impar.exe, as the refusals give it to the release command, it
# reads from the BITFACTS_SIGNING_* environment.
set -eu

settings="dist proof commit key_home own_home own_passphrase release_key release_keys key previous url published no_tests timestamp_url no_timestamp"

usage() {
    echo "usage: prove.sh NAME=VALUE..., with NAME one of: $settings" >&2
    exit 2
}

cd "$(dirname "$0")/.."
. scripts/setup.sh
. scripts/on-exit.sh
. scripts/debian-root.sh
. release/facts.sh
. release/release-key.sh
. release/repository-steps.sh
. release/token.sh
. release/release-proof.sh
take_settings "$settings" "$@" || usage
[ -n "$dist" ] && [ -n "$proof" ] && [ -n "$commit" ] && [ -n "$key_home" ] && [ -n "$release_key" ] &&
    [ -n "$release_keys" ] && [ -n "$url" ] || usage
log=build/release.log
release_facts "$commit" || exit 1
# The options that the refusals give the release command with theirs: the
# address and the timestamp servers that this release was given.
# shellcheck disable=SC2034 # read by the refusals
addressing="--url $url" stamping=''
[ -z "$timestamp_url" ] || stamping="--timestamp-url $timestamp_url"
# shellcheck disable=SC2034
[ -z "$no_timestamp" ] || stamping=--no-timestamp
# The roots' shared cache keeps no .deb of ours: the next proof downloads
# its own.
on_exit 'rm -f "$apt_cache"/*/bitfacts_*.deb "$apt_cache"/*/bitfacts-*.deb'

prepare_proof

# The clients and the refusals side by side, each with a log of its own,
# shown in turn, as PID:NAME. A client's root is its own to remove; the
# rest is this shell's to clean up. A rebuild, which has no key of the
# release's, tries the clients alone: the release tried its refusals with
# its keys.
parts="bookworm trixie"
[ -n "$published" ] || parts="$parts refusals"
proving=''
# Each check that starts says so here, so that no minute passes unsaid.
exec 4>&1
echo "The proof: $parts, side by side."
for part in $parts; do
    (
        new_exit_stack
        # The check that it is at, which a failure names (at_check).
        check_file=$proof/$part.check
        rm -f "$check_file"
        began=$(date +%s)
        case $part in
        refusals) try_refusals ;;
        *) try_release "$part" ;;
        esac
        echo "The proof's $part took $(($(date +%s) - began)) s."
    ) >"$proof/$part.log" 2>&1 &
    proving="$proving $!:$part"
    on_exit "kill $! 2>/dev/null || true; wait $! 2>/dev/null || true"
done
failed=''
for job in $proving; do
    part=${job#*:} check=''
    status=0
    wait "${job%%:*}" || status=$?
    dismiss "kill ${job%%:*} 2>/dev/null || true; wait ${job%%:*} 2>/dev/null || true"
    if [ "$status" -ne 0 ]; then
        check=$(cat "$proof/$part.check" 2>/dev/null) || true
        if [ -n "$check" ]; then
            failed="$failed, $part at its check \"$check\""
        else
            failed="$failed, $part before its first check"
        fi
    fi
    cat "$proof/$part.log"
    # A client's failed check, whose log its part has not shown.
    if [ -n "$check" ] && [ -e "$proof/$part.$check.log" ]; then
        echo "The log of $part's check \"$check\":"
        cat "$proof/$part.$check.log"
    fi
done
[ -z "$failed" ] || { echo "The proof failed: ${failed#, }." >&2; exit 1; }

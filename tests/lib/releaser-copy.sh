# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # src and work are the test's

# Sourced by a test that runs the release command as a releaser would, with
# src and work set: skips the test unless it runs as root, as the command
# must; clears the releaser's own settings; and makes a releaser of the
# test's own, with a HOME in work, a gpg home of its own (GNUPGHOME), and a
# copy of the sources in $work/bitfacts, a git repository of one commit, in
# which the test goes on. All of it goes when the test ends.
[ "$(id -u)" = 0 ] || { echo "The release command runs as root alone: skipped."; exit 77; }
. "$src/tests/lib/own-credentials.sh"
rm -rf "$work"
mkdir -p "$work/home" "$work/bitfacts"
# The agent's sockets go in the gpg home, whose path has at most 107 bytes.
GNUPGHOME=$(mktemp -d "${TMPDIR:-/tmp}/bitfacts-releaser.XXXXXX")
export GNUPGHOME HOME="$work/home" GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=releaser \
    GIT_AUTHOR_EMAIL=releaser@invalid GIT_COMMITTER_NAME=releaser GIT_COMMITTER_EMAIL=releaser@invalid
trap 'gpgconf --kill all 2>/dev/null; rm -rf "$GNUPGHOME" "$work"' EXIT
trap 'exit 1' INT TERM
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/bitfacts" -xf -
cd "$work/bitfacts" || exit 1
{ git init --quiet && git add -A && git commit --quiet -m sources; } >/dev/null

# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh

# Sourced by a test that builds with throwaway credentials of its own: it
# clears every setting by which a releaser names theirs, whichever the
# release exported (a token's, a certificate's, a timestamp server's, a
# release key's: BITFACTS_*, and CODE_SIGNING_* in the environment), and
# SOURCE_DATE_EPOCH.
# shellcheck disable=SC2046 # a word a name
unset SOURCE_DATE_EPOCH $(env | sed -n 's/^\(\(BITFACTS\|CODE_SIGNING\)_[A-Za-z0-9_]*\)=.*/\1/p')

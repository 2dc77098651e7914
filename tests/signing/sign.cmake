# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Signs PROGRAM in place as the build signs, with the build's SETTINGS, into
# the record RECORD, but with the timestamp servers SERVERS (a list; none if
# empty) in place of the build's, and the throwaway authority in AUTHORITY
# served while it signs, at the address @url@ in SERVERS (or alone).
#
# usage: cmake -D SETTINGS=... -D PROGRAM=... -D RECORD=... -D DESCRIPTION=...
#              -D EPOCH=... [-D SERVERS=...] [-D AUTHORITY=...] -P sign.cmake
include(${SETTINGS})
set(program ${PROGRAM})
set(record ${RECORD})
set(description ${DESCRIPTION})
set(epoch ${EPOCH})
set(signature)
set(timestamp_servers "${SERVERS}")
set(timestamp_authority "${AUTHORITY}")
include(${sign_program})

# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh

# Sourced by the scripts and the tests that look at the machine for what a
# build started or mounted. Other builds run beside it, each in a root of
# its own, perhaps at the very same paths, and a root does not hide their
# processes: what is theirs must never be taken for its own.
#
#   processes_in ROOT   the processes whose root folder is ROOT ("/" for
#                       this one's own), told by device and inode, a line
#                       each
#   mounts_below DIR    what is mounted at DIR or below it, a line each, the
#                       deepest first; a root lists only its own mounts

processes_in() {
    [ -n "$1" ] || return 1
    # A process that ends meanwhile, or whose root this user may not read,
    # is not listed.
    find -L /proc/[0-9]*/root -maxdepth 0 -samefile "$1/" 2>/dev/null | cut -d/ -f3
}

# /proc/mounts writes a blank as \040.
mounts_below() {
    awk -v dir="${1%/}" '{ gsub(/\\040/, " ", $2) }
        $2 == dir || index($2, dir "/") == 1 { print $2 }' /proc/mounts | sort -r
}

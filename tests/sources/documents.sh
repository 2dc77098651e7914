#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The documents stay true to what they name: each option that README.md,
# RELEASING.md or CONTRIBUTING.md gives scripts/release.sh is one that its
# usage lists, and the other commands are given none, each file of ours that
# they name is there, and each setting that they name (BITFACTS_...,
# CODE_SIGNING_...) is read by the build or a script; and each address that
# they clone from or write to is the one that debian/control gives: the
# sources' (Vcs-Git), which CONTRIBUTING.md clones, and the maintainers'. So
# a renamed option, file or setting, or a moved address, fails, until its
# reader's document says the new name.
#
# usage: documents.sh SOURCE_DIR
set -eu
export LC_ALL=C
cd "$1"
documents="README.md RELEASING.md CONTRIBUTING.md SECURITY.md"
control=packaging/deb/debian/control
sources=$(sed -n 's/^Vcs-Git: //p' "$control")
maintainers=$(sed -n 's/^Maintainer: .*<\(.*\)>$/\1/p' "$control")
[ -n "$sources" ] && [ -n "$maintainers" ] ||
    { echo "$control gives no Vcs-Git, or no Maintainer with an address."; exit 1; }

# The release command's usage, as it prints it for an option it does not know.
usage=$(sh scripts/release.sh --no-such-option 2>&1 || true)
case $usage in
usage:*) ;;
*) echo "scripts/release.sh does not print its usage for an option that it does not know: $usage"; exit 1 ;;
esac
problems=$(for document in $documents; do
    # Each use of the command, in a block or in a code span, to its end.
    grep -oE 'scripts/release\.sh( [^`]*)?' "$document" | grep -oE -- '--[a-z][a-z-]*' | sort -u |
        while read -r option; do
            printf '%s\n' "$usage" | grep -qE -- "(\[| )$option( |\]|$)" ||
                echo "$document gives scripts/release.sh $option, which its usage does not list."
        done
    # The other commands take no option.
    grep -oE 'scripts/[a-z-]+\.sh( [^`]*)?' "$document" | grep -v '^scripts/release\.sh' |
        grep -E -- ' --?[a-z]' | sort -u | while read -r use; do
            echo "$document gives \"$use\", but ${use%% *} takes no option."
        done
    # Files and folders of ours, as the documents name them.
    grep -oE '`(scripts|release|packaging|tests|cmake|man|bits|flush|impar|ones_tally|\.ci|\.reuse)/[A-Za-z0-9_./-]*`' \
        "$document" | tr -d '`' | sort -u | while read -r path; do
        [ -e "$path" ] || echo "$document names $path, which is not there."
    done
    grep -ohE '\b(BITFACTS|CODE_SIGNING)_[A-Z0-9_]+' "$document" | sort -u | while read -r setting; do
        grep -rqw "$setting" scripts release packaging cmake CMakeLists.txt ||
            echo "$document names $setting, which nothing reads."
    done
    grep -oE 'git clone [^ ]+' "$document" | cut -d' ' -f3 | sort -u | while read -r address; do
        [ "$address" = "$sources" ] || echo "$document clones $address, not $sources, the sources' Vcs-Git."
    done
    grep -oE '[A-Za-z0-9._+-]+@[A-Za-z0-9.-]+\.[A-Za-z]+' "$document" | sort -u | while read -r address; do
        [ "$address" = "$maintainers" ] || echo "$document writes to $address, not $maintainers, the maintainers' address."
    done
done
grep -qF "    git clone $sources " CONTRIBUTING.md || echo "CONTRIBUTING.md does not clone $sources.")
[ -z "$problems" ] || { echo "$problems"; exit 1; }

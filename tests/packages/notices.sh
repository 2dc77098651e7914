#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Checks a package's licence notices against what the linker took in, as the
# programs' map files record it: the Debian package of every object file and
# of every archive that gave a member has its notice, and nothing else is
# there: no other package's notice, and no file that is no notice.
#
# usage: notices.sh archive DIR MAP...
#   DIR holds the notices: PACKAGE.copyright, each Debian's copyright file
# usage: notices.sh deb COPYRIGHT MAP...
#   COPYRIGHT, in Debian's machine-readable format, names each PACKAGE VERSION
set -eu
export LC_ALL=C

kind=$1 notices=$2
shift 2
used=$(
    for map in "$@"; do
        sed -n -e 's/^LOAD \(\/.*\.o\)$/\1/p' -e 's/^\(\/[^ (]*\.a\)(.*/\1/p' "$map"
    done | sort -u | while read -r file; do
        dpkg -S "$(realpath -s "$file")" | cut -d: -f1
    done | sort -u
)
status=0
case $kind in
archive)
    noted=$(cd "$notices" && ls -A | sed 's/\.copyright$//' | sort)
    for package in $used; do
        cmp -s "$notices/$package.copyright" "/usr/share/doc/$package/copyright" ||
            { echo "no notice, or not Debian's, for $package"; status=1; }
    done
    ;;
deb)
    head -n 1 "$notices" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        { echo "$notices is not in Debian's machine-readable format"; status=1; }
    # Words wrap across lines there.
    text=$(tr '\n' ' ' <"$notices" | tr -s ' ')
    noted=$(echo "$text" | grep -o '[a-z0-9][a-z0-9+.-]* [0-9][^ ]* (' | cut -d' ' -f1 | sort -u)
    for package in $used; do
        version=$(dpkg-query -W -f='${Version}' "$package")
        echo "$text" | grep -qF "$package $version (" ||
            { echo "$notices does not name $package $version"; status=1; }
    done
    ;;
esac
if [ "$noted" != "$used" ]; then
    printf 'The notices are for:\n%s\nThe link took code from:\n%s\n' "$noted" "$used"
    status=1
fi
exit "$status"

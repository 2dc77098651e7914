#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Writes DIR/index.html, the page of the release of VERSION in DIR: a link
# to each of its files but the apt repository's, which uscan finds the
# source archive by, as the watch file reads the site's root, on a server
# that lists no folder; and to the source package of each version that the
# repository in DIR/apt serves, in its pool, published at REPOSITORY, a
# path below the page's folder.
#
#   index-page.sh DIR VERSION REPOSITORY
set -eu
dir=$1 version=$2 repository=$3
cd "$dir"
# links: a list item linking each path of standard input.
links() {
    LC_ALL=C sort | sed 's|.*|<li><a href="&">&</a></li>|'
}
# shellcheck disable=SC2094 # find leaves index.html out
{
    printf '<!DOCTYPE html>\n<html lang="en">\n<meta charset="utf-8">\n<title>bitfacts %s</title>\n' "$version"
    printf '<h1>bitfacts %s</h1>\n<ul>\n' "$version"
    find . -path ./apt -prune -o -type f ! -name index.html -print | sed 's|^\./||' | links
    printf '</ul>\n<h2>The source package of each version in the repository</h2>\n<ul>\n'
    (cd apt && find pool -type f ! -name '*.deb') | awk -v repository="$repository" '{ print repository "/" $0 }' | links
    printf '</ul>\n</html>\n'
} >index.html

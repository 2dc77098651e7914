#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Writes DIR/index.html, the page of the release of VERSION in DIR: a link
# to each of its files but the apt repository's, which uscan finds the
# source archive by, as the watch file reads the site's root, on a server
# that lists no folder.
#
#   index-page.sh DIR VERSION
set -eu
dir=$1 version=$2
cd "$dir"
# shellcheck disable=SC2094 # find leaves index.html out
{
    printf '<!DOCTYPE html>\n<html lang="en">\n<meta charset="utf-8">\n<title>bitfacts %s</title>\n' "$version"
    printf '<h1>bitfacts %s</h1>\n<ul>\n' "$version"
    find . -path ./apt -prune -o -type f ! -name index.html -print | sed 's|^\./||' | LC_ALL=C sort |
        sed 's|.*|<li><a href="&">&</a></li>|'
    printf '</ul>\n</html>\n'
} >index.html

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Checks the date that the packages record, against values worked out here
# in UTC by Python, not by the build's own rule, with every build made in the
# time zone UTC+14: sources that are not a git checkout are dated by the
# CHANGELOG.md entry of the version (and two such builds, in folders of
# different names, give the same packages); a git checkout, and an archive
# that git archive made of it, by the last commit, as are copies of sources
# that are such an archive, and a checkout that git does not read, being
# another user's, is refused; and a SOURCE_DATE_EPOCH set in the environment
# wins over all, also when it was set for configuring alone; set
# throughout, it dates the .deb too, as the deb target makes it, and its
# SBOM, which are otherwise dated by the Debian changelog. A Windows
# build's impar.exe is signed at that date, as openssl reads its signature,
# in the .zip and as "cmake --install" installs it with no date in the
# environment, and so is the installer; the builds sign with one
# certificate, given as PEM files or, for the second, as a PKCS#12 file with
# a password. Installers of other dates have package codes of their own:
# Windows Installer takes two packages with one code for the same package.
#
# usage: dates.sh SOURCE_DIR WORK_DIR VERSION PACKAGE... -- CMAKE_ARG...
#   a PACKAGE that is a .deb is made in the last build alone
set -eu
# Its builds sign with a certificate of their own: not the one, nor the
# published signature, that a release names in the environment.
. "$(dirname "$0")/../lib/own-credentials.sh"
export LC_ALL=C

src=$1 work=$2 version=$3
shift 3
packages='' deb=''
while [ "$1" != -- ]; do
    case $1 in
    *.deb) deb=$1 ;;
    *) packages="$packages $1" ;;
    esac
    shift
done
shift
checker="$(dirname "$0")/../lib/package_records.py"
status=0
signing='' at_configure=''
case $packages in
*.zip*) signing=yes ;;
esac

# utc EXPRESSION: the epoch of what Python makes of EXPRESSION, in which
# "value" is the next argument.
utc() {
    python3 -c "import datetime, sys; value = sys.argv[2]; print(int(($1).timestamp()))" "$1" "$2"
}

# archive: what git archive makes of the sources as they are, uncommitted
# changes and new files included: of a commit of the working tree, dated as
# the last commit, whose objects are written to $work alone.
archive() {
    (
        GIT_ALTERNATE_OBJECT_DIRECTORIES=$(git -C "$src" rev-parse --path-format=absolute --git-path objects) || exit 1
        export GIT_INDEX_FILE="$work/index" GIT_OBJECT_DIRECTORY="$work/objects" GIT_ALTERNATE_OBJECT_DIRECTORIES \
            GIT_AUTHOR_NAME=dates GIT_AUTHOR_EMAIL=dates@invalid GIT_COMMITTER_NAME=dates \
            GIT_COMMITTER_EMAIL=dates@invalid GIT_COMMITTER_DATE="$committed"
        mkdir -p "$GIT_OBJECT_DIRECTORY"
        git -C "$src" add -A
        git -C "$src" archive "$(git -C "$src" commit-tree -p HEAD -m "the working tree" "$(git -C "$src" write-tree)")"
    )
}

# build DIR HOW CMAKE_ARG...: builds and packages, in the time zone UTC+14,
# a copy of the sources in DIR: a plain copy without .git, a copy with it
# (HOW is git), or what git archive makes of them (archive).
build() {
    dir=$1 how=$2
    shift 2
    mkdir -p "$dir"
    case $how in
    git) tar -C "$src" --exclude=./build -cf - . ;;
    archive) archive ;;
    *) tar -C "$src" --exclude=./build --exclude=./.git -cf - . ;;
    esac | tar -C "$dir" -xf -
    if [ -n "$signing" ]; then
        set -- "$@" -DCODE_SIGNING_CERT="$work/cert.pem" -DCODE_SIGNING_KEY="$work/key.pem"
    fi
    {
        TZ='<+14>-14' env $at_configure cmake -S "$dir" -B "$dir/build" -DBUILD_TESTING=OFF "$@" &&
            TZ='<+14>-14' cmake --build "$dir/build" &&
            (cd "$dir/build" && TZ='<+14>-14' cpack) && {
            [ -z "$signing" ] ||
                env -u SOURCE_DATE_EPOCH cmake --install "$dir/build" --prefix "$dir/installed"
        }
    } >"$work/log" 2>&1 || {
        cat "$work/log"
        exit 1
    }
}

# signed_at PROGRAM: the signing time in PROGRAM's signature, as openssl prints it.
signed_at() {
    rm -f "$work/signature.pem"
    osslsigncode extract-signature -pem -in "$1" -out "$work/signature.pem" >/dev/null &&
        openssl pkcs7 -print -in "$work/signature.pem" |
        sed -n '/signingTime/,/UTCTIME/s/^ *UTCTIME://p'
}

# expect DIR EPOCH WHAT: the packages in DIR record EPOCH, as WHAT says they
# should, and impar.exe was signed then.
expect() {
    for package in $packages; do
        (cd "$1/build" && python3 "$checker" "$2" "$package") || {
            echo "$package does not record $3."
            status=1
        }
        case $package in
        *.zip)
            python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' \
                "$1/build/$package" "${package%.zip}/bin/impar.exe" >"$work/impar.exe"
            when=$(date -u -d "@$2" '+%b %e %H:%M:%S %Y GMT')
            for program in "$work/impar.exe" "$1/installed/bin/impar.exe"; do
                [ "$(signed_at "$program")" = "$when" ] || {
                    echo "$program was not signed at $3, $when."
                    status=1
                }
            done
            ;;
        *.msi)
            [ "$(signed_at "$1/build/$package")" = "$(date -u -d "@$2" '+%b %e %H:%M:%S %Y GMT')" ] || {
                echo "$package was not signed at $3."
                status=1
            }
            echo "$2 $(msiinfo suminfo "$1/build/$package" | sed -n 's/^Revision number (UUID): //p')" >>"$work/codes"
            ;;
        esac
    done
}

rm -rf "$work"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
mkdir -p "$work"
if [ -n "$signing" ]; then
    openssl req -x509 -newkey rsa:3072 -sha256 -nodes -days 30 -subj "/CN=dates" \
        -addext "extendedKeyUsage = codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" \
        >/dev/null 2>&1
    echo "not a real password" >"$work/password"
    openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" \
        -passout "file:$work/password" -out "$work/cert.p12"
fi

entry=$(sed -n "s/^## \[$version\] - \([0-9-]*\)\$/\1/p" "$src/CHANGELOG.md")
plain=$(utc 'datetime.datetime.strptime(value, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)' "$entry")
plain_date="the CHANGELOG.md date of $version, $entry, at midnight UTC"
# Sources that git archive made carry their commit's time, which tar gave
# every file as it unpacked them: a copy of them is dated by it.
# shellcheck disable=SC2016 # git's placeholder, as written
if ! grep -qF '$Format:%ct$' "$src/packaging/packaging.cmake"; then
    plain=$(stat -c %Y "$src/CMakeLists.txt")
    plain_date="the time of the commit that git archive made the sources of, $(date -u -d "@$plain")"
fi
build "$work/one/bitfacts" "" "$@"
if [ -n "$signing" ]; then
    build "$work/two/sources" "" "$@" -DCODE_SIGNING_PKCS12="$work/cert.p12" \
        -DCODE_SIGNING_PASSWORD_FILE="$work/password"
else
    build "$work/two/sources" "" "$@"
fi
for package in $packages; do
    cmp "$work/one/bitfacts/build/$package" "$work/two/sources/build/$package" || status=1
done
expect "$work/one/bitfacts" "$plain" "$plain_date"

if [ -e "$src/.git" ]; then
    committed=$(git -C "$src" log -1 --format=%cI)
    for how in git archive; do
        build "$work/$how/bitfacts" $how "$@"
        expect "$work/$how/bitfacts" "$(utc 'datetime.datetime.fromisoformat(value)' "$committed")" \
            "the time of the last commit, $committed ($how)"
    done
    # A checkout that another user owns, git does not read: it is not dated
    # by CHANGELOG.md instead, but its configure stops and says how to
    # trust it. Only root may give it away; no setting of root's applies.
    if [ "$(id -u)" -eq 0 ]; then
        chown -R 65534:65534 "$work/git/bitfacts"
        if HOME=$work GIT_CONFIG_NOSYSTEM=1 cmake -S "$work/git/bitfacts" -B "$work/theirs" -DBUILD_TESTING=OFF \
            "$@" >"$work/log" 2>&1 || ! grep -q 'safe.directory' "$work/log"; then
            cat "$work/log"
            echo "A checkout that another user owns was configured, or not refused with how to trust it."
            status=1
        fi
    fi
fi

# Dates that no commit or entry has: 2011-03-13, 07:06:40 UTC, set for
# configuring alone, and 2009-02-05, 23:59:59 UTC, set throughout: a day of
# one digit, and in the builds' time zone the next day.
at_configure=SOURCE_DATE_EPOCH=1300000000
rm -rf "$work/one/bitfacts/build" "$work/one/bitfacts/installed"
build "$work/one/bitfacts" "" "$@"
expect "$work/one/bitfacts" 1300000000 "SOURCE_DATE_EPOCH, set when configuring"
at_configure=
export SOURCE_DATE_EPOCH=1233878399
rm -rf "$work/one/bitfacts/build" "$work/one/bitfacts/installed"
build "$work/one/bitfacts" "" "$@"
expect "$work/one/bitfacts" "$SOURCE_DATE_EPOCH" "SOURCE_DATE_EPOCH"
if [ -n "$deb" ]; then
    DEB_BUILD_OPTIONS=nocheck sh "$work/one/bitfacts/packaging/deb/debian-package.sh" "$work/one/bitfacts" \
        "$work/one/deb" "$work/one/bitfacts/build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
    (cd "$work/one/bitfacts/build" && python3 "$checker" "$SOURCE_DATE_EPOCH" "$deb") ||
        { echo "$deb does not record SOURCE_DATE_EPOCH."; status=1; }
    created=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["creationInfo"]["created"])' \
        "$work/one/bitfacts/build/$deb.spdx.json")
    [ "$created" = "$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)" ] ||
        { echo "$deb's SBOM was created at $created, not at SOURCE_DATE_EPOCH."; status=1; }
fi
if [ -e "$work/codes" ]; then
    dates=$(sort -u "$work/codes" | cut -d' ' -f1 | uniq -d)
    codes=$(sort -u "$work/codes" | cut -d' ' -f2 | sort | uniq -d)
    [ -z "$dates$codes" ] || {
        echo "The installers of one date have other package codes, or those of other dates one:"
        sort -u "$work/codes"
        status=1
    }
fi
exit "$status"

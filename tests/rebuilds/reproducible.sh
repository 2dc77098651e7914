#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Builds and packages the project twice from scratch, from copies of its
# sources, and checks that the named files come out the same to the bit.
#
# The first build is made as it comes, but for a umask of 0077. The second
# varies, all at once, what Debian's reprotest varies: the folder (a longer
# path, with spaces), the umask (0002), the locale (French), the time zone
# (UTC+14), the user (nobody), the host name, the number of CPUs (one) and
# the order in which the file system lists a folder (disorderfs); and its
# .deb keeps its debug symbols, which the first splits off into
# bitfacts-dbgsym. Neither builds the tests: the suite has run them on these
# very bits. A variation
# that cannot be made here is named, and the test is skipped (exit status
# 77), or with CI=true fails.
#
# usage: reproducible.sh SOURCE_DIR WORK_DIR FILE... -- CMAKE_ARG...
#   FILE  a file of the build or a package, relative to the build folder
# usage: reproducible.sh clean WORK_DIR
#   ends what a run with WORK_DIR left running, and removes what it made,
#   also in the temporary folder: CTest runs it after the test, however the
#   test ended
set -eu
unset SOURCE_DATE_EPOCH
export LC_ALL=C
umask 022

# The second build is made away from the first, in the temporary folder,
# where a user who owns nothing else can reach it; WORK_DIR.outside names it,
# and outlives it, for the suite's check that nothing was left there.
paths() {
    other=$(cat "$work.outside" 2>/dev/null) || other=
    listed="$other/listed" shuffled="$other/second build" home="$other/home" locale="$other/locale"
    first="$work/first/bitfacts"
    second="$shuffled/in a longer path/bitfacts"
}

# as_builder COMMAND...: runs COMMAND as the second build's user.
as_builder() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
    else
        "$@"
    fi
}

# A run killed for its time leaves the disorderfs mount: unmount first.
clean() {
    paths
    if [ -n "$other" ] && [ -d "$other" ]; then
        if mountpoint -q "$shuffled"; then
            fusermount -u "$shuffled" 2>/dev/null || fusermount3 -u "$shuffled" 2>/dev/null ||
                umount "$shuffled" 2>/dev/null || umount -l "$shuffled"
        fi
        mountpoint -q "$shuffled" || rm -rf --one-file-system "$other"
    fi
    rm -rf "$work"
}

if [ "$1" = clean ]; then
    work=$2
    clean
    exit 0
fi

src=$1 work=$2
shift 2
files=
while [ "$1" != -- ]; do
    files="$files $1"
    shift
done
shift

clean
mkdir -p "$work"
mktemp -d "${TMPDIR:-/tmp}/bitfacts-rebuild.XXXXXX" >"$work.outside"
paths
chmod 755 "$other"
trap clean EXIT
trap 'exit 1' INT TERM

# sh -c "$build" DIR CMAKE_ARG...: unpacks the sources from standard input
# into DIR, and builds and packages them there.
# The .deb, where there is one, as its target makes it.
deb=
case $files in
*.deb*) deb=' && cmake --build . --target deb >>"$dir.log" 2>&1' ;;
esac
build='dir=$0
    mkdir -p "$dir" && tar -C "$dir" -xf - &&
    cmake -S "$dir" -B "$dir/build" "$@" >"$dir.log" 2>&1 &&
    cmake --build "$dir/build" >>"$dir.log" 2>&1 &&
    cd "$dir/build" && cpack >>"$dir.log" 2>&1'"$deb"' || { cat "$dir.log"; exit 1; }'
sources() {
    tar -C "$src" --exclude=./build -cf - .
}

# The second build's conditions, as far as they can be made here.
not_varied=
mkdir -p "$listed" "$shuffled" "$home" "$locale"
root=
if [ "$(id -u)" -eq 0 ]; then
    root=yes
    chown 65534:65534 "$listed" "$shuffled" "$home"
    as_builder test -w "$listed" || {
        echo "The second build's user, nobody, cannot reach $other: set TMPDIR to a folder that every user may enter, such as /tmp."
        exit 1
    }
else
    not_varied="$not_varied, the user and the host name (not run as root)"
fi
command -v disorderfs >/dev/null &&
    disorderfs --shuffle-dirents=yes --multi-user=yes "$listed" "$shuffled" >/dev/null 2>&1 ||
    not_varied="$not_varied, the order of directory listings (no disorderfs or FUSE)"
# The locale is made here: it needs nothing installed but Debian's sources.
french=
localedef -i fr_FR -f UTF-8 "$locale/fr_FR.UTF-8" >/dev/null 2>&1 && french=yes ||
    not_varied="$not_varied, the locale (no locale sources)"
# One CPU, any of those this may run on: builds side by side then do not
# all share the first one.
cpu=$(taskset -pc $$ | sed 's/.*: *//' | tr ',' '\n' | while IFS=- read -r low high; do
    seq "$low" "${high:-$low}"
done | shuf -n 1)

# second COMMAND...: runs COMMAND under those conditions.
second() {
    if [ -n "$french" ]; then
        set -- LOCPATH="$locale" LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 "$@"
    fi
    # UTC+14, as on Kiritimati, without the time zone data; and the .deb's
    # debug symbols not split off, which leaves its bits as they are.
    set -- env -i PATH="$PATH" HOME="$home" TZ='<+14>-14' DEB_BUILD_OPTIONS=noautodbgsym "$@"
    if [ -n "$root" ]; then
        set -- unshare --uts sh -c 'echo rebuilt >/proc/sys/kernel/hostname && exec "$@"' sh \
            setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
    fi
    taskset -c "$cpu" "$@"
}

set -- -DBUILD_TESTING=OFF "$@"
sources | (umask 0077 && sh -c "$build" "$first" "$@") || {
    echo "The first build failed, as above."
    exit 1
}
# The first build signs impar.exe and the installer as a build does by
# default; the second attaches the first's published signatures to its own,
# as a rebuilder does, and so gets the first's to the bit only if its
# program and installer before signing are the same. No key is copied for it.
if [ -e "$first/build/signature/impar.exe.p7s" ]; then
    mkdir -p "$other/signing"
    cp "$first/build/"*.p7s "$first/build/signature/ca.pem" "$other/signing/"
    chmod 644 "$other/signing/"*
    set -- "$@" "-DCODE_SIGNING_PUBLISHED=$(echo "$other/signing/"*-impar.exe.p7s)" \
        "-DCODE_SIGNING_CA=$other/signing/ca.pem"
fi
sources | second sh -c "umask 0002 && $build" "$second" "$@" || {
    echo "The second build failed, as above."
    exit 1
}

status=0
for file in $files; do
    cmp "$first/build/$file" "$second/build/$file" || status=1
done
if [ -n "$deb" ] && { ! ls "$first/build/deb/"*-dbgsym_*.deb >/dev/null 2>&1 ||
    ls "$second/build/deb/"*-dbgsym_*.deb >/dev/null 2>&1; }; then
    echo "The first build split no debug symbols off the .deb, or the second did."
    status=1
fi
[ "$status" -eq 0 ] || exit 1
if [ -n "$not_varied" ]; then
    echo "Not varied:${not_varied#,}."
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi

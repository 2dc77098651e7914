# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Sourced by the scripts that work in a minimal Debian root of their own, as
# root, after setup.sh: makes one with mmdebstrap, runs commands in it, and
# removes it, whatever happened.
#
#   make_root RELEASE [MMDEBSTRAP_OPTION...]
#                       makes a minimal root of RELEASE (bookworm, trixie) in
#                       $root, a new folder, with /proc, /dev and /dev/pts
#                       mounted, and removes it when the script exits
#   in_root USER HOME COMMAND
#                       runs the shell command COMMAND in the root as USER,
#                       in HOME, with nothing else in the environment

# A recursive delete through a bound /dev would delete the host's devices:
# unmount first, make sure, and never cross into another file system.
remove_root() {
    for mount in "$root/dev/pts" "$root/dev" "$root/proc"; do
        if mountpoint -q "$mount"; then
            umount "$mount" || umount -l "$mount"
        fi
    done
    for mount in "$root/dev/pts" "$root/dev" "$root/proc"; do
        if mountpoint -q "$mount"; then
            echo "$mount is still mounted, so $root is left in place." >&2
            return 1
        fi
    done
    rm -rf --one-file-system "$root" "$root.sources"
}

# The root reaches Debian's archive the way this machine does, with its own
# apt sources and settings, so that no address is written anywhere; for
# another release, with that release's name in them.
make_root() {
    release=$1
    shift
    root=$(mktemp -d "${TMPDIR:-/tmp}/debian-$release.XXXXXX")
    trap 'remove_root' EXIT
    trap 'exit 1' INT TERM
    mkdir "$root.sources"
    here=$(. /etc/os-release && echo "$VERSION_CODENAME")
    sources=
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -s "$file" ] || continue
        sed "s/\b$here\b/$release/g" "$file" >"$root.sources/${file##*/}"
        sources="$sources $root.sources/${file##*/}"
    done
    for file in /etc/apt/apt.conf.d/*; do
        [ -f "$file" ] && set -- "$@" --aptopt="$file"
    done
    # shellcheck disable=SC2086 # the sources are paths without blanks, one word each
    step "Making a minimal Debian root of $release in $root" \
        mmdebstrap --variant=minbase "$@" "$release" "$root" $sources
    rm -rf "$root.sources"
    # Wine needs /proc and /dev, and apt its terminals.
    mount -t proc proc "$root/proc"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
}

in_root() {
    user=$1 home=$2
    shift 2
    chroot --userspec="$user" "$root" /usr/bin/env -i HOME="$home" \
        PATH=/usr/sbin:/usr/bin:/sbin:/bin sh -c "cd $home && $*"
}

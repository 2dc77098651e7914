# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh

# Sourced by the scripts that work in a minimal Debian root of their own, as
# root, after setup.sh: makes one with mmdebstrap, runs commands in it, and
# removes it, whatever happened.
#
#   minimal_debian RELEASE TARGET DIR [MMDEBSTRAP_OPTION...]
#                       makes a minimal Debian RELEASE in TARGET, a folder or
#                       a tarball, with this machine's apt sources and
#                       settings, its sources for it written into DIR
#   make_root RELEASE [MMDEBSTRAP_OPTION...]
#                       makes a minimal root of RELEASE (bookworm, trixie) in
#                       $root, a new folder, with /proc, /dev and /dev/pts
#                       mounted and apt's cache shared, and pushes its
#                       removal, remove_root, on the exit stack (on-exit.sh)
#   remove_tree DIR     removes DIR, what is mounted below it first, and
#                       fails, saying why, if it cannot
#   in_root USER DIR COMMAND
#                       runs the shell command COMMAND in the root as USER,
#                       in DIR, with nothing else in the environment but a
#                       HOME of the user's own: /root, or /home/USER

# Roots of a Debian release share a cache of the packages they download, in
# the build tree: each fetches only what the one before it did not. A root
# holds its release's while it stands; another root of that release, of a
# script run beside it, takes a cache of its own, and roots of another
# release need not.
apt_cache=$PWD/build/apt-cache
# What a root and its cache hold, and what its servers serve, apt's _apt,
# the roots' users and a server running as nobody read, whatever the
# releaser's umask: each secret is written under a umask of its own.
umask 022

. scripts/machine.sh
. scripts/on-exit.sh

# end_processes: ends whatever still runs in the root. A Wine server outlives
# its last program by some seconds, and a killed test's for good; either
# keeps the root's mounts busy.
end_processes() {
    [ -d "${root:-}" ] || return 0
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        pids=$(processes_in "$root")
        [ -n "$pids" ] || return 0
        # shellcheck disable=SC2086 # one word a process
        kill -KILL $pids 2>/dev/null || true
        sleep 1
    done
}

# remove_tree DIR: removes DIR, unmounting first what is mounted below it.
# A recursive delete through a bound /dev would delete the host's devices:
# it makes sure, and never crosses into another file system. What something
# still writes there, as an ended mmdebstrap may for a moment, it removes
# again; what it cannot remove, it says, and fails.
remove_tree() {
    mounts_below "$1" | while IFS= read -r mount; do
        umount "$mount" 2>/dev/null || umount -l "$mount" || true
    done
    if [ -n "$(mounts_below "$1")" ]; then
        echo "$(mounts_below "$1" | head -n 1) is still mounted, so $1 is left in place." >&2
        return 1
    fi
    for _ in 1 2 3 4 5; do
        rm -rf --one-file-system "$1" 2>/dev/null || true
        [ -e "$1" ] || return 0
        sleep 1
    done
    echo "$1 could not be removed: $(rm -rf --one-file-system "$1" 2>&1 | head -n 1)" >&2
    return 1
}

remove_root() {
    end_processes
    remove_tree "$root" || return 1
    rm -rf "$root.sources"
    exec 9>&-
    give_back_cache
}

# give_back_cache: what a root with a cache of its own downloaded goes to
# the shared cache, but our own packages, which each proof downloads anew.
give_back_cache() {
    local deb
    [ -n "${own_cache:-}" ] || return 0
    for deb in "$own_cache"/*.deb; do
        case ${deb##*/} in bitfacts[-_]* | '*.deb') continue ;; esac
        [ -e "${own_cache%.*}/${deb##*/}" ] || ln "$deb" "${own_cache%.*}/" 2>/dev/null || true
    done
    rm -rf "$own_cache"
    own_cache=
}

# archive_settings DIR: what this machine's apt settings (as apt-config
# reads them, APT_CONFIG and all) add to apt's own under Acquire, which says
# how to reach the archive: proxies, certificates, the mirror's ways. Not
# its hooks, which mmdebstrap would run here, on this machine, for a root.
archive_settings() {
    mkdir "$1/none"
    printf 'Dir::Etc::Parts "%s";\nDir::Etc::Main "/dev/null";\n' "$1/none" >"$1/none.conf"
    APT_CONFIG=$1/none.conf apt-config dump >"$1/defaults" && apt-config dump >"$1/machine" || return 1
    grep -vxF -f "$1/defaults" "$1/machine" | grep '^Acquire::' || [ $? -eq 1 ]
}

# minimal_debian RELEASE TARGET DIR [MMDEBSTRAP_OPTION...]: a minimal
# Debian RELEASE in TARGET, a folder or a tarball, made by mmdebstrap. It
# reaches Debian's archive the way this machine does, with its own apt
# sources, written into DIR with RELEASE's name in them, and its settings
# for reaching it, so that no address is written anywhere.
minimal_debian() {
    local release="$1" target="$2" dir="$3" here file sources=''
    shift 3
    here=$(. /etc/os-release && echo "$VERSION_CODENAME")
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -s "$file" ] || continue
        sed "s/\b$here\b/$release/g" "$file" >"$dir/${file##*/}"
        sources="$sources $dir/${file##*/}"
    done
    archive_settings "$dir" >"$dir/archive.conf" || return 1
    set -- "$@" --aptopt="$dir/archive.conf"
    # shellcheck disable=SC2086 # the sources are paths without blanks, one word each
    mmdebstrap --variant=minbase --skip=download/empty "$@" "$release" "$target" $sources
}

make_root() {
    release=$1
    shift
    root=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/debian-$release.XXXXXX")")
    on_exit remove_root
    mkdir "$root.sources"
    cache=$apt_cache/$release
    mkdir -p "$cache"
    # apt locks the cache, and fails if it is taken: a root that finds it
    # taken by another works on hard links to what it holds, rather than
    # wait, and gives back what it downloaded once it is removed.
    exec 9>"$cache.lock"
    own_cache=
    if ! flock -n 9; then
        own_cache=$(mktemp -d "$cache.XXXXXX")
        # apt downloads as _apt.
        chmod 755 "$own_cache"
        find "$cache" -maxdepth 1 -name '*.deb' -exec ln -t "$own_cache" {} +
        cache=$own_cache
    fi
    step "Making a minimal Debian root of $release in $root" \
        minimal_debian "$release" "$root" "$root.sources" \
        --setup-hook="mkdir -p \"\$1/var/cache/apt/archives\" && mount --bind '$cache' \"\$1/var/cache/apt/archives\"" \
        "$@"
    rm -rf "$root.sources"
    # Wine needs /proc and /dev, and apt its terminals.
    mount -t proc proc "$root/proc"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
}

# What tools write into HOME (Wine its menus, wget its HSTS) stays out of
# the folder that the command works in, the sources it checks among them.
in_root() {
    local user="$1" dir="$2" home=/root
    shift 2
    if [ "${user%%:*}" != root ]; then
        home=/home/${user%%:*}
        mkdir -p "$root$home"
        chroot "$root" chown "$user" "$home"
    fi
    chroot --userspec="$user" "$root" /usr/bin/env -i HOME="$home" \
        PATH=/usr/sbin:/usr/bin:/sbin:/bin sh -c "cd $dir && $*"
}

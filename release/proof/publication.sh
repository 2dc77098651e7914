# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: a client that updates while the release is
# being published over the one before it.

# check_publication: a web server's folder holds the repository earlier, as
# the release before this one published it. RELEASING.md's rsync commands
# publish this release over it, one at a time: before the first and after
# each, a new client runs apt-get update and apt-get install bitfacts; and
# so does one of a mirror of the folder that has fetched this release's
# pool and by-hash, and not yet the rest. Each run succeeds, silently, and
# installs a version that was published whole: the earlier one until the
# indexes come, then this one.
check_publication() (
    local command before_last dir
    # A rebuild publishes nothing, and signs with a key of its own.
    [ -z "$published" ] || { echo "A rebuild publishes nothing: no client updates while it is published."; return 0; }
    new_exit_stack
    serve_earlier "$proof/publication-$release"
    publication_client "$earlier"
    before_last=$(($(wc -l <"$proof/publish") - 1))
    while IFS= read -r command; do
        publish_by "$command" "$folder" || return 1
        if [ "$before_last" -gt 0 ]; then
            publication_client "$earlier"
        else
            publication_client "$debian_version"
        fi
        before_last=$((before_last - 1))
    done <"$proof/publish"
    serve_earlier "$proof/mirror-$release"
    cp -r "$dist/apt/pool/." "$folder/apt/pool/"
    (cd "$dist/apt" && find dists -type d -name by-hash) | while IFS= read -r dir; do
        mkdir -p "$folder/apt/$dir" && cp -r "$dist/apt/$dir/." "$folder/apt/$dir/"
    done
    publication_client "$earlier"
    use_repository published
    publication_client "$debian_version"
    echo "On $release, a client that runs apt-get update and install after each of RELEASING.md's commands that publish the release over the one before, and a client of a mirror that has fetched its pool and by-hash alone, succeed each time, and install $earlier until the indexes come, then $debian_version."
)

# serve_earlier DIR: DIR, a web server's folder that holds the repository
# earlier, served by a server that runs as nobody, for as long as the
# subshell, at the address of the client's source.
serve_earlier() {
    folder=$1
    rm -rf "$folder"
    mkdir -m 755 "$folder"
    on_exit "rm -rf '$folder' '$folder.server'"
    cp -r "$proof/earlier" "$folder/apt"
    # Older than what is published over it, as http.server answers apt's
    # If-Modified-Since by the files' times.
    find "$folder" -exec touch -d 2000-01-01T00:00:00Z {} +
    # shellcheck disable=SC2046 # its process and port, a word each
    set -- $(http_server "$folder" "$folder.server" nobody) && [ $# -eq 2 ] || return 1
    on_exit "kill $1 2>/dev/null || true"
    served_port=$2
    sed -i "s|^URIs: .*|URIs: http://127.0.0.1:$2/apt/|" "$root/etc/apt/sources.list.d/bitfacts.sources"
}

# publication_client VERSION: on a client that has neither bitfacts nor
# the served repository's indexes, apt-get update and apt-get install
# bitfacts, silent, install VERSION.
publication_client() {
    apt_get purge -y bitfacts
    rm -f "$root/var/lib/apt/lists/127.0.0.1:${served_port}_"*
    update
    apt_get install -y --no-install-recommends bitfacts
    installed "$1"
}

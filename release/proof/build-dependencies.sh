# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the source package built from what its Build-
# Depends bring.

# check_build_dependencies: in a root of its own, of Debian 12 with
# build-essential alone and no package lists, the repository added as the
# README says,
# check_source_package, where what builds the source package is what its
# Build-Depends bring, and nothing that a client of the proof holds; then
# check_autopkgtest, where the package's Depends bring what it needs.
check_build_dependencies() (
    new_exit_stack
    make_root bookworm --include=build-essential
    mkdir -p "$root/tmp/dist"
    cp -r "$dist/." "$root/tmp/dist/"
    # As the container image comes, with no package lists and without
    # ca-certificates, which an https source needs; apt asks before it
    # brings what the packages depend on.
    run_readme "$first_install" /tmp/dist "$version" y
    use_repository published
    update
    check_source_package
    check_autopkgtest
    echo "On $release, in a root of build-essential alone, the source package builds from what its Build-Depends bring, and autopkgtest installs the package with what its Depends bring."
)

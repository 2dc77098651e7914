#!/bin/sh
# Makes sure that the 32-bit Windows cross compiler and 32-bit Wine are here:
# installs them where this user may, and otherwise says how. Exits 0 when they
# are here.
set -u
packages="g++-mingw-w64-i686-posix wine wine32:i386"
install="dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends $packages"

installed() {
    for package in $packages; do
        dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^ii' || return 1
    done
}

installed && exit 0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "Installing the 32-bit Windows cross compiler and Wine: $packages"
    DEBIAN_FRONTEND=noninteractive sh -c "$install" && installed && exit 0
    echo "The installation failed." >&2
fi
echo "The Windows build needs $packages. As root, run:" >&2
echo "    $install" >&2
exit 1

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Prints the value of NAME in the installer MSI's Property table, as msiinfo
# reads it.
#
# usage: msi-property.sh MSI NAME
set -eu
msiinfo export "$1" Property | sed -n "s/^$2\t//p" | tr -d '\r'

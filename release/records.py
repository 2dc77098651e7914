#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

"""Reads Debian's records for the release: Release, Packages, Sources,
.changes and .buildinfo, signed or not, as python3-debian parses them.

usage: records.py sums FILE [FIELD=VALUE...]
           the sums that the first paragraph with each FIELD=VALUE lists, a
           line each: SHA256 SIZE NAME (Checksums-Sha256, or Release's
           SHA256)
       records.py fields FILE FIELD[,FIELD...] [FIELD=VALUE...]
           those fields of each paragraph with each FIELD=VALUE, a line each
       records.py files FILE
           the files of each source package that a Sources file lists, a
           line each, as sha256sum -c reads them: SHA256, two blanks and
           Directory/NAME
       records.py depends FILE
           the packages that Installed-Build-Depends names, a line each:
           PACKAGE VERSION
FILE - is standard input. What matches nothing prints nothing, as awk
would; a file that cannot be read fails, saying why.
"""

import sys

from debian import deb822


def paragraphs(path, conditions):
    with open(sys.stdin.fileno() if path == "-" else path, encoding="utf-8", closefd=path != "-") as file:
        for paragraph in deb822.Deb822.iter_paragraphs(file):
            if all(paragraph.get(name) == value for name, value in conditions):
                yield paragraph


def main(command, path, *rest):
    conditions = [arg.split("=", 1) for arg in rest if "=" in arg]
    if command == "sums":
        for paragraph in paragraphs(path, conditions):
            sums = paragraph.get("Checksums-Sha256", paragraph.get("SHA256"))
            if sums is not None:
                print("\n".join(" ".join(line.split()) for line in sums.strip().splitlines()))
                break
    elif command == "fields" and rest and "=" not in rest[0]:
        names = rest[0].split(",")
        for paragraph in paragraphs(path, conditions):
            if all(name in paragraph for name in names):
                print(" ".join(paragraph[name] for name in names))
    elif command == "files":
        for paragraph in paragraphs(path, conditions):
            for line in paragraph.get("Checksums-Sha256", "").strip().splitlines():
                sha256, _, name = line.split()
                print(f"{sha256}  {paragraph['Directory']}/{name}")
    elif command == "depends":
        for paragraph in paragraphs(path, []):
            for relation in paragraph.get("Installed-Build-Depends", "").split(","):
                if relation.strip():
                    name, version = relation.strip().split(" ", 1)
                    print(name, version.strip("(= )"))
            break
    else:
        sys.exit(__doc__.strip())


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip())
    try:
        main(*sys.argv[1:])
    except OSError as error:
        sys.exit(f"records.py: {error.filename}: {error.strerror}")

# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
"""The .deb's changelog.gz, as dpkg-parsechangelog reads it, is CHANGELOG.md,
entry by entry: each released version, newest first, released (not
UNRELEASED), dated at midnight UTC of its day, with each kind of change and
each item, words unchanged and none lost or added.

usage: changelog.py CHANGELOG.md CHANGELOG.GZ
"""

import datetime
import gzip
import os
import re
import subprocess
import sys
import tempfile


def released(path):
    """CHANGELOG.md's released versions: (version, date, [(kind, [item])])."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            heading = re.fullmatch(r"## \[([^]]+)\](?: - (\d{4}-\d\d-\d\d))?", line)
            if heading:
                entries.append((heading.group(1), heading.group(2), []))
            elif line.startswith("### ") and entries:
                entries[-1][2].append((line[4:], []))
            elif line.startswith("- ") and entries and entries[-1][2]:
                entries[-1][2][-1][1].append(line[2:])
            elif line.startswith("  ") and entries and entries[-1][2] and entries[-1][2][-1][1]:
                entries[-1][2][-1][1][-1] += " " + line.strip()
    return [e for e in entries if e[0] != "Unreleased"]


def parsed(path, offset, field):
    return subprocess.run(["dpkg-parsechangelog", "-l", path, "--offset", str(offset),
                           "--count", "1", "-S", field],
                          check=True, capture_output=True, text=True).stdout.strip("\n")


def words(text):
    return " ".join(text.split())


def main(markdown, compressed):
    errors = []
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as work:
        path = os.path.join(work, "changelog")
        with gzip.open(compressed, "rt", encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        entries = released(markdown)
        versions = subprocess.run(["dpkg-parsechangelog", "-l", path, "--all", "-S", "Version"],
                                  check=True, capture_output=True, text=True).stdout.split()
        if versions != [e[0] for e in entries]:
            errors.append(f"versions {versions}, where CHANGELOG.md has {[e[0] for e in entries]}")
        for offset, (version, date, kinds) in enumerate(entries):
            if offset >= len(versions):
                break
            distribution = parsed(path, offset, "Distribution")
            if distribution in ("", "UNRELEASED"):
                errors.append(f"{version} is not released: {distribution!r}")
            midnight = datetime.datetime.strptime(date, "%Y-%m-%d").replace(
                tzinfo=datetime.timezone.utc)
            if parsed(path, offset, "Timestamp") != str(int(midnight.timestamp())):
                errors.append(f"{version} is not dated {date}, at midnight UTC")
            # The first line of Changes is the entry's heading.
            changes = parsed(path, offset, "Changes").splitlines()[1:]
            read, item = [], None
            for line in changes:
                text = line.strip()
                if text in (".", ""):
                    continue
                if text.startswith("* "):
                    item = [text[2:]]
                    read[-1][1].append(item)
                elif item is not None and not text.endswith(":"):
                    item.append(text)
                else:
                    read.append((text.removesuffix(":"), []))
                    item = None
            read = [(kind, [words(" ".join(i)) for i in items]) for kind, items in read]
            expected = [(kind, [words(i) for i in items]) for kind, items in kinds]
            if read != expected:
                errors.append(f"{version}'s changes are not CHANGELOG.md's:\n  {read}\n  {expected}")
    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
"""A Debian changelog, gzipped, as dpkg-parsechangelog reads it, is CHANGELOG.md,
entry by entry: each released version, newest first, released (not
UNRELEASED), dated at midnight UTC of its day (a second later for each older
entry of that day, so that each is later than the one before it), with each
kind of change and each item, words unchanged and none lost or added.

usage: changelog.py CHANGELOG.md CHANGELOG.GZ [REVISION]

With a REVISION, each version is X.Y.Z-REVISION, as a Debian package's.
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


def parsed(path):
    """Each entry of the Debian changelog at path, newest first, as
    dpkg-parsechangelog reads it: a dict of its fields, Changes' lines a list."""
    text = subprocess.run(["dpkg-parsechangelog", "-l", path, "--all", "--format", "rfc822"],
                          check=True, capture_output=True, text=True).stdout
    entries = []
    for stanza in text.strip("\n").split("\n\n"):
        fields, name = {}, None
        for line in stanza.splitlines():
            if line.startswith(" "):
                fields[name].append(line[1:])
            else:
                name, value = line.split(":", 1)
                fields[name] = [value.strip()] if value.strip() else []
        entries.append({k: v if k == "Changes" else " ".join(v) for k, v in fields.items()})
    return entries


def dated(entries):
    """The time each entry is dated at: midnight UTC of its day, and a second
    later for each older entry of that day."""
    times = []
    for index, (_, date, _) in enumerate(entries):
        midnight = datetime.datetime.strptime(date, "%Y-%m-%d").replace(
            tzinfo=datetime.timezone.utc)
        older = sum(1 for e in entries[index + 1:] if e[1] == date)
        times.append(int(midnight.timestamp()) + older)
    return times


def words(text):
    return " ".join(text.split())


def main(markdown, compressed, revision=None):
    errors = []
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as work:
        path = os.path.join(work, "changelog")
        with gzip.open(compressed, "rt", encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        entries = released(markdown)
        stanzas = parsed(path)
        versions = [stanza.get("Version") for stanza in stanzas]
        suffix = f"-{revision}" if revision else ""
        if versions != [e[0] + suffix for e in entries]:
            errors.append(f"versions {versions}, where CHANGELOG.md has {[e[0] for e in entries]}"
                          f" (and the Debian revision {revision!r})")
        for (version, date, kinds), when, stanza in zip(entries, dated(entries), stanzas):
            distribution = stanza.get("Distribution", "")
            if distribution in ("", "UNRELEASED"):
                errors.append(f"{version} is not released: {distribution!r}")
            if stanza.get("Timestamp") != str(when):
                errors.append(f"{version} is dated {stanza.get('Timestamp')}, not {when}: midnight UTC of {date}"
                              " and a second for each older entry of that day")
            # The first line of Changes is the entry's heading.
            changes = stanza.get("Changes", [])[1:]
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

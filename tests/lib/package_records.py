# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

"""Checks what packages record of their members, as a distribution's do:
owner and group root, modes 0755 for folders and programs (in a bin folder)
and 0644 for other files, members sorted by name, and every time the given
one, SOURCE_DATE_EPOCH; a .zip's in UTC and with no owner recorded. In a .deb
this holds for its ar members and for those of both its tar archives. An
installer's summary, as msiinfo reads it, was created and saved then.

usage: package_records.py EPOCH PACKAGE...
"""

import io
import os
import subprocess
import sys
import tarfile
import time
import zipfile


def expected_mode(name, is_dir):
    if is_dir or "/bin/" in f"/{name}":
        return 0o755
    return 0o644


def sort_key(name):
    return name.rstrip("/").split("/")


def check_order(names, errors):
    if names != sorted(names, key=sort_key):
        errors.append(f"members not sorted by name: {names}")


def check_tar(data, epoch, errors, where=""):
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        members = tar.getmembers()
    check_order([m.name for m in members], errors)
    for m in members:
        name = where + m.name
        if (m.uid, m.gid) != (0, 0) or m.uname not in ("", "root") or m.gname not in ("", "root"):
            errors.append(f"{name}: owner {m.uname or m.uid}:{m.gname or m.gid}, not root")
        mode, wanted = m.mode & 0o7777, expected_mode(m.name, m.isdir())
        if mode != wanted:
            errors.append(f"{name}: mode {mode:04o}, not {wanted:04o}")
        if m.mtime != epoch:
            errors.append(f"{name}: time {m.mtime}, not {epoch}")


def check_zip(path, epoch, errors):
    # DOS times count two seconds at a time: an odd second is rounded, up
    # (as Info-ZIP does) or down.
    times = {time.gmtime(epoch - epoch % 2)[:6], time.gmtime(epoch + epoch % 2)[:6]}
    with zipfile.ZipFile(path) as archive:
        infos = archive.infolist()
    check_order([i.filename for i in infos], errors)
    for i in infos:
        mode, wanted = (i.external_attr >> 16) & 0o7777, expected_mode(i.filename, i.is_dir())
        if mode != wanted:
            errors.append(f"{i.filename}: mode {mode:04o}, not {wanted:04o}")
        if i.date_time not in times:
            errors.append(f"{i.filename}: time {i.date_time}, not {min(times)} (UTC)")
        if i.extra:
            errors.append(f"{i.filename}: extra fields (owner, times) {i.extra!r}")


def ar_members(data):
    if not data.startswith(b"!<arch>\n"):
        raise ValueError("not an ar archive")
    offset = 8
    while offset < len(data):
        header = data[offset:offset + 60]
        name = header[0:16].decode().strip().rstrip("/")
        size = int(header[48:58])
        yield name, header, data[offset + 60:offset + 60 + size]
        offset += 60 + size + size % 2


def check_deb(path, epoch, errors):
    with open(path, "rb") as f:
        data = f.read()
    for name, header, content in ar_members(data):
        mtime, uid, gid = int(header[16:28]), int(header[28:34]), int(header[34:40])
        mode = int(header[40:48], 8)
        if (uid, gid, mode) != (0, 0, 0o100644) or mtime != epoch:
            errors.append(f"{name}: owner {uid}:{gid}, mode {mode:o}, time {mtime}")
        if ".tar" in name:
            check_tar(content, epoch, errors, f"{name}:")


def check_msi(path, epoch, errors):
    summary = subprocess.run(["msiinfo", "suminfo", path], capture_output=True, text=True,
                             check=True, env={**os.environ, "TZ": "UTC0"}).stdout
    # As msiinfo prints it: the day of the month padded with a blank.
    wanted = time.asctime(time.gmtime(epoch))
    for field in ("Created", "Last saved"):
        got = [line.split(": ", 1)[1] for line in summary.splitlines()
               if line.startswith(field + ": ")]
        if got != [wanted]:
            errors.append(f"{field}: {got}, not {wanted} (UTC)")


def main(epoch, *packages):
    epoch = int(epoch)
    status = 0
    for path in packages:
        errors = []
        if path.endswith(".zip"):
            check_zip(path, epoch, errors)
        elif path.endswith(".deb"):
            check_deb(path, epoch, errors)
        elif path.endswith(".msi"):
            check_msi(path, epoch, errors)
        else:
            with open(path, "rb") as f:
                check_tar(f.read(), epoch, errors)
        for error in errors:
            print(f"{path}: {error}")
        status |= bool(errors)
    return status


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Rewrites the tree's own includes as paths from the repository root.

`#include "dcct_thread.h"` in link/ becomes `#include "link/dcct_thread.h"`. A header in the
including file's folder wins; otherwise the name must be unique in the tree. Generated headers
(ui_*.h, *.moc, korvex_version.h) stay as they are. With --check it only lists what it would
change and exits 1 if anything would. An include that climbs with ".." is refused either way.
"""
import os
import re
import sys

FOLDERS = ["app", "bench", "cli", "dialogs", "files", "link", "mqtt", "node", "plot", "record",
           "remote", "resources", "secrets", "settings", "sim", "tests", "translations", "update"]
GENERATED = re.compile(r"^(ui_.*\.h|.*\.moc|moc_.*|qrc_.*|korvex_version\.h)$")
INCLUDE = re.compile(r'^(\s*#\s*include\s+")([^"]+)(".*)$')


def project_files(root):
    for folder in FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                yield os.path.relpath(os.path.join(directory, name), root)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    check = "--check" in sys.argv
    files = list(project_files(root))
    by_name = {}
    for path in files:
        by_name.setdefault(os.path.basename(path), []).append(path)
    failed = False
    changed = []
    for path in files:
        if not path.endswith((".h", ".cpp")):
            continue
        folder = os.path.dirname(path)
        lines = open(os.path.join(root, path), encoding="utf-8").read().split("\n")
        out = []
        for line in lines:
            match = INCLUDE.match(line)
            if not match:
                out.append(line)
                continue
            name = match.group(2)
            if ".." in name.split("/"):
                print(f"{path}: \"{name}\" climbs out of a folder: include it by path from the root")
                failed = True
                out.append(line)
                continue
            if GENERATED.match(os.path.basename(name)) or name in files:
                out.append(line)
                continue
            beside = os.path.normpath(os.path.join(folder, name))
            if beside in files:
                target = beside
            else:
                candidates = by_name.get(os.path.basename(name), [])
                if len(candidates) != 1:
                    print(f"{path}: cannot place \"{name}\": {candidates or 'not found'}")
                    failed = True
                    out.append(line)
                    continue
                target = candidates[0]
            out.append(match.group(1) + target + match.group(3))
        if out != lines:
            changed.append(path)
            if not check:
                open(os.path.join(root, path), "w", encoding="utf-8").write("\n".join(out))
    for path in changed:
        print(("would rewrite " if check else "rewrote ") + path)
    sys.exit(1 if failed or (check and changed) else 0)


if __name__ == "__main__":
    main()

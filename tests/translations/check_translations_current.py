#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a .ts file of the tree is out of date with the sources: lupdate, run into a copy
# of it, would add a text the sources have or drop one they no longer have.
#   check_translations_current.py UPDATE-SCRIPT LUPDATE TS-FILE...
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path


def texts(ts_file):
    found = set()
    for context in ET.parse(ts_file).getroot().findall('context'):
        name = context.findtext('name')
        for message in context.findall('message'):
            found.add((name, message.findtext('source'), message.findtext('comment')))
    return found


update, lupdate, *ts_files = sys.argv[1:]
with tempfile.TemporaryDirectory() as folder:
    copies = []
    for ts_file in ts_files:
        copy = Path(folder) / Path(ts_file).name
        shutil.copyfile(ts_file, copy)
        copies.append(str(copy))
    subprocess.run([update, lupdate, *copies], check=True, stderr=subprocess.DEVNULL)
    stale = False
    for ts_file, copy in zip(ts_files, copies):
        have, want = texts(ts_file), texts(copy)
        for context, source, _ in sorted(want - have, key=str):
            print(f'{ts_file}: lacks {context}: {source!r}')
        for context, source, _ in sorted(have - want, key=str):
            print(f'{ts_file}: holds {context}: {source!r}, which the sources no longer have')
        stale = stale or have != want
if stale:
    print('Run scripts/update-translations, translate the new texts and commit the .ts files.')
sys.exit(1 if stale else 0)

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Fills the untranslated messages of a .ts file from a table of translations (a Python file
# defining T = {source: (german, french)}; plural forms as lists). Messages the table does not
# know stay unfinished, so they show in English.
#   fill-translations.py TABLE.py translations/korvex_de.ts de
import sys
import xml.etree.ElementTree as ET

table_file, ts_file, language = sys.argv[1:4]
scope = {}
exec(open(table_file, encoding='utf-8').read(), scope)
table = scope['T']
index = {'de': 0, 'fr': 1}[language]

tree = ET.parse(ts_file)
root = tree.getroot()
root.set('language', {'de': 'de_DE', 'fr': 'fr_FR'}[language])
left = []
for message in root.iter('message'):
    source = message.find('source').text or ''
    translation = message.find('translation')
    if translation.get('type') not in ('unfinished', None) and (translation.text or len(translation)):
        continue
    if source not in table:
        left.append(source)
        continue
    text = table[source][index]
    for child in list(translation):
        translation.remove(child)
    if message.get('numerus') == 'yes':
        forms = text if isinstance(text, list) else [text, text]
        translation.text = None
        for form in forms:
            ET.SubElement(translation, 'numerusform').text = form
    else:
        translation.text = text
    translation.attrib.pop('type', None)
body = ET.tostring(root, encoding='unicode')
with open(ts_file, 'w', encoding='utf-8') as f:
    f.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n' + body + '\n')
for source in left:
    print(f'{ts_file}: untranslated: {source!r}', file=sys.stderr)

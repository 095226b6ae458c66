#!/usr/bin/env python3
"""Refreshes Language/*.ts from the sources and fills them from the phrase books.

lupdate collects every tr() text of the source folders (app/, layout/, timeline/, playback/, devices/, project/, core/); each text is
then translated from the phrase books Language/phrases_*.py, each defining a dict P of
source text -> [tc, cn, ja, ko, ru, fr, de, es, it, th].
English keeps its source texts. Texts the phrase book does not know are listed, and the
script exits 1, so no language ships with an untranslated text unnoticed.
Run it after adding visible texts: python3 scripts/translations.py
"""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LANG = os.path.join(ROOT, "Language")
# file stem -> (code in the phrase book, Qt language name)
LANGUAGES = {
    "en": ("en", "en_US"), "tc": ("tc", "zh_TW"), "cn": ("cn", "zh_CN"), "ja": ("ja", "ja_JP"),
    "ko": ("ko", "ko_KR"), "ru": ("ru", "ru_RU"), "fr": ("fr", "fr_FR"), "de": ("de", "de_DE"),
    "es": ("es", "es_ES"), "it": ("it", "it_IT"), "th": ("th", "th_TH"),
}


def lupdate(ts_files):
    tool = "lupdate"
    for candidate in ("/usr/lib/qt5/bin/lupdate", "/usr/bin/lupdate"):
        if os.path.exists(candidate):
            tool = candidate
            break
    dirs = [d for d in ("app", "layout", "timeline", "playback", "devices", "project", "core") if os.path.isdir(os.path.join(ROOT, d))]
    subprocess.run([tool, "-silent", "-no-obsolete", "-locations", "none", *dirs, "-ts", *ts_files],
                   cwd=ROOT, check=True)


def main():
    order = ["tc", "cn", "ja", "ko", "ru", "fr", "de", "es", "it", "th"]
    phrases = {}
    for name in sorted(os.listdir(LANG)):
        if name.startswith("phrases_") and name.endswith(".py"):
            scope = {}
            with open(os.path.join(LANG, name), encoding="utf-8") as f:
                exec(compile(f.read(), name, "exec"), scope)
            for source, texts in scope["P"].items():
                if len(texts) != len(order):
                    sys.exit("%s: %r has %d translations, not %d" % (name, source, len(texts), len(order)))
                phrases[source] = dict(zip(order, texts))
    ts_files = [os.path.join("Language", stem + ".ts") for stem in LANGUAGES]
    lupdate(ts_files)
    missing = set()
    for stem, (code, qtname) in LANGUAGES.items():
        path = os.path.join(LANG, stem + ".ts")
        tree = ET.parse(path)
        root = tree.getroot()
        root.set("language", qtname)
        for message in root.iter("message"):
            source = message.find("source").text or ""
            translation = message.find("translation")
            if translation is None:
                translation = ET.SubElement(message, "translation")
            if code == "en":
                text = source
            else:
                text = phrases.get(source, {}).get(code)
                if text is None:
                    missing.add(source)
                    translation.set("type", "unfinished")
                    continue
            translation.text = text
            translation.attrib.pop("type", None)
        tree.write(path, encoding="utf-8", xml_declaration=True)
    if missing:
        print("texts without a translation:", file=sys.stderr)
        for text in sorted(missing):
            print("  " + json.dumps(text, ensure_ascii=False), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

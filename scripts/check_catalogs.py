#!/usr/bin/env python3
"""Reports interface texts that have no translation in some language's catalogs.

Scans the C++ sources of the modules for string literals passed to vdnTranslateString,
vdnTranslateStringW, vdnTranslateStringAS, vdnTranslateStringUN or the TR_NOOP marker, and looks
each text up in translations/<domain>.<lang>.po (all domains together, as the run time merges
them). A text counts as translated in a language when some catalog of that language has a
non-empty, non-fuzzy entry for it. Test, benchmark and fuzz sources are not scanned: their texts
are never shown.

With --qt-translations, Qt's own catalogs (qtbase_<lang>.qm) must be in that folder for every
language the windows load them for.

Every gap is printed; the exit status is 1 only when a gap lies under one of the --enforce
folders (modules whose catalogs are expected to be complete), 0 otherwise.
"""

import argparse
import pathlib
import re
import sys

SCANNED_FOLDERS = ("contracts", "keywizard", "securelink", "services")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx"}
SKIPPED_PARTS = {"tests", "bench", "fuzz", "build"}
REQUIRED_LANGUAGES = ("uk", "en")
# The languages whose Qt texts (file and print dialogs, standard buttons) come from Qt's catalogs.
QT_LANGUAGES = ("uk", "ru")
MARKERS = ("vdnTranslateStringW", "vdnTranslateStringAS", "vdnTranslateStringUN",
           "vdnTranslateString", "TR_NOOP")

CALL_RE = re.compile(r"\b(" + "|".join(MARKERS) + r")\s*\(")
LITERAL_RE = re.compile(r'\s*(?:L|u8|u|U)?"((?:[^"\\\n]|\\.)*)"', re.S)
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
                  "\\": "\\", "'": "'", '"': '"', "?": "?", "0": "\0"}


def strip_comments(text):
    """Blanks out comments (keeping line breaks) and leaves string and char literals alone."""
    out = []
    i, n = 0, len(text)
    while i < n:
        ch = text[i]
        if ch in "\"'":
            j = i + 1
            while j < n and text[j] != ch and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        else:
            out.append(ch)
            i += 1
    return "".join(out)


def unescape_c(body):
    """The text of a C string literal body; byte escapes are read as UTF-8."""
    data = bytearray()
    i = 0
    while i < len(body):
        ch = body[i]
        if ch != "\\":
            data += ch.encode("utf-8")
            i += 1
            continue
        nxt = body[i + 1]
        if nxt == "x":
            m = re.match(r"[0-9A-Fa-f]+", body[i + 2:])
            data.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif nxt in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            data.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        elif nxt in "uU":
            width = 4 if nxt == "u" else 8
            data += chr(int(body[i + 2:i + 2 + width], 16)).encode("utf-8")
            i += 2 + width
        else:
            data += SIMPLE_ESCAPES.get(nxt, nxt).encode("utf-8")
            i += 2
    return data.decode("utf-8", errors="replace")


def texts_in_source(text):
    """(line, text) for every literal argument of a marker; adjacent literals are joined."""
    code = strip_comments(text)
    for call in CALL_RE.finditer(code):
        pos = call.end()
        parts = []
        while True:
            m = LITERAL_RE.match(code, pos)
            if not m:
                break
            parts.append(unescape_c(m.group(1)))
            pos = m.end()
        if parts and re.match(r"\s*[),]", code[pos:]):
            yield code.count("\n", 0, call.start()) + 1, "".join(parts)


def parse_po(path):
    """The msgids that carry a usable translation in one .po file."""
    translated = set()
    entry = {}
    field = None

    def finish():
        if ("msgid" in entry and entry["msgid"] and entry.get("msgstr")
                and "msgctxt" not in entry and not entry.get("fuzzy")):
            translated.add(entry["msgid"])

    for raw in path.read_text(encoding="utf-8").splitlines():
        line = raw.strip()
        if not line:
            finish()
            entry, field = {}, None
        elif line.startswith("#~"):
            continue
        elif line.startswith("#,"):
            if "fuzzy" in line:
                entry["fuzzy"] = True
        elif line.startswith("#"):
            continue
        elif line.startswith('"'):
            if field:
                entry[field] += unescape_c(line[1:-1])
        else:
            key, _, rest = line.partition(" ")
            if key.startswith("msgstr"):
                key = "msgstr"  # msgstr or msgstr[0]: the first form decides
                if "msgstr" in entry:
                    field = None
                    continue
            if key in ("msgid", "msgid_plural", "msgctxt"):
                if key == "msgid" and "msgid" in entry:
                    finish()
                    entry = {}
            field = key if key != "msgid_plural" else None
            if field:
                entry[field] = unescape_c(rest.strip()[1:-1])
    finish()
    return translated


def load_catalogs(folder):
    """Language code -> the set of translated msgids of every domain."""
    catalogs = {lang: set() for lang in REQUIRED_LANGUAGES}
    for po in sorted(folder.glob("*.*.po")):
        lang = po.name.split(".")[-2]
        catalogs.setdefault(lang, set()).update(parse_po(po))
    return catalogs


def source_files(root):
    for folder in SCANNED_FOLDERS:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            rel = path.relative_to(root)
            if (path.suffix in SOURCE_SUFFIXES and path.is_file()
                    and not SKIPPED_PARTS.intersection(rel.parts)):
                yield path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent)
    parser.add_argument("--catalogs", type=pathlib.Path, default=None,
                        help="folder of the .po files (default: <root>/translations)")
    parser.add_argument("--enforce", nargs="*", default=[],
                        help="folders (relative to the root) whose gaps make the check fail")
    parser.add_argument("--qt-translations", type=pathlib.Path, default=None,
                        help="Qt's translation folder, checked for the qtbase catalogs")
    args = parser.parse_args()

    root = args.root.resolve()
    catalogs = load_catalogs(args.catalogs or root / "translations")
    enforced = [pathlib.PurePath(p) for p in args.enforce]
    failures = gaps = 0
    for path in source_files(root):
        rel = path.relative_to(root)
        for line, text in texts_in_source(path.read_text(encoding="utf-8", errors="replace")):
            missing = [lang for lang, ids in sorted(catalogs.items()) if text not in ids]
            if not missing:
                continue
            gaps += 1
            strict = any(rel.is_relative_to(folder) for folder in enforced)
            failures += strict
            kind = "error" if strict else "warning"
            print(f"{rel}:{line}: {kind}: no {', '.join(missing)} entry for {text!r}")
    print(f"check_catalogs: {gaps} text(s) without a full set of translations, "
          f"{failures} in enforced folders ({', '.join(args.enforce) or 'none'})")
    if args.qt_translations is not None:
        for lang in QT_LANGUAGES:
            catalog = args.qt_translations / f"qtbase_{lang}.qm"
            if not catalog.is_file():
                failures += 1
                print(f"{catalog}: error: Qt's own texts have no {lang} catalog")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Builds Resources/Languages/Translation.xml from Resources/Languages/Translation.src.tsv.

The program addresses every text by its row in the XML table, so each number of the source gets
exactly its own row: numbers without any text become empty rows. See Resources/Languages/README.md.

    scripts/build_translation.py           write the table
    scripts/build_translation.py --check   exit 1 when the committed table is not what the source gives,
                                           or when a text lacks a language or a placeholder

The check names every text number and language that fails: after adding texts in German and
English, it lists what still needs French, Italian and Korean.
"""

import re
import sys
from pathlib import Path
from xml.sax.saxutils import escape

ROOT = Path(__file__).resolve().parent.parent
SOURCE = ROOT / "Resources" / "Languages" / "Translation.src.tsv"
TABLE = ROOT / "Resources" / "Languages" / "Translation.xml"


class SourceError(Exception):
    pass


def unescape(field, where):
    out = []
    i = 0
    while i < len(field):
        c = field[i]
        if c == "\\":
            if i + 1 >= len(field) or field[i + 1] not in "nt\\":
                raise SourceError(f"{where}: a backslash must start \\n, \\t or \\\\")
            out.append({"n": "\n", "t": "\t", "\\": "\\"}[field[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_source(path):
    languages = None
    rows = {}
    last = 0
    for lineno, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        where = f"{path.name}:{lineno}"
        if raw.startswith("#") or not raw.strip():
            continue
        fields = raw.split("\t")
        if languages is None:
            if fields[0] != "NR" or len(fields) < 2:
                raise SourceError(f"{where}: the first line must be NR<TAB>DE<TAB>EN...")
            languages = fields[1:]
            continue
        try:
            number = int(fields[0])
        except ValueError:
            raise SourceError(f"{where}: {fields[0]!r} is not a text number")
        if number <= last:
            raise SourceError(f"{where}: text {number} must come after text {last} (keep the numbers sorted)")
        if len(fields) - 1 > len(languages):
            raise SourceError(f"{where}: more columns than languages")
        last = number
        rows[number] = [unescape(f, where) for f in fields[1:]]
    if languages is None:
        raise SourceError(f"{path.name}: no NR<TAB>DE<TAB>EN... line")
    return languages, rows


# A placeholder as the program's checked formatters (FormatIntegers, FormatFloats) read one: "%",
# flags, width, precision, length modifiers, conversion; "%%" is a percent sign. A "%" that no
# conversion follows ("20 %", "20 %.") is a literal percent sign.
PLACEHOLDER = re.compile(r"%%|%([-+ 0#]*)\d*(?:\.\d*)?[hl]*([diuoxXcsfFeEgGaA])")


def placeholders(text):
    """The placeholders of a text in order.

    Prose like "20 % liegen" reads as "% li" (a space flag, then an integer conversion). No text
    uses the space flag on purpose, so such a match is prose in a text without other placeholders;
    in a text with values to fill, the formatter would take it as one, so there it counts.
    """
    found = []
    real = False
    for m in PLACEHOLDER.finditer(text):
        if m.group(0) == "%%":
            continue
        found.append(m.group(0))
        real = real or " " not in m.group(1)
    return found if real else []


def check_texts(languages, rows):
    """Every number with a German text has every language, each with the German text's placeholders."""
    failures = []
    reference = languages[0]
    for number, texts in sorted(rows.items()):
        texts = texts + [""] * (len(languages) - len(texts))
        if not texts[0]:
            continue
        expected = placeholders(texts[0])
        for code, text in zip(languages[1:], texts[1:]):
            if not text:
                failures.append(f"text {number} {code}: missing")
            elif (found := placeholders(text)) != expected:
                failures.append(f"text {number} {code}: placeholders {found} differ from {reference} {expected}")
    return failures


def xml_text(text):
    # One row per line keeps the table's diffs and merges as small as the source's.
    return escape(text).replace("\n", "&#10;").replace("\t", "&#9;").replace("\r", "&#13;")


def build(languages, rows):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<!-- Built by scripts/build_translation.py from Translation.src.tsv: edit that file, not this one. -->",
        "<Translation>",
    ]
    for number in range(1, max(rows, default=1) + 1):
        texts = rows.get(number, [])
        cells = []
        for i, code in enumerate(languages):
            text = texts[i] if i < len(texts) else ""
            # The first row names every language; elsewhere a missing text stays missing, so the
            # program says "String not found line: ..." instead of showing nothing.
            if text or number == 1:
                cells.append(f"<{code}>{xml_text(text)}</{code}>")
        if cells:
            lines.append(f"<ROW><NR>{number}</NR>{''.join(cells)}</ROW>")
        else:
            lines.append("<ROW/>")
    lines.append("</Translation>")
    return "\n".join(lines) + "\n"


def main(argv, source=SOURCE, table_path=TABLE):
    try:
        languages, rows = read_source(source)
    except SourceError as e:
        print(f"error: {e}", file=sys.stderr)
        return 2
    table = build(languages, rows)
    if "--check" in argv:
        failed = False
        current = table_path.read_text(encoding="utf-8") if table_path.exists() else ""
        if current != table:
            print(f"{table_path.name} is out of date: run scripts/build_translation.py", file=sys.stderr)
            failed = True
        for failure in check_texts(languages, rows):
            print(f"{source.name}: {failure}", file=sys.stderr)
            failed = True
        return 1 if failed else 0
    table_path.write_text(table, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Tests of build_translation.py's check on a small fixture table (run by ctest)."""

import contextlib
import io
import sys
import tempfile
import unittest
from pathlib import Path

# ctest runs this from the source tree: leave no compiled copy of the script there.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import build_translation  # noqa: E402

# Text 3's German "20 % liegen" reads like a "% li" placeholder; as prose it must not count. Text 4
# has no text at all and needs no language.
FIXTURE = [
    "# a comment",
    "NR\tDE\tEN\tFR\tIT\tKR",
    "1\t&Datei\t&File\t&Fichier\t&File\t파일(&F)",
    "2\tDas Gerät an Adresse %d\tThe instrument at address %d\tL'appareil à l'adresse %d"
    "\tIl dispositivo all'indirizzo %d\t주소 %d의 장치",
    "3\tZwischen 0 und 20 % liegen.\tBetween 0 and 20 %.\tEntre 0 et 20 %.\tTra 0 e 20 %."
    "\t0에서 20 % 사이",
    "4",
    "5\t%d von %.3f\t%d of %.3f\t%d sur %.3f\t%d su %.3f\t%d / %.3f",
]


def replaced(lines, number, index, text):
    """The fixture with one column of one text replaced."""
    out = []
    for line in lines:
        fields = line.split("\t")
        if fields[0] == str(number):
            fields[index] = text
            line = "\t".join(fields)
        out.append(line)
    return out


class CheckTest(unittest.TestCase):
    def run_check(self, lines):
        with tempfile.TemporaryDirectory() as folder:
            source = Path(folder) / "Translation.src.tsv"
            table = Path(folder) / "Translation.xml"
            source.write_text("\n".join(lines) + "\n", encoding="utf-8")
            self.assertEqual(build_translation.main([], source, table), 0)
            errors = io.StringIO()
            with contextlib.redirect_stderr(errors):
                code = build_translation.main(["--check"], source, table)
            return code, errors.getvalue()

    def test_fixture_passes_and_each_fault_is_named_by_number_and_language(self):
        korean2 = FIXTURE[3].split("\t")[5]
        cases = [
            ("complete", FIXTURE, []),
            ("French text removed", replaced(FIXTURE, 1, 3, ""), ["text 1 FR: missing"]),
            ("Italian text loses its placeholder", replaced(FIXTURE, 2, 4, "Il dispositivo all'indirizzo"),
             ["text 2 IT: placeholders [] differ from DE ['%d']"]),
            ("trailing columns left out", [line if not line.startswith("1\t") else "1\t&Datei\t&File"
                                           for line in FIXTURE],
             ["text 1 FR: missing", "text 1 IT: missing", "text 1 KR: missing"]),
            ("an integer placeholder turned into a string", replaced(FIXTURE, 2, 5, korean2.replace("%d", "%s")),
             ["text 2 KR: placeholders ['%s'] differ from DE ['%d']"]),
            ("French prose percent in a text with values",
             replaced(FIXTURE, 5, 3, "%d sur %.3f, 20 % du débit"),
             ["text 5 FR: placeholders ['%d', '%.3f', '% d'] differ from DE ['%d', '%.3f']"]),
            # Order matters: the formatter fills the values in turn.
            ("placeholders swapped", replaced(FIXTURE, 5, 2, "%.3f of %d"),
             ["text 5 EN: placeholders ['%.3f', '%d'] differ from DE ['%d', '%.3f']"]),
        ]
        for name, lines, expected in cases:
            with self.subTest(name):
                code, errors = self.run_check(lines)
                self.assertEqual(code, 1 if expected else 0, errors)
                reported = [line.split(": ", 1)[1] for line in errors.splitlines()]
                self.assertEqual(reported, expected)

    def test_placeholders_read_as_the_formatter_reads_them(self):
        cases = [
            ("Adresse %d", ["%d"]),
            ("%-5d und %05.2f und %ld", ["%-5d", "%05.2f", "%ld"]),
            ("100 %% voll", []),
            ("20 %", []),
            ("20 %.", []),
            ("bei 0 % Fluss", []),
            ("%d bei 20 % liegen", ["%d", "% li"]),
        ]
        for text, expected in cases:
            with self.subTest(text):
                self.assertEqual(build_translation.placeholders(text), expected)


if __name__ == "__main__":
    unittest.main()

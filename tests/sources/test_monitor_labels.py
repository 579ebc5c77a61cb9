"""The support request finds each hardware-monitor reading in the board's strings by its label, in
the language of the time: so each of the driver's labels is one of the board's, in every language."""

import unittest

import polib

from scripts.project import ROOT

STRINGS = ROOT / "resources/strings"
LANGUAGES = ("en-US", "zh-chs", "zh-cht", "es-ES", "de-DE", "ru-RU", "ko-KR", "ja-JP")


def texts(package, language):
    """Name to text; the English one where a language has none."""
    english = {entry.msgctxt.split()[-1]: entry.msgid
               for entry in polib.pofile((STRINGS / package / "en-US.po").read_text(encoding="utf-8"))}
    own = {entry.msgctxt.split()[-1]: entry.msgstr
           for entry in polib.pofile((STRINGS / package / f"{language}.po").read_text(encoding="utf-8"))
           if entry.msgstr}
    return english | own


class MonitorLabelsTest(unittest.TestCase):
    def test_the_board_pairs_every_label_of_the_driver(self):
        for language in LANGUAGES:
            driver, board = texts("driver", language), texts("board", language)
            labels = {name: text for name, text in driver.items() if name.startswith("Monitor")}
            self.assertEqual(len(labels), 15)
            with self.subTest(language=language):
                self.assertEqual({name: board.get(name) for name in labels}, labels)
                self.assertTrue(all(name + "Reading" in board for name in labels))

"""Our own English texts name each thing one way, as the screens do."""

import re
import unittest

from scripts.project import ROOT
from tests.sources.test_translations import entries

# The page of favorites keeps its own name; everywhere else a chosen setting is a favorite, not
# something pinned (the pins of the board's connectors are another matter).
FAVORITES_PAGE = "Pinboard"
OTHER_NAMES = re.compile(r"\b(pin (it|them|a|this)|pinned|unpin\w*|favourites?)\b", re.IGNORECASE)


def english_texts():
    for package in ("driver", "board"):
        for entry in entries(package, "en-US"):
            yield f"{package} {entry.msgctxt}", entry.msgid
    for document in (ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))):
        yield document.name, document.read_text(encoding="utf-8")


class WordingTest(unittest.TestCase):
    def test_a_favorite_is_called_a_favorite(self):
        for name, text in english_texts():
            with self.subTest(name):
                self.assertIsNone(OTHER_NAMES.search(text.replace(FAVORITES_PAGE, "")))

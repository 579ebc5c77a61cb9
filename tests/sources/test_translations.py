"""Every language that setup offers is complete. The build itself lets English fill the gaps."""

import re
import unittest

import polib

from scripts.project import ROOT

STRINGS = ROOT / "resources/strings"
TRANSLATED = ("zh-chs", "zh-cht", "es-ES", "de-DE", "ru-RU", "ko-KR", "ja-JP")
# The names in the language list, each in its own language.
LANGUAGE_NAME_IDS = range(250, 266)
SEPARATOR = "STR_LINE"
# These are written to the text console, whose font is the firmware's and has Latin letters only.
CONSOLE_STRINGS = ("3 CopyrightBanner", "4 VersionBanner", "18 NoOptionToBoot", "23 EnteringBootMenu",
                   "162 BootFailedBefore", "163 CountdownTenSeconds", "164 CountdownSeconds", "165 CountdownBootNow",
                   "321 SetupAndBootMenuHint", "322 CmosDateTimeNotSet", "323 DefaultsLoaded", "324 RunSetupOrContinue",
                   "325 FirmwareChipDamaged")


def entries(package, language):
    return polib.pofile((STRINGS / package / f"{language}.po").read_text(encoding="utf-8"))


def is_language_name(entry):
    number = entry.msgctxt.split()[0]
    return number.isdigit() and int(number) in LANGUAGE_NAME_IDS


def has_words(entry):
    return re.search("[A-Za-z]", entry.msgid) and entry.msgid != SEPARATOR and not is_language_name(entry)


class TranslationsTest(unittest.TestCase):
    def test_exactly_the_strings_with_words_are_translated(self):
        for package in ("driver", "board"):
            wanted = {entry.msgctxt for entry in entries(package, "en-US") if has_words(entry)}
            for language in TRANSLATED:
                with self.subTest(package=package, language=language):
                    self.assertEqual({entry.msgctxt for entry in entries(package, language).translated_entries()},
                                     wanted)

    def test_each_language_calls_itself_as_the_language_list_does(self):
        listed = {entry.msgid for entry in entries("driver", "en-US") if is_language_name(entry)}
        names = {entries(package, language).find("1 LanguageName", by="msgctxt").msgstr
                 for package in ("driver", "board") for language in TRANSLATED}
        self.assertEqual(len(names), len(TRANSLATED))
        self.assertLessEqual(names, listed)

    def test_the_text_console_can_show_its_strings(self):
        for language in TRANSLATED:
            catalog = entries("driver", language)
            for name in CONSOLE_STRINGS:
                with self.subTest(language=language, name=name):
                    self.assertNotRegex(catalog.find(name, by="msgctxt").msgstr, r"[^\x00-\xff]")

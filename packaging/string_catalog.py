"""Reads and checks a folder of gettext files, one a language.

The context of an entry is its string id and its name in the code: msgctxt "18 NoOptionToBoot".
Where no id is given, the next free one is. A text that a language lacks is the English one.
"""

import itertools
import re
from dataclasses import dataclass
from pathlib import Path

import polib

from common import BuildError

ENGLISH = "en-US"
# A tag that starts with "x-" is not offered to the user.
LANGUAGES = (ENGLISH, "zh-chs", "zh-cht", "es-ES", "de-DE", "ru-RU", "ko-KR", "ja-JP", "x-Vyx")
LANGUAGE_NAME_ID = 1
LAST_ID = 0xFFFE

_CONTEXT = re.compile(r"(?:(\d+) )?([A-Z][A-Za-z0-9]*)")
_CONVERSION = re.compile(r"%%|%0?(?:\*|\d*)l?[saScdixXpgGr]")


@dataclass
class Catalog:
    ids: dict  # name -> string id
    texts: dict  # language -> {string id -> text}, complete for every language


def load_catalog(folder: Path) -> Catalog:
    for path in folder.glob("*.po"):
        if path.stem not in LANGUAGES:
            raise BuildError(path, f"not one of the languages {', '.join(LANGUAGES)}")
    english_path = folder / f"{ENGLISH}.po"
    entries = _read_entries(english_path)
    ids = _assign_ids(english_path, entries)
    english = {ids[entry.name]: entry.source for entry in entries}
    if LANGUAGE_NAME_ID not in english:
        raise BuildError(english_path, f"string {LANGUAGE_NAME_ID}, the language's name, is missing")
    texts = {ENGLISH: english}
    for language in LANGUAGES[1:]:
        path = folder / f"{language}.po"
        texts[language] = english | (_read_translations(path, ids, english) if path.exists() else {})
    return Catalog(ids, texts)


@dataclass
class _Entry:
    line: int
    fixed_id: int | None
    name: str
    source: str
    translation: str


def _read_entries(path):
    try:
        parsed = polib.pofile(path.read_text(encoding="utf-8"), encoding="utf-8")
    except (OSError, ValueError) as error:
        raise BuildError(path, error) from error
    # polib would take a string with an empty text for the missing header.
    if "Content-Type" not in parsed.metadata:
        raise BuildError(path, "the header entry, with its Content-Type, is missing")
    entries = {}
    for item in parsed:
        if item.obsolete:
            continue
        context = _CONTEXT.fullmatch(item.msgctxt or "")
        if not context:
            raise BuildError(path, f'the msgctxt of "{item.msgid}" is not "ID Name"', item.linenum)
        number, name = context.groups()
        if name in entries:
            raise BuildError(path, f"the name {name} is used twice", item.linenum)
        if any(ord(c) > 0xFFFF or c == "\0" for c in item.msgid + item.msgstr):
            raise BuildError(path, f"{name} has a character that UCS-2 text cannot hold", item.linenum)
        translation = "" if item.fuzzy else item.msgstr
        entries[name] = _Entry(item.linenum, int(number) if number else None, name,
                               _unescape(item.msgid), _unescape(translation))
    return list(entries.values())


def _unescape(text):
    """Colour sequences start with the escape character, whose notation polib does not know."""
    return text.replace("\\033", "\x1b")


def _assign_ids(path, entries):
    owners = {}
    for entry in entries:
        if entry.fixed_id is None:
            continue
        if not 1 <= entry.fixed_id <= LAST_ID:
            raise BuildError(path, f"the id of {entry.name} is not in 1..{LAST_ID}", entry.line)
        if owners.setdefault(entry.fixed_id, entry.name) != entry.name:
            raise BuildError(path, f"{entry.name} has the id of {owners[entry.fixed_id]}", entry.line)
    free_ids = (number for number in itertools.count(1) if number not in owners)
    return {entry.name: entry.fixed_id or next(free_ids) for entry in entries}


def _read_translations(path, ids, english):
    translations = {}
    for entry in _read_entries(path):
        string_id = ids.get(entry.name)
        if string_id is None or entry.fixed_id not in (None, string_id):
            raise BuildError(path, f"{ENGLISH}.po has no string {entry.name} of that id", entry.line)
        if entry.source != english[string_id]:
            raise BuildError(path, f"the msgid of {entry.name} is not the English text", entry.line)
        if not entry.translation:
            continue
        # The arguments are passed by position, so their order counts too.
        wanted, found = _CONVERSION.findall(entry.source), _CONVERSION.findall(entry.translation)
        if wanted != found:
            raise BuildError(path, f"{entry.name} has the conversions {found}, not {wanted}", entry.line)
        translations[string_id] = entry.translation
    return translations

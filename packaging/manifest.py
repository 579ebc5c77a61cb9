"""Reads the manifest of firmware files; as a program, writes the header of their GUIDs."""

import argparse
import re
import uuid
from dataclasses import dataclass
from pathlib import Path

from common import BuildError, generated_header, run_packer, write_if_changed

DRIVER = "@driver"
FONTS = "@fonts"
ELSEWHERE = "-"

_NAME = re.compile(r"[A-Z][A-Za-z0-9]*")
_GUID = re.compile(r"[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}")
_SOURCE = re.compile(r"(?P<path>[^:@]+)(@(?P<symbol>[\w-]+)(\.(?P<style>[\w-]+))?(?=:\d))?"
                     r"(:(?P<width>[1-9]\d*)x(?P<height>[1-9]\d*))?(?P<bmp>:bmp)?")


@dataclass(frozen=True)
class Source:
    """A file under resources/. Size, format, symbol and style apply to SVG artwork."""
    path: Path
    size: tuple | None
    as_bmp: bool
    symbol: str | None = None
    style: str | None = None


@dataclass
class ManifestFile:
    name: str
    guid: uuid.UUID
    sources: list  # each a Source, DRIVER or FONTS; empty for a file of another volume


def load_manifest(path: Path) -> dict:
    """The manifest's files by name."""
    files = {}
    owners = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        words = line.partition("#")[0].split()
        if not words:
            continue
        try:
            file = _parse_line(words, path.parent)
        except ValueError as error:
            raise BuildError(path, error, number) from error
        if file.name in files:
            raise BuildError(path, f"the name {file.name} is used twice", number)
        if owners.setdefault(file.guid, file.name) != file.name:
            raise BuildError(path, f"{file.name} has the GUID of {owners[file.guid]}", number)
        files[file.name] = file
    return files


def _parse_line(words, folder):
    if len(words) < 3 or not _NAME.fullmatch(words[0]):
        raise ValueError("expected a CamelCase name, a GUID and at least one source")
    name, guid, *sources = words
    if not _GUID.fullmatch(guid):
        raise ValueError(f"{guid} is not a GUID")
    sources = [] if sources == [ELSEWHERE] else [_parse_source(word, folder) for word in sources]
    return ManifestFile(name, uuid.UUID(guid), sources)


def _parse_source(word, folder):
    if word in (DRIVER, FONTS):
        return word
    match = _SOURCE.fullmatch(word)
    if not match:
        raise ValueError(f"{word} is not of the form PATH[[@SYMBOL[.STYLE]]:WIDTHxHEIGHT][:bmp]")
    path = folder / match["path"]
    if not path.is_file():
        raise ValueError(f"{match['path']} does not exist")
    size = (int(match["width"]), int(match["height"])) if match["width"] else None
    if (size or match["bmp"]) and path.suffix != ".svg":
        raise ValueError(f"{word}: only SVG artwork takes a size or a format")
    return Source(path, size, bool(match["bmp"]), match["symbol"], match["style"])


def _guid_initializer(guid):
    tail = ", ".join(f"0x{byte:02X}" for byte in guid.bytes[8:])
    return f"{{0x{guid.time_low:08X}, 0x{guid.time_mid:04X}, 0x{guid.time_hi_version:04X}, {{{tail}}}}}"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("manifest", type=Path)
    parser.add_argument("header", type=Path)
    options = parser.parse_args()
    lines = [f"inline constexpr EFI_GUID k{file.name} = {_guid_initializer(file.guid)};"
             for file in load_manifest(options.manifest).values()]
    write_if_changed(options.header, generated_header(
        "resources/manifest.txt", ['"uefi/types.h"'], "parlen::files", lines))


if __name__ == "__main__":
    run_packer(main)

"""Compiles a folder of gettext files into HII string packages and a header of string ids."""

import argparse
import struct
import uuid
from pathlib import Path

from common import generated_header, run_packer, write_if_changed
from string_catalog import LANGUAGE_NAME_ID, load_catalog

PACKAGE_LIST_GUID = uuid.UUID("6f1d3c52-8b0e-4a77-9c41-2e5ab7d09f63")

PACKAGE_STRINGS = 0x04
PACKAGE_END = 0xDF
BLOCK_END = 0x00
BLOCK_STRING_UCS2 = 0x14
BLOCK_SKIP2 = 0x21

# EFI_HII_STRING_PACKAGE_HDR between the package header and the language tag:
# HdrSize, StringInfoOffset, LanguageWindow, LanguageName.
STRING_HEADER = struct.Struct("<II32xH")
PACKAGE_HEADER = struct.Struct("<I")
LIST_HEADER = struct.Struct("<16sI")


def package(kind, body):
    return PACKAGE_HEADER.pack(kind << 24 | PACKAGE_HEADER.size + len(body)) + body


def string_package(language, texts):
    blocks = bytearray()
    next_id = 1
    for string_id, text in sorted(texts.items()):
        if string_id > next_id:
            blocks += struct.pack("<BH", BLOCK_SKIP2, string_id - next_id)
        blocks += bytes([BLOCK_STRING_UCS2]) + (text + "\0").encode("utf-16-le")
        next_id = string_id + 1
    blocks.append(BLOCK_END)
    tag = language.encode("ascii") + b"\0"
    header_size = PACKAGE_HEADER.size + STRING_HEADER.size + len(tag)
    header = STRING_HEADER.pack(header_size, header_size, LANGUAGE_NAME_ID)
    return package(PACKAGE_STRINGS, header + tag + blocks)


def package_list(packages):
    body = packages + package(PACKAGE_END, b"")
    return LIST_HEADER.pack(PACKAGE_LIST_GUID.bytes_le, LIST_HEADER.size + len(body)) + body


def array_source(namespace, packages):
    rows = (",".join(map(str, packages[at:at + 32])) for at in range(0, len(packages), 32))
    return "\n".join([
        "// Generated. Do not edit.",
        "#include <cstdint>",
        "#include <span>",
        f"namespace {namespace} {{",
        "constexpr uint8_t kPackageBytes[] = {",
        ",\n".join(rows),
        "};",
        "std::span<const uint8_t> Packages() { return kPackageBytes; }",
        "}",
        "",
    ])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", type=Path)
    parser.add_argument("--namespace", required=True)
    parser.add_argument("--header", type=Path, required=True)
    parser.add_argument("--characters", type=Path, help="text file of every character in use")
    parser.add_argument("--package-list", type=Path, help="a whole HII package list")
    parser.add_argument("--source", type=Path, help="C++ file that defines Packages()")
    options = parser.parse_args()

    catalog = load_catalog(options.folder)
    packages = b"".join(string_package(*language) for language in catalog.texts.items())
    includes = ["<cstdint>"]
    lines = [f"inline constexpr uint16_t k{name} = {value};" for name, value in catalog.ids.items()]
    if options.source:
        includes.append("<span>")
        lines += ["", "// The HII string packages of all languages, one after the other.",
                  "std::span<const uint8_t> Packages();"]
        write_if_changed(options.source, array_source(options.namespace, packages))
    if options.package_list:
        write_if_changed(options.package_list, package_list(packages))
    if options.characters:
        used = {c for texts in catalog.texts.values() for text in texts.values() for c in text}
        write_if_changed(options.characters, "".join(sorted(c for c in used if c > "~")))
    source = f"resources/strings/{options.folder.name}"
    write_if_changed(options.header, generated_header(source, includes, options.namespace, lines))


if __name__ == "__main__":
    run_packer(main)

"""Sections, files and volumes of the firmware file system, as the PI standard lays them out."""

import enum
import struct
import uuid
from dataclasses import dataclass

from common import align_up, pad


class SectionType(enum.IntEnum):
    GUID_DEFINED = 0x02
    PE32 = 0x10
    DXE_DEPEX = 0x13
    USER_INTERFACE = 0x15
    VOLUME_IMAGE = 0x17
    FREEFORM_SUBTYPE_GUID = 0x18
    RAW = 0x19


class FileType(enum.IntEnum):
    FREEFORM = 0x02
    DRIVER = 0x07
    APPLICATION = 0x09
    VOLUME_IMAGE = 0x0B
    PAD = 0xF0


FILE_SYSTEM2_GUID = uuid.UUID("8C8CE578-8A3D-4F1C-9935-896185C32DD3")
ERASED = b"\xff"
BLOCK_SIZE = 0x1000
SECTION_ALIGNMENT = 4
FILE_ALIGNMENT = 8
SIZE_LIMIT = 0xFFFFFF

SECTION_HEADER = struct.Struct("<I")
# Name, header checksum, data checksum, type, attributes, size, state.
FILE_HEADER = struct.Struct("<16sBBBB3sB")
# File system, length, signature, attributes, header length, checksum, extended header, revision.
VOLUME_HEADER = struct.Struct("<16x16sQ4sIHHHxB")
BLOCK_MAP = struct.Struct("<II8x")

_NO_DATA_CHECKSUM = 0xAA
_STATE_DATA_VALID = 0xF8
# Readable, memory mapped, erased to ones, aligned to 8 bytes.
_VOLUME_ATTRIBUTES = 0x00030C06
_DEPEX_PUSH, _DEPEX_AND, _DEPEX_TRUE, _DEPEX_END = b"\x02", b"\x03", b"\x06", b"\x08"


def section(kind, data):
    size = SECTION_HEADER.size + len(data)
    if size >= SIZE_LIMIT:
        raise ValueError("a section is larger than 16 MiB")
    return SECTION_HEADER.pack(kind << 24 | size) + data


def name_section(name):
    return section(SectionType.USER_INTERFACE, (name + "\0").encode("utf-16-le"))


def dependency_section(protocols):
    """The dependency expression that holds once all of `protocols` are installed."""
    terms = b"".join(_DEPEX_PUSH + guid.bytes_le + _DEPEX_AND for guid in protocols)
    return section(SectionType.DXE_DEPEX, _DEPEX_TRUE + terms + _DEPEX_END)


def join_sections(sections):
    return b"".join(pad(item, SECTION_ALIGNMENT) for item in sections[:-1]) + sections[-1]


def split_sections(data):
    """The (type, data) of each section in a file's body."""
    at = 0
    while at + SECTION_HEADER.size <= len(data):
        (word,) = SECTION_HEADER.unpack_from(data, at)
        size = word & SIZE_LIMIT
        if not SECTION_HEADER.size <= size <= len(data) - at:
            raise ValueError("a section has an impossible size")
        yield word >> 24, data[at + SECTION_HEADER.size:at + size]
        at = align_up(at + size, SECTION_ALIGNMENT)


@dataclass
class File:
    guid: uuid.UUID
    kind: int
    body: bytes
    attributes: int = 0

    def name(self):
        """The text of its user-interface section, if it is a file with one."""
        if self.kind == FileType.PAD:
            return None
        names = (data for kind, data in split_sections(self.body) if kind == SectionType.USER_INTERFACE)
        return next((name.decode("utf-16-le").rstrip("\0") for name in names), None)

    def encode(self):
        size = FILE_HEADER.size + len(self.body)
        if size > SIZE_LIMIT:
            raise ValueError(f"file {self.guid} is larger than 16 MiB")

        def header(header_checksum, data_checksum, state):
            return FILE_HEADER.pack(self.guid.bytes_le, header_checksum, data_checksum, self.kind,
                                    self.attributes, size.to_bytes(3, "little"), state)

        return header(-sum(header(0, 0, 0)) & 0xFF, _NO_DATA_CHECKSUM, _STATE_DATA_VALID) + self.body


def _join_files(files):
    return b"".join(pad(file.encode(), FILE_ALIGNMENT, ERASED) for file in files)


def build_volume(files):
    header_size = VOLUME_HEADER.size + BLOCK_MAP.size
    body = _join_files(files)
    length = align_up(header_size + len(body), BLOCK_SIZE)

    def header(checksum):
        return VOLUME_HEADER.pack(FILE_SYSTEM2_GUID.bytes_le, length, b"_FVH", _VOLUME_ATTRIBUTES,
                                  header_size, checksum, 0, 2) + BLOCK_MAP.pack(length // BLOCK_SIZE, BLOCK_SIZE)

    checksum = -sum(word for (word,) in struct.iter_unpack("<H", header(0))) & 0xFFFF
    return (header(checksum) + body).ljust(length, ERASED)


@dataclass
class Volume:
    """An existing volume, whose files can be changed while its header and length stay."""
    header: bytes
    length: int
    files: list

    @classmethod
    def parse(cls, data):
        _, length, signature, _, header_size, *_ = VOLUME_HEADER.unpack_from(data)
        if signature != b"_FVH" or length > len(data):
            raise ValueError("not a firmware volume")
        files = []
        at = header_size
        while at + FILE_HEADER.size <= length and data[at:at + FILE_HEADER.size].strip(ERASED):
            guid, _, _, kind, attributes, size, _ = FILE_HEADER.unpack_from(data, at)
            end = at + int.from_bytes(size, "little")
            if not at + FILE_HEADER.size <= end <= length:
                raise ValueError("a file has an impossible size")
            files.append(File(uuid.UUID(bytes_le=guid), kind, data[at + FILE_HEADER.size:end], attributes))
            at = align_up(end, FILE_ALIGNMENT)
        return cls(data[:header_size], length, files)

    def encode(self):
        data = self.header + _join_files(self.files)
        if len(data) > self.length:
            raise ValueError(f"the files need {len(data) - self.length} bytes more than the volume has")
        return data.ljust(self.length, ERASED)

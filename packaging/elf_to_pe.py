"""Turns a position-independent ELF program, linked with image.ld, into a PE32+ image for UEFI."""

import argparse
import itertools
import struct
from dataclasses import dataclass
from pathlib import Path

from common import BuildError, align_up, pad, run_packer, write_if_changed

PAGE = 0x1000
SUBSYSTEMS = {"application": 10, "driver": 11}

CODE = 0x60000020
READ_ONLY = 0x40000040
WRITABLE = 0xC0000040
DISCARDABLE = 0x42000040
# The ELF sections that make the image, with their name and characteristics there.
IMAGE_SECTIONS = {".text": (".text", CODE), ".rodata": (".rdata", READ_ONLY), ".data": (".data", WRITABLE)}
LINKER_SECTIONS = {".rela.dyn", ".dynamic", ".dynsym", ".dynstr", ".gnu.hash"}

ELF_MAGIC = b"\x7fELF\x02\x01"
ELF_HEADER = struct.Struct("<6s18xQ8xQ12xHH")  # magic, entry, section table, its count, names index
ELF_SECTION = struct.Struct("<IIQQQQ24x")  # name, type, flags, address, offset, size
ELF_RELOCATION = struct.Struct("<QQq")  # address, type, addend
SHT_NOBITS, SHF_ALLOC = 8, 2
R_X86_64_NONE, R_X86_64_RELATIVE = 0, 8

DOS_HEADER = struct.Struct("<2s58xI")
# Signature, machine, section count, size of the optional header, characteristics. No time stamp.
COFF_HEADER = struct.Struct("<4sHH12xHH")
# Magic, code size, data size, entry, code base, section and file alignment, image and header size,
# subsystem, DLL characteristics, directory count. The image base is 0.
OPTIONAL_HEADER = struct.Struct("<H2xII4xII8xII16xII4xHH36xI")
SECTION_HEADER = struct.Struct("<8sIIII12xI")
MACHINE_X64, PE32_PLUS = 0x8664, 0x20B
EXECUTABLE_LARGE_ADDRESS_AWARE, NX_COMPATIBLE = 0x0022, 0x0100
DIRECTORY_COUNT = 16
DIRECTORY_OF_SECTION = {".rsrc": 2, ".reloc": 5}
RELOCATION_DIR64 = 0xA000

RESOURCE_DIRECTORY = struct.Struct("<12xHHII")  # named and numbered entry counts, then one entry
RESOURCE_DATA = struct.Struct("<II8x")
RESOURCE_INDIRECT = 0x80000000  # a name that is text, or an entry that is a directory
RESOURCE_LANGUAGE = 0x409


@dataclass
class Section:
    name: str
    address: int
    data: bytearray
    characteristics: int = 0


def read_elf(elf):
    """The entry point, and the sections that are loaded."""
    magic, entry, table, count, names_index = ELF_HEADER.unpack_from(elf)
    if magic != ELF_MAGIC:
        raise ValueError("not a 64-bit ELF file")
    headers = [ELF_SECTION.unpack_from(elf, table + index * ELF_SECTION.size) for index in range(count)]
    *_, names, _ = headers[names_index]
    sections = []
    for name_offset, kind, flags, address, offset, size in headers:
        if flags & SHF_ALLOC and size:
            name = elf[names + name_offset:elf.index(0, names + name_offset)].decode()
            data = bytearray(size if kind == SHT_NOBITS else elf[offset:offset + size])
            sections.append(Section(name, address, data))
    return entry, sections


def apply_relocations(table, sections):
    """Stores each addend in place, as PE wants it. Returns the addresses to relocate."""
    addresses = []
    for address, kind, addend in ELF_RELOCATION.iter_unpack(table):
        if kind == R_X86_64_NONE:
            continue
        section = next((s for s in sections if 0 <= address - s.address < len(s.data)), None)
        if kind != R_X86_64_RELATIVE or section is None:
            raise ValueError(f"the relocation at {address:#x} cannot be expressed in a PE image")
        struct.pack_into("<q", section.data, address - section.address, addend)
        addresses.append(address)
    return sorted(addresses)


def relocation_table(addresses):
    def block(page, entries):
        body = pad(struct.pack(f"<{len(entries)}H", *entries), 4)
        return struct.pack("<II", page, struct.calcsize("<II") + len(body)) + body

    pages = itertools.groupby(addresses, lambda address: address - address % PAGE)
    table = b"".join(block(page, [RELOCATION_DIR64 | a % PAGE for a in group]) for page, group in pages)
    # A loader takes an image without any table for one that cannot be moved.
    return table or block(PAGE, [0])


def resource_table(package_list, address):
    """One resource of the type "HII", which the firmware installs as the package-list protocol."""
    names, languages, data_entry = (RESOURCE_DIRECTORY.size * level for level in (1, 2, 3))
    type_name = data_entry + RESOURCE_DATA.size
    name = pad(struct.pack("<H", len("HII")) + "HII".encode("utf-16-le"), 8)
    return b"".join([
        RESOURCE_DIRECTORY.pack(1, 0, RESOURCE_INDIRECT | type_name, RESOURCE_INDIRECT | names),
        RESOURCE_DIRECTORY.pack(0, 1, 1, RESOURCE_INDIRECT | languages),
        RESOURCE_DIRECTORY.pack(0, 1, RESOURCE_LANGUAGE, data_entry),
        RESOURCE_DATA.pack(address + type_name + len(name), len(package_list)),
        name,
        package_list,
    ])


def end_of(sections):
    return align_up(sections[-1].address + len(sections[-1].data), PAGE)


def encode_image(entry, sections, subsystem):
    """The file is laid out as the loaded image is: every offset is also an address."""
    directories = [(0, 0)] * DIRECTORY_COUNT
    section_table = b""
    image = bytearray(end_of(sections))
    sizes = []
    for section in sections:
        sizes.append(align_up(len(section.data), PAGE))
        image[section.address:section.address + len(section.data)] = section.data
        section_table += SECTION_HEADER.pack(section.name.encode(), len(section.data), section.address,
                                             sizes[-1], section.address, section.characteristics)
        if section.name in DIRECTORY_OF_SECTION:
            directories[DIRECTORY_OF_SECTION[section.name]] = (section.address, len(section.data))
    optional = OPTIONAL_HEADER.pack(PE32_PLUS, sizes[0], sum(sizes[1:]), entry, sections[0].address, PAGE,
                                    PAGE, len(image), PAGE, subsystem, NX_COMPATIBLE, DIRECTORY_COUNT)
    optional += b"".join(struct.pack("<II", *directory) for directory in directories)
    coff = COFF_HEADER.pack(b"PE", MACHINE_X64, len(sections), len(optional), EXECUTABLE_LARGE_ADDRESS_AWARE)
    headers = DOS_HEADER.pack(b"MZ", DOS_HEADER.size) + coff + optional + section_table
    image[:len(headers)] = headers
    return bytes(image)


def convert(elf, subsystem, package_list=None):
    entry, loaded = read_elf(elf)
    sections = []
    for section in loaded:
        if section.name in IMAGE_SECTIONS and section.address % PAGE == 0:
            name, characteristics = IMAGE_SECTIONS[section.name]
            sections.append(Section(name, section.address, section.data, characteristics))
        elif section.name not in LINKER_SECTIONS:
            raise ValueError(f"the section {section.name} has no place in a firmware image")
    relocations = b"".join(section.data for section in loaded if section.name == ".rela.dyn")
    addresses = apply_relocations(relocations, sections)
    if package_list:
        address = end_of(sections)
        sections.append(Section(".rsrc", address, resource_table(package_list, address), READ_ONLY))
    sections.append(Section(".reloc", end_of(sections), relocation_table(addresses), DISCARDABLE))
    return encode_image(entry, sections, subsystem)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("elf", type=Path)
    parser.add_argument("output", type=Path)
    parser.add_argument("--subsystem", choices=SUBSYSTEMS, required=True)
    parser.add_argument("--package-list", type=Path)
    options = parser.parse_args()
    package_list = options.package_list.read_bytes() if options.package_list else None
    try:
        image = convert(options.elf.read_bytes(), SUBSYSTEMS[options.subsystem], package_list)
    except (ValueError, struct.error) as error:
        raise BuildError(options.elf, error) from error
    write_if_changed(options.output, image)


if __name__ == "__main__":
    run_packer(main)

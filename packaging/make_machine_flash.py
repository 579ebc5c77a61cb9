"""Builds the virtual PC's flash: the stock firmware, with the virtual board as its boot manager."""

import argparse
import hashlib
import lzma
import struct
import uuid
import zlib
from pathlib import Path

import firmware_volume as fv
from common import BuildError, run_packer, write_if_changed
from manifest import load_manifest

# The stock boot manager, and the setup menu that comes with it.
REPLACED_FILES = {"BdsDxe", "UiApp", "SetupBrowser", "DisplayEngine", "LogoDxe", "DriverHealthManagerDxe"}

LZMA_SECTION_GUID = uuid.UUID("EE4E5898-3914-4259-9D6E-DC7BD79403CF")
GUIDED_HEADER = struct.Struct("<16sHH")  # GUID, data offset, attributes
LZMA_HEADER = struct.Struct("<5sQ")  # properties, unpacked size
PACKED_LENGTH = struct.Struct("<I")  # before the zlib stream of setup.fv
# The firmware unpacks this volume at every power-on, and its decoder takes less time over a
# smaller stream: this preset saved a tenth of a second of each boot over a faster one.
LZMA_FILTERS = [{"id": lzma.FILTER_LZMA1, "preset": 6, "dict_size": 1 << 24}]


def compress(data, cache=None):
    """Packing takes seconds, and the drivers change far less often than setup.fv: the file `cache`
    keeps the last result."""
    key = hashlib.sha256(repr(LZMA_FILTERS).encode() + data).digest()
    if cache and cache.is_file() and (kept := cache.read_bytes()).startswith(key):
        return kept[len(key):]
    packed = lzma.compress(data, lzma.FORMAT_ALONE, filters=LZMA_FILTERS)
    # The firmware's decoder needs the real length, where Python writes "unknown".
    properties, _ = LZMA_HEADER.unpack_from(packed)
    packed = LZMA_HEADER.pack(properties, len(data)) + packed[LZMA_HEADER.size:]
    if cache:
        cache.write_bytes(key + packed)
    return packed


def replace_boot_manager(driver_volume, new_files):
    volume = fv.Volume.parse(driver_volume)
    if "BdsDxe" not in (file.name() for file in volume.files):
        raise ValueError("no boot manager was found in it")
    volume.files = [file for file in volume.files if file.name() not in REPLACED_FILES] + new_files
    return volume.encode()


def build_flash(stock, board, setup_guid, setup_volume, cache=None):
    """Puts the drivers in the compressed volume. setup.fv goes deflated in the outer volume where
    there is room for it: the firmware then need not unpack it with the rest at power-on, and the
    board unpacks it when it starts the driver."""
    outer = fv.Volume.parse(stock)
    container = next((file for file in outer.files if file.kind == fv.FileType.VOLUME_IMAGE), None)
    kind, guided = next(fv.split_sections(container.body)) if container else (None, b"")
    if kind != fv.SectionType.GUID_DEFINED or not guided.startswith(LZMA_SECTION_GUID.bytes_le):
        raise ValueError("its first volume holds no LZMA section")
    sections = list(fv.split_sections(lzma.decompress(guided[GUIDED_HEADER.size:], lzma.FORMAT_ALONE)))
    # The last of the inner volumes is that of the drivers.
    kind, driver_volume = sections.pop()

    def flash(inner_files, outer_files):
        packed_sections = sections + [(kind, replace_boot_manager(driver_volume, inner_files))]
        packed = compress(fv.join_sections([fv.section(*section) for section in packed_sections]), cache)
        container.body = fv.section(fv.SectionType.GUID_DEFINED, guided[:GUIDED_HEADER.size] + packed)
        volume = fv.Volume(outer.header, outer.length, outer.files + outer_files)
        return volume.encode() + stock[outer.length:]

    def setup_file(data):
        return fv.File(setup_guid, fv.FileType.FREEFORM, fv.section(fv.SectionType.RAW, data))

    try:
        return flash([board], [setup_file(PACKED_LENGTH.pack(len(setup_volume)) + zlib.compress(setup_volume, 9))])
    except ValueError:  # No room in the outer volume.
        return flash([board, setup_file(setup_volume)], [])


def board_driver(manifest, board):
    # Without a dependency expression a driver waits for every architectural protocol, and the
    # board itself is to install one of them.
    sections = [fv.dependency_section([]), fv.section(fv.SectionType.PE32, board), fv.name_section("VirtualBoard")]
    return fv.File(manifest["VirtualBoard"].guid, fv.FileType.DRIVER, fv.join_sections(sections))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", type=Path)
    for name in ("--stock", "--manifest", "--board", "--setup-volume"):
        parser.add_argument(name, type=Path, required=True)
    options = parser.parse_args()
    manifest = load_manifest(options.manifest)
    board = board_driver(manifest, options.board.read_bytes())
    try:
        write_if_changed(options.output, build_flash(options.stock.read_bytes(), board, manifest["SetupVolume"].guid,
                                                     options.setup_volume.read_bytes(),
                                                     options.output.with_suffix(".lzma")))
    except (ValueError, lzma.LZMAError) as error:
        raise BuildError(options.stock, f"cannot add the virtual board and setup.fv: {error}") from error


if __name__ == "__main__":
    run_packer(main)

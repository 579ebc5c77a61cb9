"""Firmware images of the virtual board for the flash tests, made by the build's own tool."""

import sys
from pathlib import Path

from scripts import project

sys.path.insert(0, str(project.ROOT / "packaging"))
import firmware_image  # noqa: E402

TEST_KEY = firmware_image.load_key(project.ROOT / "tests/keys/firmware_signing_key.pem")
CHIP = firmware_image.IMAGE_SIZE


def image(version, model=firmware_image.MODEL, signed=True, updater=None, minimum="0.0"):
    return firmware_image.make_image(model, version, minimum, updater, TEST_KEY if signed else None)


def rom_file(data, prefix=b"", capsule=False):
    return firmware_image.rom_file(data, prefix, capsule)


def chip(pc, which="A") -> bytes:
    data = (pc.state / "flash_chips.bin").read_bytes()
    return data[:CHIP] if which == "A" else data[CHIP:]


def set_chip(pc, data, which="A"):
    chips = bytearray((pc.state / "flash_chips.bin").read_bytes())
    start = 0 if which == "A" else CHIP
    chips[start:start + CHIP] = data
    (pc.state / "flash_chips.bin").write_bytes(bytes(chips))


def updater(build: Path) -> bytes:
    return (build / "firmware_updater.efi").read_bytes()

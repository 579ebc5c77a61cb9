"""Firmware images of the virtual board for the flash tests, made by the build's own tool."""

import random
import sys
from pathlib import Path

from scripts import project

sys.path.insert(0, str(project.ROOT / "packaging"))
import firmware_image  # noqa: E402

TEST_KEY = firmware_image.load_key(project.ROOT / "tests/keys/firmware_signing_key.pem")
CHIP = firmware_image.IMAGE_SIZE


def image(version, model=firmware_image.MODEL, signed=True, updater=None, minimum="0.0"):
    return firmware_image.make_image(model, version, minimum, updater, TEST_KEY if signed else None)


def filled_image(version, seed=27):
    """A signed image of this board whose blank room holds random bytes, so that nearly every block
    of a chip that takes it is programmed."""
    data = bytearray(image(version, signed=False))
    data[:firmware_image.SIGNATURE_OFFSET] = random.Random(seed).randbytes(firmware_image.SIGNATURE_OFFSET)
    firmware_image.sign(data, TEST_KEY)
    return bytes(data)


def rom_file(data, prefix=b"", capsule=False):
    return firmware_image.rom_file(data, prefix, capsule)


def chip(pc, which="A") -> bytes:
    data = (pc.state / "flash_chips.bin").read_bytes()
    return data[:CHIP] if which == "A" else data[CHIP:]


def chip_block(pc, which, offset, size=4096) -> bytes:
    """A few bytes of a chip, read while the machine runs."""
    with (pc.state / "flash_chips.bin").open("rb") as chips:
        chips.seek((0 if which == "A" else CHIP) + offset)
        return chips.read(size)


def set_chip(pc, data, which="A"):
    chips = bytearray((pc.state / "flash_chips.bin").read_bytes())
    start = 0 if which == "A" else CHIP
    chips[start:start + CHIP] = data
    (pc.state / "flash_chips.bin").write_bytes(bytes(chips))


def updater(build: Path) -> bytes:
    return (build / "firmware_updater.efi").read_bytes()

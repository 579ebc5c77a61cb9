"""Makes a signed 16 MiB firmware image of the virtual board, and ROM files around it.

An image holds, from the top down: the identity copy at 0xFFF000 (the place where the update tools
look for it), the signature block at 0xFFE000 (ECDSA P-256 over the SHA-256 of everything else),
and at 0x290000 a firmware volume with the board's updater. The rest is blank, as an erased part.
"""

import argparse
import hashlib
import struct
import uuid
from pathlib import Path

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, utils

import firmware_volume as fv
from common import BuildError, run_packer, write_if_changed

IMAGE_SIZE = 16 << 20
IDENTITY_OFFSET = 0xFFF000
SIGNATURE_OFFSET = 0xFFE000
SIGNATURE_BLOCK = 0x1000
SIGNATURE_MAGIC = b"PLNSIG01"
UPDATER_OFFSET = 0x290000
UPDATER_FILE = uuid.UUID("4E304BC0-3B03-4A97-BB55-91375189A31D")
CAPSULE_GUID = uuid.UUID("4A3CA68B-7723-48FB-803D-578CC1FEC44D")
TRAILER_TAG = b"#Kelbu12"
# The identity service's signature, as the board publishes it.
IDENTITY_SIGNATURE = b"$PLNID$\0"
MODEL = "PARLEN-VB1"


def load_key(path: Path):
    key = serialization.load_pem_private_key(path.read_bytes(), password=None)
    if not isinstance(key, ec.EllipticCurvePrivateKey) or key.curve.name != "secp256r1":
        raise ValueError("the key is not on P-256")
    return key


def identity(model, version, minimum="0.0", prefix="P", signature=IDENTITY_SIGNATURE):
    """The identity copy: signature, model, version letter, major, minor, suffix, minimum."""
    major, rest = version.split(".")
    digits = rest.rstrip("abcdefghijklmnopqrstuvwxyz")
    major, minor, suffix = int(major), int(digits), rest[len(digits):]
    low_major, low_minor = (int(part) for part in minimum.split("."))
    record = bytearray(57)
    record[0:8] = signature
    record[10:42] = model.encode("ascii").ljust(32, b"\0")[:32]
    record[42] = ord(prefix)
    record[43], record[44] = major, minor
    record[45] = ord(suffix) if suffix else 0x20
    record[55], record[56] = low_major, low_minor
    return bytes(record)


def signed_part(image):
    return image[:SIGNATURE_OFFSET] + image[SIGNATURE_OFFSET + SIGNATURE_BLOCK:]


def sign(image: bytearray, key):
    image[SIGNATURE_OFFSET:SIGNATURE_OFFSET + SIGNATURE_BLOCK] = b"\xff" * SIGNATURE_BLOCK
    digest = hashlib.sha256(signed_part(image)).digest()
    der = key.sign(digest, ec.ECDSA(utils.Prehashed(hashes.SHA256())))
    r, s = utils.decode_dss_signature(der)
    block = SIGNATURE_MAGIC + r.to_bytes(32, "big") + s.to_bytes(32, "big")
    image[SIGNATURE_OFFSET:SIGNATURE_OFFSET + len(block)] = block


def updater_volume(updater: bytes):
    sections = [fv.section(fv.SectionType.PE32, updater), fv.name_section("FirmwareUpdater")]
    return fv.build_volume([fv.File(UPDATER_FILE, fv.FileType.APPLICATION, fv.join_sections(sections))])


def make_image(model, version, minimum="0.0", updater=None, key=None, signature=IDENTITY_SIGNATURE):
    image = bytearray(b"\xff" * IMAGE_SIZE)
    if updater:
        volume = updater_volume(updater)
        image[UPDATER_OFFSET:UPDATER_OFFSET + len(volume)] = volume
    record = identity(model, version, minimum, signature=signature)
    image[IDENTITY_OFFSET:IDENTITY_OFFSET + len(record)] = record
    if key:
        sign(image, key)
    return bytes(image)


def trailer(prefix_length):
    head = TRAILER_TAG + b"\x01 " + struct.pack("<I", prefix_length) + b"\x00" * 17
    return head + bytes([sum(head) & 0xFF])


def rom_file(image, prefix=b"", capsule=False):
    """A ROM file: an optional capsule header, a prefix and a trailer around the image."""
    if capsule:
        header = bytearray(64)
        header[0:16] = CAPSULE_GUID.bytes_le
        struct.pack_into("<H", header, 28, len(header))
        image = bytes(header) + image
    if not prefix and not capsule:
        return image
    return prefix + image + trailer(len(prefix))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", type=Path)
    parser.add_argument("--key", type=Path, help="the private signing key, PEM; without it the image is unsigned")
    parser.add_argument("--model", default=MODEL)
    parser.add_argument("--version", default="3.10", help="major.minor, and a suffix letter if any")
    parser.add_argument("--minimum", default="0.0", help="the version that the running firmware must have")
    parser.add_argument("--updater", type=Path, help="the updater application to carry")
    parser.add_argument("--prefix", type=int, default=0, help="bytes in front of the image; adds the trailer")
    parser.add_argument("--capsule", action="store_true", help="put a capsule header in front")
    options = parser.parse_args()
    try:
        key = load_key(options.key) if options.key else None
    except ValueError as error:
        raise BuildError(options.key, str(error)) from error
    updater = options.updater.read_bytes() if options.updater else None
    image = make_image(options.model, options.version, options.minimum, updater, key)
    write_if_changed(options.output, rom_file(image, b"\0" * options.prefix, options.capsule))


if __name__ == "__main__":
    run_packer(main)

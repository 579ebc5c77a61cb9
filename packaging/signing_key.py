"""Writes the public half of the firmware images' signing key as a C++ header for the board."""

import argparse
from pathlib import Path

from common import BuildError, run_packer, write_if_changed
from firmware_image import load_key


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("key", type=Path, help="the private key, PEM")
    parser.add_argument("header", type=Path)
    options = parser.parse_args()
    try:
        point = load_key(options.key).public_key().public_numbers()
    except ValueError as error:
        raise BuildError(options.key, f"not a P-256 private key: {error}") from error
    raw = b"\x04" + point.x.to_bytes(32, "big") + point.y.to_bytes(32, "big")
    rows = ",\n".join("    " + ", ".join(f"0x{byte:02X}" for byte in raw[i:i + 12]) for i in range(0, len(raw), 12))
    write_if_changed(options.header, f"""// Made by the build from the signing key that it was given.
#pragma once

#include <cstdint>

namespace parlen::virtual_board {{

// The uncompressed P-256 point that signed firmware images are checked with.
inline constexpr uint8_t kFirmwareSigningKey[65] = {{
{rows}}};

}}  // namespace parlen::virtual_board
""")


if __name__ == "__main__":
    run_packer(main)

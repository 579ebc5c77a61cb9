"""Cuts Debian's fonts down to the characters in use, and joins them into the font package."""

import argparse
import io
import logging
import struct
from dataclasses import dataclass
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

from common import BuildError, pad, run_packer, write_if_changed

FONTS = Path("/usr/share/fonts/truetype")
HEADER = struct.Struct("<6sH")  # signature, face count
RANGE_ENTRY = struct.Struct("<IIHH")  # offset, size, first and last character


@dataclass
class Face:
    path: Path
    first: int
    last: int
    # Kept whether or not our strings use them: other drivers' forms and boot options may.
    extra: tuple


# The first face also serves every character that no range holds.
FACES = (
    Face(FONTS / "liberation2/LiberationSans-Regular.ttf", 0x0000, 0x20FF,
         (range(0x20, 0x180), range(0x391, 0x3CA), range(0x400, 0x460), range(0x2010, 0x2027),
          range(0x20AC, 0x20AD))),
    Face(FONTS / "dejavu/DejaVuSans.ttf", 0x2100, 0x2BFF,
         (range(0x2103, 0x2104), range(0x2122, 0x2123), range(0x2190, 0x2196), range(0x25B2, 0x25C5))),
    Face(FONTS / "wqy/wqy-microhei.ttc", 0x2E80, 0xFFFF, ()),
)


def face_for(code):
    return next((face for face in FACES if face.first <= code <= face.last), FACES[0])


def cut_face(face, needed):
    font = TTFont(face.path, fontNumber=0, lazy=True, recalcTimestamp=False, recalcBBoxes=False)
    missing = sorted(needed - font.getBestCmap().keys())
    if missing:
        listed = ", ".join(f"U+{code:04X} {chr(code)}" for code in missing)
        raise BuildError("resources/strings", f"{face.path.name} has no glyph for {listed}")
    options = subset.Options(notdef_outline=True)
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "MATH", "kern", "vhea", "vmtx"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=needed.union(*face.extra))
    subsetter.subset(font)
    data = io.BytesIO()
    font.save(data)
    return pad(data.getvalue(), 4)


def build_font_package(characters):
    codes = {ord(character) for character in characters}
    faces = [cut_face(face, {code for code in codes if face_for(code) is face}) for face in FACES]
    table = HEADER.pack(b"FONTS\0", len(FACES))
    offset = HEADER.size + RANGE_ENTRY.size * len(FACES)
    for face, data in zip(FACES, faces):
        table += RANGE_ENTRY.pack(offset, len(data), face.first, face.last)
        offset += len(data)
    return table + b"".join(faces)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", type=Path)
    parser.add_argument("characters", type=Path, nargs="+", help="text files of the characters in use")
    options = parser.parse_args()
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    characters = "".join(path.read_text(encoding="utf-8") for path in options.characters)
    write_if_changed(options.output, build_font_package(characters))


if __name__ == "__main__":
    run_packer(main)

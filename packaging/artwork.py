"""Renders SVG artwork into the image files that the driver decodes."""

import hashlib
import io
import os
import subprocess
from pathlib import Path
from xml.etree import ElementTree

from PIL import Image

from common import BuildError

FONT_CONFIGURATION = Path(__file__).resolve().with_name("fonts.conf")
SVG = "{http://www.w3.org/2000/svg}"
CLEAR = (0xFE, 0xFE, 0xFE, 0)


def render_artwork(source, cache: Path) -> bytes:
    """The picture of a manifest source. Only what has changed is rendered again."""
    key = hashlib.sha256(source.path.read_bytes() + Path(__file__).read_bytes() +
                         repr((source.size, source.as_bmp, source.symbol, source.style)).encode())
    cached = cache / f"{source.path.stem}-{key.hexdigest()[:16]}.{'bmp' if source.as_bmp else 'png'}"
    if cached.exists():
        return cached.read_bytes()
    picture = _render(source)
    cache.mkdir(parents=True, exist_ok=True)
    # An interrupted build must not leave half a picture under the final name.
    partial = cached.with_suffix(f".{id(picture)}")
    partial.write_bytes(picture)
    partial.rename(cached)
    return picture


def _sheet_showing(source):
    """A sheet of symbols as a document that shows just the wanted one."""
    try:
        sheet = ElementTree.parse(source.path).getroot()
    except ElementTree.ParseError as error:
        raise BuildError(source.path, error) from error
    if sheet.find(f"{SVG}symbol[@id='{source.symbol}']") is None:
        raise BuildError(source.path, f"there is no symbol {source.symbol}")
    sheet.attrib |= {"width": str(source.size[0]), "height": str(source.size[1]),
                     "class": source.style or ""}
    ElementTree.SubElement(sheet, f"{SVG}use", href=f"#{source.symbol}", width="100%", height="100%")
    return ElementTree.tostring(sheet)


def _render(source):
    command = ["rsvg-convert"]
    if source.size:
        command += [f"--width={source.size[0]}", f"--height={source.size[1]}"]
    if source.as_bmp:
        command.append("--background-color=black")
    document = _sheet_showing(source) if source.symbol else source.path.read_bytes()
    result = subprocess.run(command, input=document, capture_output=True, check=False,
                            env=os.environ | {"FONTCONFIG_FILE": str(FONT_CONFIGURATION)})
    if result.returncode != 0:
        raise BuildError(source.path, result.stderr.decode().strip())
    picture = Image.open(io.BytesIO(result.stdout))
    encoded = io.BytesIO()
    if source.as_bmp:
        picture.convert("RGB").save(encoded, "BMP")
    else:
        # Clear pixels get the key colour too, so that they are clear to either kind of layer.
        picture = picture.convert("RGBA")
        picture.paste(CLEAR, mask=picture.getchannel("A").point(lambda alpha: 0 if alpha else 255))
        picture.save(encoded, "PNG")
    return encoded.getvalue()

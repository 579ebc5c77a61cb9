"""Renders SVG artwork into the image files that the driver decodes."""

import hashlib
import io
import os
import subprocess
from pathlib import Path

from PIL import Image

from common import BuildError

FONT_CONFIGURATION = Path(__file__).resolve().with_name("fonts.conf")


def render_artwork(source, cache: Path) -> bytes:
    """The picture of a manifest source. Only what has changed is rendered again."""
    key = hashlib.sha256(source.path.read_bytes() + Path(__file__).read_bytes() +
                         repr((source.size, source.as_bmp)).encode())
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


def _render(source):
    command = ["rsvg-convert", source.path]
    if source.size:
        command += [f"--width={source.size[0]}", f"--height={source.size[1]}"]
    if source.as_bmp:
        command.append("--background-color=black")
    result = subprocess.run(command, capture_output=True, check=False,
                            env=os.environ | {"FONTCONFIG_FILE": str(FONT_CONFIGURATION)})
    if result.returncode != 0:
        raise BuildError(source.path, result.stderr.decode().strip())
    if not source.as_bmp:
        return result.stdout
    bitmap = io.BytesIO()
    Image.open(io.BytesIO(result.stdout)).convert("RGB").save(bitmap, "BMP")
    return bitmap.getvalue()

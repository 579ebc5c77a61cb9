"""Reads a line of text off the screen by drawing the expected text in setup's own font, glyph by
glyph as the firmware places them, and comparing each glyph's cell with the screen."""

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
SIZE = 16
# The share of a cell's ink that may differ: a right glyph differs by a few per cent, a wrong one
# by half or more.
TOLERANCE = 0.1


def _font():
    return ImageFont.truetype(FONT, SIZE)


def _drawn(text, height):
    """The text as white on black, and each glyph's span: the firmware advances by whole pixels."""
    font = _font()
    advances = [round(font.getlength(character)) for character in text]
    image = Image.new("L", (sum(advances) + SIZE, height), 0)
    draw, x, spans = ImageDraw.Draw(image), 0, []
    for character, advance in zip(text, advances):
        draw.text((x, 0), character, font=font, fill=255)
        spans.append((x, x + advance))
        x += advance
    return image, spans


def _ink(area):
    """How much of the text colour each pixel holds, from the background (the commonest colour) to
    the colour that lies farthest from it."""
    pixels = list(area.getdata())
    background = max(set(pixels), key=pixels.count)
    text = max(pixels, key=lambda value: abs(value - background))
    if text == background:
        return None
    return area.point(lambda value: max(0, min(255, 255 * (value - background) // (text - background))))


def _worst_cell(ink, drawn, spans, left, top, prefix):
    placed = Image.new("L", ink.size, 0)
    placed.paste(drawn, (left, top))
    cells = [(start + left, end + left) for start, end in spans]
    if not prefix:
        cells.append((cells[-1][1], ink.size[0]))  # nothing may follow the text
    worst = 0.0
    for start, end in cells:
        box = (max(start, 0), 0, min(end, ink.size[0]), ink.size[1])
        if box[2] <= box[0]:
            continue
        want, seen = placed.crop(box).getdata(), ink.crop(box).getdata()
        differing = sum(abs(a - b) for a, b in zip(want, seen))
        # A blank cell is measured against a few pixels' worth of ink.
        inked = max(sum(max(a, b) for a, b in zip(want, seen)), 255 * 8)
        worst = max(worst, differing / inked)
    return worst


def shows_text(screen, box, text, prefix=False):
    """Whether the area `box` (left, top, right, bottom) holds exactly `text` on one line, or with
    `prefix`, begins with it."""
    ink = _ink(screen.convert("L").crop(box))
    if ink is None or not text.strip():
        return False
    drawn, spans = _drawn(text, ink.size[1])
    seen, want = ink.getbbox(), drawn.getbbox()
    return min(_worst_cell(ink, drawn, spans, seen[0] - want[0] + dx, seen[1] - want[1] + dy, prefix)
               for dx in (-1, 0, 1) for dy in (-2, -1, 0, 1, 2)) < TOLERANCE

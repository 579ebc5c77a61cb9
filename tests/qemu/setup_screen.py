"""Reading setup's screen at 1024 x 768, and walking through it."""

import struct

from PIL import Image, ImageChops

SIZE = (1024, 768)
TABS = MAIN, PERFORMANCE, ADVANCED, TOOLS, MONITOR, SECURITY, BOOT, EXIT = range(8)
TAB_BAR = (0, 65, 1024, 110)
# All but the footer, where the clock runs.
PAGE = (0, 0, 1024, 725)

BOX_PANEL = (0x3D, 0x31, 0x03)
FOCUSED_ROW = (0x62, 0x51, 0x09)
HIGHLIGHTED_ROW = (0xFF, 0xC6, 0x00)

_FIRST_TAB_LEFT, _TAB_WIDTH, _TAB_MIDDLE, _TAB_UNDERLINE = 22, 122, 85, 108
_BOOT_TO_FIRMWARE_UI = 1


def shows(screen, color):
    """Whether there is an area of that colour, more than a few stray pixels."""
    return any(each == color and count > 200 for count, each in screen.getcolors(1 << 24))


def shows_box(screen):
    return shows(screen, BOX_PANEL)


def _box_bounds(screen):
    panel = ImageChops.difference(screen, Image.new("RGB", screen.size, BOX_PANEL)).convert("L")
    return panel.point(lambda value: 255 if value == 0 else 0).getbbox()


def box_width(screen):
    """Of the panel of the box on the screen; 0 without one. A long message makes a wide box."""
    area = _box_bounds(screen)
    return area[2] - area[0] if area else 0


def box_height(screen):
    """Of the panel of the box on the screen; 0 without one."""
    area = _box_bounds(screen)
    return area[3] - area[1] if area else 0


def _tab_centre(tab):
    return _FIRST_TAB_LEFT + _TAB_WIDTH * tab + _TAB_WIDTH // 2


def current_tab(screen):
    """The tab with the amber line under it, or None."""
    if screen.size != SIZE:
        return None
    for tab in TABS:
        red, green, blue = screen.getpixel((_tab_centre(tab), _TAB_UNDERLINE))
        if red > 240 and green > 190 and blue < 60:
            return tab
    return None


def wait_for_tab(pc, tab):
    return pc.wait_for_screen(lambda screen: current_tab(screen) == tab, f"tab {tab}")


def click_tab(pc, tab):
    pc.click(_tab_centre(tab), _TAB_MIDDLE)
    wait_for_tab(pc, tab)


def step(pc, *keys, region=PAGE):
    """Each key waits for its effect on `region`, so that the next one meets the screen that it made."""
    screen = pc.wait_until_still(region)
    for key in keys:
        pc.press(key)
        screen = pc.wait_for_change(screen, region)


def go_to_tab(pc, tab, region=PAGE):
    """With the arrow keys, the shorter way round."""
    distance = (tab - current_tab(pc.wait_until_still(region))) % len(TABS)
    keys = ["right"] * distance if distance <= len(TABS) // 2 else ["left"] * (len(TABS) - distance)
    step(pc, *keys, region=region)
    wait_for_tab(pc, tab)


# The Tools page's items, in the order in which the Down key reaches them. A new item goes here too.
TOOLS_ITEMS = (
    "driver health", "fan screen", "timing", "board view", "system report", "idlevault",
    *(f"save profile {slot}" for slot in range(1, 5)), *(f"load profile {slot}" for slot in range(1, 5)),
    "save profile to disk", "load profile from disk",
    "flash from disk", "backup chip copy", "update from internet", "network", "download drivers",
    "download sata driver", "copy driver from cd", "support request",
)


# The languages of setup's own strings.
LANGUAGES = ("en-US", "de-DE", "es-ES", "ru-RU", "ko-KR", "ja-JP", "zh-chs", "zh-cht")


def focus_tools_item(pc, name, region=PAGE):
    """Brings the focus to an item of the Tools page, from the nearer end of the page: from the top,
    where the tab opens, or from the bottom. At 1024 x 768 it goes to the tab first; in the other
    layouts setup must already show it (`power_on_into_tab`)."""
    if current_tab(pc.wait_until_still(region)) is not None:
        go_to_tab(pc, TOOLS)
    index = TOOLS_ITEMS.index(name)
    from_end = len(TOOLS_ITEMS) - 1 - index
    if from_end >= index:
        step(pc, *["down"] * index, region=region)
        return
    step(pc, "pagedown", region=region)
    for _ in range(3):
        pc.press("pagedown")
        pc.wait_until_still(region)
    step(pc, *["up"] * from_end, region=region)


def enter_setup(pc, key="del"):
    """Catches the POST, and returns the first page."""
    pc.press_until(key, lambda: current_tab(pc.screen()) == MAIN, "setup")
    return pc.wait_until_still(PAGE)


def power_on_into_setup(pc):
    """As an operating system asks for it."""
    pc.nvram.set("OsIndications", struct.pack("<Q", _BOOT_TO_FIRMWARE_UI))
    pc.power_on()
    wait_for_tab(pc, MAIN)


def save_and_reset(pc, region=PAGE):
    step(pc, "f10", region=region)
    pc.press("enter")
    pc.wait_for_reset()
    pc.wait_for_screen(lambda screen: current_tab(screen) is None, "the end of setup")


SETUP_GUID = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"
_FIRST_PAGE = 371


def layout_origin(size):
    """Where a screen of this size shows its layout: a larger screen shows it in its middle."""
    if size == (1920, 1200):
        canvas = size
    elif size[0] >= 1920 and size[1] >= 1080:
        canvas = (1920, 1080)
    else:
        canvas = SIZE
    return max(0, (size[0] - canvas[0]) // 2), max(0, (size[1] - canvas[1]) // 2)


def power_on_into_tab(pc, tab, edit=None, again=False):
    """Straight into setup on a tab, at any resolution, after a first boot has made `Setup`, which
    `edit` may change further; `again` when an earlier power-on of this machine made it. Returns the
    first screen that shows the page with its focus."""
    if not again:
        pc.power_on()
        pc.wait_for_serial("Shell")
    pc.power_off()
    setup = bytearray(pc.nvram.get("Setup"))
    setup[_FIRST_PAGE] = tab
    if edit:
        edit(setup)
    pc.nvram.set("Setup", bytes(setup), guid=SETUP_GUID)
    pc.nvram.set("OsIndications", struct.pack("<Q", _BOOT_TO_FIRMWARE_UI))
    pc.power_on()
    # Setup draws its frame first and the page a while later: the focused row comes with the page.
    return pc.wait_for_screen(lambda screen: shows(screen, FOCUSED_ROW), "setup's page with its focus")


def power_on_in_language(pc, language, tab, again):
    """As `power_on_into_tab`, with setup speaking one of `LANGUAGES`; the machine may be on."""
    pc.power_off()
    pc.nvram.set("PlatformLang", language.encode() + b"\0")
    return power_on_into_tab(pc, tab, again=again)

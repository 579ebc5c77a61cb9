"""The board's hooks at the POST and around setup: its notices, its save counter and its table copies."""

import struct

from PIL import Image, ImageChops

from tests.qemu import boot_options as boot
from tests.qemu.loader import LOADER, add_loader_disk, wait_for_loader
from tests.qemu.machine import MachineTest, differs
from tests.qemu.setup_screen import enter_setup, save_and_reset

VIRTUAL_BOARD_GUID = "6E0B4D27-95C1-4A38-B7F2-1D84A35C90E6"
SAVE_COUNT_GUID = "81C76078-BFDE-4368-9790-570914C01A65"
BOOT_SERVICE_ACCESS_STORED = 3
# The colour of the POST console's lines.
POST_TEXT = (152, 152, 152)


def picture_above_text(test, screen):
    """The picture that the POST screen shows above its first text line; anything but text among
    the lines fails the test."""
    text = ImageChops.difference(screen, Image.new("RGB", screen.size, POST_TEXT)).convert("L")
    text = text.point(lambda value: 255 if value == 0 else 0)
    text_top = text.getbbox()[1]
    other = ImageChops.subtract(screen.convert("L").point(lambda value: 255 if value else 0), text)
    test.assertIsNone(other.crop((0, text_top, *screen.size)).getbbox(), "a picture among the text lines")
    picture = other.crop((0, 0, screen.width, text_top)).getbbox()
    test.assertIsNotNone(picture, "no picture above the text lines")
    return screen.crop(picture)


class BoardHooksTest(MachineTest):
    def test_two_saves_raise_the_save_count_by_two(self):
        pc = self.machine()
        add_loader_disk(pc)
        pc.power_on()
        enter_setup(pc)
        save_and_reset(pc)
        enter_setup(pc)
        save_and_reset(pc)
        self.assertEqual(struct.unpack("<I", pc.nvram.get("SetUpdateCountVar", SAVE_COUNT_GUID)), (2,))

    def test_a_lost_clock_waits_for_f1_under_the_post_screens_picture_and_the_next_boot_is_clean(self):
        pictures = []
        for size in ((1024, 768), (1920, 1080)):
            with self.subTest(size=size):
                pc = self.machine(resolution=size)
                add_loader_disk(pc)
                boot.set_options(pc, {0x11: boot.load_option("Loader", LOADER, "stay")})
                pc.nvram.set("Cmos8230", b"\xA5", VIRTUAL_BOARD_GUID, BOOT_SERVICE_ACCESS_STORED)
                pc.power_on()
                pc.wait_for_serial("CMOS Date/Time Not Set")
                pc.wait_for_serial("Press F1 to Continue")
                screen = pc.wait_until_still()
                pc.screenshot(self.folder / f"lost-clock-{size[0]}.png")
                pictures.append(picture_above_text(self, screen))
                # No line covers a part of it at either size.
                self.assertFalse(differs(pictures[0], pictures[-1]))
                pc.press("f1")
                wait_for_loader(pc)
                self.assertIsNone(pc.nvram.get("Cmos8230", VIRTUAL_BOARD_GUID))
                seen = len(pc.serial())
                pc.reset()
                wait_for_loader(pc)
                self.assertNotIn("CMOS Date/Time Not Set", pc.serial()[seen:])

    def test_the_acpi_pointer_is_copied_below_one_megabyte_before_a_loader(self):
        pc = self.machine()
        add_loader_disk(pc)
        pc.power_on()
        line = pc.wait_for_serial(r'Legacy region: (\d+) bytes of "([^"]*)" at \w+, aligned to (\d+)')
        self.assertEqual((line[1], line[2], line[3]), ("36", "RSD PTR ", "16"))
        pc.wait_for_serial("Boot notify: a loader starts")

"""F5 and F12 on the real driver: favourites over a reset, and screen captures on a USB disk."""

import io
import random

from PIL import Image

from tests.qemu import disks
from tests.qemu.machine import MachineTest, differs
from tests.qemu.setup_screen import MAIN, PAGE, enter_setup, save_and_reset, shows_box, step, wait_for_tab

AMBER = (0xFF, 0xD0, 0x00)
PINBOARD_TAB = (895, 131)
STAR = (872, 132)


def star_is_lit(screen):
    return screen.getpixel(STAR) == AMBER


class BoardKeysTest(MachineTest):
    def capture(self, pc, disk):
        """Presses F12. Returns QEMU's own picture of the screen, and the one in the newest file."""
        before = pc.wait_until_still(PAGE)
        pc.press("f12")
        pc.wait_for_change(before, PAGE)
        name = max(name for name in disks.list_files(disk) if name.endswith(".BMP"))
        self.assertRegex(name, r"^\d{12}\.BMP$")
        data = disks.read_file(disk, name)
        self.assertEqual(len(data), 2_359_350)
        return before, Image.open(io.BytesIO(data), formats=["BMP"]).convert("RGB")

    def test_f12_saves_the_screen_in_the_boot_menu_and_in_setup(self):
        pc = self.machine()
        disk = pc.add_disk({}, usb=True)
        pc.power_on()
        pc.press_until("f11", lambda: shows_box(pc.screen()), "the boot menu")
        menu, saved = self.capture(pc, disk)
        self.assertFalse(differs(menu, saved, PAGE))
        pc.press("enter")
        pc.wait_for_screen(lambda screen: not differs(menu, screen, PAGE), "the menu as it was")

        step(pc, "tab", "enter")
        wait_for_tab(pc, MAIN)
        self.assertFalse(differs(*self.capture(pc, disk), PAGE))

    def test_f12_after_the_card_was_changed_saves_on_the_new_card_and_leaves_its_files(self):
        pc = self.machine()
        files = random.Random(8)
        old = pc.add_disk({"OLD.TXT": files.randbytes(40_000)}, usb=True)
        new_files = {f"NEW{n}.TXT": files.randbytes(30_000 + n * 1000) for n in range(6)}
        new = disks.make_disk(pc.state / "new.img", new_files)
        pc.power_on()
        page = enter_setup(pc)
        self.assertFalse(differs(*self.capture(pc, old), PAGE))
        pc.press("enter")
        pc.wait_for_screen(lambda screen: not differs(page, screen, PAGE), "the page as it was")
        pc.change_medium(0, new)
        self.assertFalse(differs(*self.capture(pc, new), PAGE))
        pc.screenshot(self.folder / "saved-on-the-new-card.png")
        pc.power_off()
        self.assertEqual(len([name for name in disks.list_files(old) if name.endswith(".BMP")]), 1)
        self.assertEqual(disks.check(new), "")
        listed = disks.list_files(new)
        self.assertEqual(sorted(name for name in listed if not name.endswith(".BMP")), sorted(new_files))
        for name, content in new_files.items():
            self.assertEqual(disks.read_file(new, name), content, name)

    def test_a_favourite_survives_a_reset(self):
        pc = self.machine()
        pc.power_on()
        self.assertFalse(star_is_lit(enter_setup(pc)))
        pc.press("f5")
        pc.wait_for_screen(star_is_lit, "the lit star")
        save_and_reset(pc)
        self.assertEqual(pc.nvram.get("SetupFavorite"), b"\0\0")

        enter_setup(pc)
        pc.click(*PINBOARD_TAB)
        pc.move_pointer(800, 400)
        pc.wait_for_screen(lambda screen: screen.getpixel(PINBOARD_TAB) == AMBER and star_is_lit(screen),
                           "the favourite on its page")

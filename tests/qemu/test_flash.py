"""The firmware update from a disk, the flash requests of the boot steps and the backup chip, on the
virtual PC's two flash chips."""

from tests.qemu import flash_images as images
from tests.qemu.machine import BUILD, MachineTest
from tests.qemu.setup_screen import shows_box

FLASH_GUID = "BBD1FC96-035D-41E6-A79C-7C5F9DAC5108"


def wait_for_box(pc, what):
    return pc.wait_for_screen(shows_box, what)


def press_when_changed(pc, *keys):
    for key in keys:
        before = pc.wait_until_still()
        pc.press(key)
        pc.wait_for_change(before)


class FlashFromDiskTest(MachineTest):
    def stick_and_disk(self, pc):
        self.v320 = images.image("3.20", updater=images.updater(BUILD))
        pc.add_disk({
            "PVB310.ROM": images.rom_file(images.image("3.10"), prefix=b"\0" * 4096),
            "sub/PVB320.ROM": self.v320,
            "pvb315.rom": images.image("3.15"),
            "PVBOTHER.ROM": images.image("3.90", model="ANOTHER BOARD"),
        }, usb=True, megabytes=96)
        pc.add_disk({"sub/PVB330.ROM": images.image("3.30")}, megabytes=48)

    def test_f6_lists_the_sticks_images_newest_first_and_flashes_the_chosen_one(self):
        pc = self.machine()
        self.stick_and_disk(pc)
        before = images.chip(pc)
        pc.power_on()
        pc.press_until("f6", lambda: shows_box(pc.screen()), "the image list")
        list_screen = pc.wait_until_still()
        pc.screenshot(self.folder / "image-list.png")
        # The first row is 3.20: the fixed disk's folder was not searched.
        press_when_changed(pc, "enter")
        pc.screenshot(self.folder / "confirm.png")
        press_when_changed(pc, "enter")  # No is preselected.
        pc.wait_for_screen(lambda screen: screen == list_screen or shows_box(screen), "the list again")
        self.assertEqual(images.chip(pc), before)
        press_when_changed(pc, "enter", "left")
        pc.press("enter")
        pc.wait_for_serial(r"firmware updater: done", timeout=600)
        pc.wait_until_still()
        pc.screenshot(self.folder / "done.png")
        pc.press("enter")
        pc.wait_for_reset()
        self.assertEqual(images.chip(pc), self.v320)

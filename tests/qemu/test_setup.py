"""The main road: into setup, change a value and the boot order, save, and boot with them."""

import struct
import uuid

from tests.qemu import boot_options as boot
from tests.qemu.machine import MachineTest, app

PARTITION = uuid.UUID("3F8D52A7-1C94-4B60-A7E3-5D20C9B8F471")
LOADER = boot.partition_path(PARTITION, "loader.efi")
SETUP_SIZE, DOUBLE_CLICK_TIME, FAST = 464, 5, 2
MAIN, ADVANCED, BOOT = 0, 2, 6
# All but the footer, where the clock runs.
PAGE = (0, 0, 1024, 725)


def current_tab(screen):
    """The tab with the amber line under it, or None."""
    if screen.size != (1024, 768):
        return None
    for tab in range(8):
        red, green, blue = screen.getpixel((22 + 122 * tab + 61, 108))
        if red > 240 and green > 190 and blue < 60:
            return tab
    return None


def step(pc, *keys):
    """Setup drops keys that are typed ahead, so each one waits for its effect."""
    for key in keys:
        before = pc.wait_until_still(PAGE)
        pc.press(key)
        pc.wait_for_change(before, PAGE)


class SetupTest(MachineTest):
    def test_changes_are_saved_and_in_effect_after_the_reset(self):
        pc = self.machine(resolution=(1024, 768))
        pc.add_disk({"loader.efi": app("loader")}, partition_guid=PARTITION)
        pc.nvram.set("Boot0011", boot.load_option("First", LOADER, "stay"))
        pc.nvram.set("Boot0012", boot.load_option("Second", LOADER, "stay"))
        pc.nvram.set("BootOrder", boot.pack_numbers(0x11, 0x12))
        pc.power_on()
        pc.press_until("del", lambda: current_tab(pc.screen()) == MAIN)
        expected = bytearray(pc.nvram.get("Setup"))
        self.assertEqual(len(expected), SETUP_SIZE)

        step(pc, "right", "right", "down", "enter", "down", "enter")
        self.assertEqual(current_tab(pc.screen()), ADVANCED)
        expected[DOUBLE_CLICK_TIME] = FAST

        pc.click(22 + 122 * BOOT + 61, 85)
        pc.wait_for_screen(lambda screen: current_tab(screen) == BOOT)
        step(pc, "-", "f10")
        pc.press("enter")
        pc.wait_for_reset()

        self.assertEqual(pc.wait_for_serial(r"loader: current (\w+),").group(1), "0012")
        self.assertEqual(boot.unpack_numbers(pc.nvram.get("BootOrder"))[:2], [0x12, 0x11])
        self.assertEqual(pc.nvram.get("Setup"), expected)

    def test_the_operating_system_can_ask_for_setup(self):
        pc = self.machine(resolution=(1024, 768))
        pc.nvram.set("OsIndications", struct.pack("<Q", 1))
        pc.power_on()
        pc.wait_for_screen(lambda screen: current_tab(screen) == MAIN)
        self.assertEqual(pc.nvram.get("OsIndications"), bytes(8))

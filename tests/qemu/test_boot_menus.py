"""The F11 menu, the boot picker and legacy devices, driven by keyboard and mouse."""

import uuid

from tests.qemu import boot_options as boot
from tests.qemu.machine import MachineTest, app
from tests.qemu.test_setup import BOOT, MAIN, current_tab, step

PARTITION = uuid.UUID("0B7A1C52-6E3D-4F08-9A41-C25D7E90B316")
LOADER = boot.partition_path(PARTITION, "loader.efi")
OTHER_LOADER = boot.partition_path(PARTITION, "other.efi")
HIGHLIGHT = (0xFF, 0xC6, 0x00)
PICKER_BACKDROP = (0x1D, 0x1D, 0x1D)


def highlighted_row(screen):
    """The top of the menu's highlight bar, or None."""
    x = screen.width // 2 + 140
    return next((y for y in range(screen.height // 6, screen.height) if screen.getpixel((x, y)) == HIGHLIGHT), None)


class BootMenuTest(MachineTest):
    def machine_with_loaders(self):
        pc = self.machine(resolution=(1024, 768))
        pc.add_disk({"loader.efi": app("loader"), "other.efi": app("loader")}, partition_guid=PARTITION)
        pc.nvram.set("Boot0011", boot.load_option("First", LOADER, "stay"))
        pc.nvram.set("Boot0012", boot.load_option("Hidden", LOADER, "hidden", boot.ACTIVE | boot.HIDDEN))
        pc.nvram.set("Boot0013", boot.load_option("Second", OTHER_LOADER, "second"))
        pc.nvram.set("BootOrder", boot.pack_numbers(0x11, 0x12, 0x13))
        pc.nvram.set("Timeout", boot.pack_numbers(boot.WAIT_FOREVER))
        return pc

    def expect_loader(self, pc, number):
        self.assertEqual(pc.wait_for_serial(r"loader: current (\w+),")[1], f"{number:04X}")

    def open_menu(self, pc):
        return pc.press_until("f11", lambda: highlighted_row(pc.screen()), "the boot menu")

    def test_enter_boots_the_second_visible_option_and_esc_boots_by_order(self):
        pc = self.machine_with_loaders()
        pc.power_on()
        top = self.open_menu(pc)
        pc.press("down")
        pc.wait_for_screen(lambda screen: (highlighted_row(screen) or 0) > top)
        pc.press("enter")
        self.expect_loader(pc, 0x13)
        pc.wait_for_screen(lambda screen: highlighted_row(screen) == top, "the menu again")
        pc.press("esc")
        self.expect_loader(pc, 0x11)

    def enter_boot_tab(self, pc):
        self.open_menu(pc)
        step(pc, "tab")
        pc.press("enter")
        pc.wait_for_screen(lambda screen: current_tab(screen) == MAIN, "setup")
        step(pc, "left", "left")
        self.assertEqual(current_tab(pc.screen()), BOOT)

    def save_and_reach_the_picker(self, pc):
        step(pc, "f10")
        pc.press("enter")
        pc.wait_for_reset()
        pc.wait_for_screen(lambda screen: not current_tab(screen), "the end of setup")
        self.open_menu(pc)
        pc.press("esc")
        pc.wait_for_screen(lambda screen: screen.getpixel((5, 400)) == PICKER_BACKDROP, "the picker")

    def test_a_slot_bound_in_setup_boots_through_the_picker_after_a_reset(self):
        pc = self.machine_with_loaders()
        pc.power_on()
        self.enter_boot_tab(pc)
        step(pc, *["down"] * 5, "enter")  # Past three boot options and two settings.
        step(pc, "+", "down", "down", "down")
        step(pc, "enter", "down", "enter", "enter")
        self.save_and_reach_the_picker(pc)
        self.expect_loader(pc, 0x13)

    def test_legacy_disks_are_reordered_and_known_again_by_their_serial_numbers(self):
        pc = self.machine_with_loaders()
        for _ in range(2):
            pc.add_disk({"readme.txt": b"nothing to start"})
        pc.power_on()
        self.enter_boot_tab(pc)
        step(pc, *["down"] * 8, "+", "f10")  # The last item: Legacy Boot.
        pc.press("enter")
        pc.wait_for_reset()
        pc.wait_for_screen(lambda screen: not current_tab(screen), "the end of setup")

        self.enter_boot_tab(pc)
        step(pc, *["down"] * 4, "enter", "enter", "down", "down", "enter", "esc")  # P2, P1, P0.
        step(pc, *["down"] * 7, "enter", "+", "down", "down", "down")
        step(pc, "enter", "down", "down", "enter", "enter")  # P0, still listed first.
        self.save_and_reach_the_picker(pc)
        pc.wait_for_serial(r"priority 0000: P0: .*\n *priority 0002: P1: .*\n *priority 0001: P2: ")

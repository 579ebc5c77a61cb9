"""The F11 menu, the boot picker and legacy devices, driven by keyboard and mouse."""

from tests.qemu import boot_options as boot
from tests.qemu.loader import LOADER, OTHER_LOADER, add_loader_disk, wait_for_loader
from tests.qemu.machine import MachineTest
from tests.qemu.setup_screen import BOOT, HIGHLIGHTED_ROW, MAIN, go_to_tab, save_and_reset, step, wait_for_tab

PICKER_BACKDROP = (0x1D, 0x1D, 0x1D)


def highlighted_row(screen):
    """The top of the menu's highlight bar, or None."""
    x = screen.width // 2 + 140
    rows = range(screen.height // 6, screen.height)
    return next((y for y in rows if screen.getpixel((x, y)) == HIGHLIGHTED_ROW), None)


class BootMenuTest(MachineTest):
    def machine_with_loaders(self):
        pc = self.machine()
        add_loader_disk(pc)
        boot.set_options(pc, {0x11: boot.load_option("First", LOADER, "stay"),
                              0x12: boot.load_option("Hidden", LOADER, "hidden", boot.ACTIVE | boot.HIDDEN),
                              0x13: boot.load_option("Second", OTHER_LOADER, "second")})
        boot.set_timeout(pc, boot.WAIT_FOREVER)
        return pc

    def open_menu(self, pc):
        return pc.press_until("f11", lambda: highlighted_row(pc.screen()), "the boot menu")

    def test_enter_boots_the_second_visible_option_and_esc_boots_by_order(self):
        pc = self.machine_with_loaders()
        pc.power_on()
        top = self.open_menu(pc)
        pc.press("down")
        pc.wait_for_screen(lambda screen: (highlighted_row(screen) or 0) > top)
        pc.press("enter")
        self.assertEqual(wait_for_loader(pc), 0x13)
        pc.wait_for_screen(lambda screen: highlighted_row(screen) == top, "the menu again")
        pc.press("esc")
        self.assertEqual(wait_for_loader(pc), 0x11)

    def enter_boot_tab(self, pc):
        self.open_menu(pc)
        step(pc, "tab")
        pc.press("enter")
        wait_for_tab(pc, MAIN)
        go_to_tab(pc, BOOT)

    def save_and_reach_the_picker(self, pc):
        save_and_reset(pc)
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
        self.assertEqual(wait_for_loader(pc), 0x13)

    def test_legacy_disks_are_reordered_and_known_again_by_their_serial_numbers(self):
        pc = self.machine_with_loaders()
        for _ in range(2):
            pc.add_disk({"readme.txt": b"nothing to start"})
        pc.power_on()
        self.enter_boot_tab(pc)
        step(pc, *["down"] * 8, "+")  # The last item: Legacy Boot.
        save_and_reset(pc)

        self.enter_boot_tab(pc)
        step(pc, *["down"] * 4, "enter", "enter", "down", "down", "enter", "esc")  # P2, P1, P0.
        step(pc, *["down"] * 7, "enter", "+", "down", "down", "down")
        step(pc, "enter", "down", "down", "enter", "enter")  # P0, still listed first.
        self.save_and_reach_the_picker(pc)
        pc.wait_for_serial(r"priority 0000: P0: .*\n *priority 0002: P1: .*\n *priority 0001: P2: ")

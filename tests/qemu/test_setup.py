"""The main road: into setup, change a value and the boot order, save, and boot with them."""

from tests.qemu import boot_options as boot
from tests.qemu.loader import LOADER, add_loader_disk, wait_for_loader
from tests.qemu.machine import MachineTest
from tests.qemu.setup_screen import (ADVANCED, BOOT, click_tab, enter_setup, go_to_tab, power_on_into_setup,
                                     save_and_reset, step)

SETUP_SIZE, DOUBLE_CLICK_TIME, FAST = 464, 5, 2


class SetupTest(MachineTest):
    def test_changes_are_saved_and_in_effect_after_the_reset(self):
        pc = self.machine()
        add_loader_disk(pc)
        boot.set_options(pc, {0x11: boot.load_option("First", LOADER, "stay"),
                              0x12: boot.load_option("Second", LOADER, "stay")})
        pc.power_on()
        enter_setup(pc)
        expected = bytearray(pc.nvram.get("Setup"))
        self.assertEqual(len(expected), SETUP_SIZE)

        go_to_tab(pc, ADVANCED)
        step(pc, "down", "enter", "down", "enter")
        expected[DOUBLE_CLICK_TIME] = FAST

        click_tab(pc, BOOT)
        step(pc, "-")
        save_and_reset(pc)

        self.assertEqual(wait_for_loader(pc), 0x12)
        self.assertEqual(boot.unpack_numbers(pc.nvram.get("BootOrder"))[:2], [0x12, 0x11])
        self.assertEqual(pc.nvram.get("Setup"), expected)

    def test_the_operating_system_can_ask_for_setup(self):
        pc = self.machine()
        power_on_into_setup(pc)
        self.assertEqual(pc.nvram.get("OsIndications"), bytes(8))

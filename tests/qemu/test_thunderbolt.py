"""The Thunderbolt router's security level, which setup keeps as chosen, and the POST codes that the
board shows on the serial console."""

from tests.qemu.machine import MachineTest
from tests.qemu.setup_screen import MAIN, power_on_into_tab, save_and_reset

VIRTUAL_BOARD_GUID = "6E0B4D27-95C1-4A38-B7F2-1D84A35C90E6"
SECURITY_OPTION = 448  # of Setup: the level plus one


class ThunderboltTest(MachineTest):
    def test_a_plain_boot_leaves_the_router_off_and_writes_no_post_code(self):
        pc = self.machine()
        pc.power_on()
        pc.wait_for_serial("Shell>")
        self.assertNotIn("Thunderbolt:", pc.serial())
        self.assertNotIn("POST code", pc.serial())
        self.assertIsNone(pc.nvram.get("ThunderboltLevel", VIRTUAL_BOARD_GUID))

    def test_setup_gives_the_router_the_stored_level_and_a_save_keeps_it(self):
        pc = self.machine()

        def ask_for_level_3(setup):
            setup[SECURITY_OPTION] = 4

        power_on_into_tab(pc, MAIN, ask_for_level_3)
        # At the entry the router, off, is powered, read at its level 1, given 3, and powered down.
        for line in ("Thunderbolt: the router is forced on", "POST code: 01", "POST code: C3",
                     "Thunderbolt: security level 3 set", "POST code: 5D",
                     "Thunderbolt: the router is off"):
            pc.wait_for_serial(line)
        pc.screenshot(self.folder / "setup.png")
        # At the exit it already has the level: it is read and left, and setup's own reset follows.
        before = len(pc.serial())
        save_and_reset(pc)
        exit_lines = pc.serial()[before:]
        self.assertIn("POST code: 03", exit_lines)
        self.assertNotIn("security level", exit_lines)
        self.assertEqual(pc.nvram.get("ThunderboltLevel", VIRTUAL_BOARD_GUID), b"\x03")

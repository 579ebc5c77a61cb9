"""Setup's language, its health pages, and the forms that other programs send to it."""

from tests.qemu.boot_options import start_before_the_flow
from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import MachineTest, app, differs
from tests.qemu.nvram import BOOT_SERVICE_ACCESS, NON_VOLATILE
from tests.qemu.setup_screen import FOCUSED_ROW, MAIN, TAB_BAR, TOOLS, current_tab, enter_setup, go_to_tab, step

GERMAN_ROW = 4
BOARD_GUID = "6E0B4D27-95C1-4A38-B7F2-1D84A35C90E6"


class SetupServicesTest(MachineTest):
    def test_german_is_shown_at_once_and_kept_over_a_reset(self):
        pc = self.machine()
        pc.power_on()
        english = enter_setup(pc)
        step(pc, "tab", "enter", *["down"] * GERMAN_ROW, "enter", "right", "left")
        pc.wait_for_screen(lambda screen: current_tab(screen) == MAIN and differs(english, screen, TAB_BAR),
                           "the tabs in German")
        german = pc.wait_until_still(TAB_BAR)

        pc.power_off()
        self.assertEqual(pc.nvram.get("PlatformLang"), b"de-DE\0")
        pc.power_on()
        self.assertFalse(differs(german, enter_setup(pc), TAB_BAR))

    def test_the_settings_guard_takes_its_backup_at_once_and_mends_a_damaged_one(self):
        pc = self.machine()
        pc.power_on()
        enter_setup(pc)
        self.assertEqual(pc.nvram.get("SetupBackup"), pc.nvram.get("Setup"))
        pc.power_off()
        pc.nvram.set("SetupBackup", b"short", BOARD_GUID, NON_VOLATILE | BOOT_SERVICE_ACCESS)
        pc.power_on()
        enter_setup(pc)
        go_to_tab(pc, TOOLS)
        step(pc, "enter", "enter", "down")
        self.assertEqual(pc.nvram.get("SetupBackup"), b"short")
        step(pc, "enter", "enter")
        self.assertEqual(pc.nvram.get("SetupBackup"), pc.nvram.get("Setup"))

    def leave_the_sent_form(self, pc):
        pc.power_on()
        pc.wait_for_screen(lambda screen: FOCUSED_ROW in screen.crop((400, 150, 401, 300)).getdata())
        pc.press("esc")
        self.assertEqual(pc.wait_for_serial(r"send form: (\w+)\.")[1], "EFI_SUCCESS")

    def test_a_form_sent_by_a_loader_returns_to_it(self):
        pc = self.machine()
        pc.add_disk({DEFAULT_LOADER: app("send_form")})
        self.leave_the_sent_form(pc)

    def test_a_form_sent_before_the_flow_leaves_setup_whole(self):
        pc = self.machine()
        start_before_the_flow(pc, app("send_form"))
        self.leave_the_sent_form(pc)
        enter_setup(pc)

    def test_a_driver_uses_the_store_of_forms_that_it_publishes_inside_its_callback(self):
        pc = self.machine()
        pc.add_disk({DEFAULT_LOADER: app("forms_in_callback")})
        pc.power_on()
        pc.wait_for_screen(lambda screen: FOCUSED_ROW in screen.crop((400, 150, 401, 300)).getdata())
        pc.press("enter")
        used = pc.wait_for_serial(r"added store: read (\w+) \((.*)\), changed (\w+)\.")
        self.assertEqual(used[1], "EFI_SUCCESS")
        self.assertIn("VALUE=44332211", used[2].upper())
        self.assertEqual(used[3], "EFI_SUCCESS")

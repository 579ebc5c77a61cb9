"""The form engine against forms and config routing that other people wrote."""

import re
import uuid

from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import MachineTest, app
from tests.qemu.nvram import GLOBAL_GUID
from tests.qemu.setup_screen import EXIT, go_to_tab, power_on_into_setup, step


class StockFormsTest(MachineTest):
    def test_every_form_set_parses_and_values_round_trip(self):
        pc = self.machine(network=True)
        pc.add_disk({DEFAULT_LOADER: app("stock_forms")})
        pc.power_on()
        self.assertEqual(pc.wait_for_serial(r"forms done: (\w+);")[1], "EFI_SUCCESS")
        log = pc.serial()

        self.assertIn("probe: read abcd, wrote EFI_SUCCESS, holds 34 12, read 1234;", log)

        self.assertNotIn("form set: refused", log)
        form_sets = re.findall(r"form set: (\d+) questions, (\d+) records", log)
        self.assertGreater(len(form_sets), 5)
        self.assertEqual([questions for questions, _ in form_sets], [records for _, records in form_sets])

        stores = re.findall(r"store of \d+ bytes: (.*);", log)
        self.assertGreater(len(stores), 5)
        self.assertEqual(set(stores), {"EFI_SUCCESS, same"})
        # One stock driver answers only to another name than the one that its own form declares.
        self.assertLessEqual(log.count("unread store"), 1)

    def test_saves_that_change_nothing_leave_the_boot_options_as_they_were(self):
        pc = self.machine(network=True)
        power_on_into_setup(pc)
        before = boot_options(pc)
        self.assertTrue(before["BootOrder"])

        go_to_tab(pc, EXIT)
        step(pc, "down", "down")  # to "Save Changes"
        for _ in range(10):
            step(pc, "enter", "enter")  # and yes
        self.assertEqual(boot_options(pc), before)


def boot_options(pc):
    return {v.name: v.data for v in pc.nvram.variables()
            if v.guid == uuid.UUID(GLOBAL_GUID) and re.fullmatch(r"Boot([0-9A-F]{4}|Order)", v.name)}

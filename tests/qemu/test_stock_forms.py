"""The form engine against forms and config routing that other people wrote."""

import re

from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import MachineTest, app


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

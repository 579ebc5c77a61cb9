"""From power-on to a loader: the order of attempts, short-form paths, and hot keys."""

import struct
import uuid

from tests.qemu import boot_options as boot
from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.loader import LOADER, add_loader_disk
from tests.qemu.machine import MachineTest, app

BOOT_FLOW_GUID = "EF152FB4-7B2F-427D-BDB4-7E0A05826E64"
SETUP_ONLY_FLOW = 1
REPORT = r"loader: current (\w+), options '(\w*)', priority (\d+), one browser (\d)\."


class BootTest(MachineTest):
    def machine_with(self, options, order, timeout=0):
        pc = self.machine()
        pc.add_disk({"loader.efi": b"on the wrong disk"})
        add_loader_disk(pc)
        boot.set_options(pc, options, order)
        boot.set_timeout(pc, timeout)
        return pc

    def expect_loaders(self, pc, *expected):
        for number, options in expected:
            self.assertEqual(pc.wait_for_serial(REPORT).groups(), (f"{number:04X}", options, "4", "1"))

    def test_boot_next_goes_first_once_and_the_users_order_outlives_a_reset(self):
        pc = self.machine_with({
            0x11: boot.load_option("Stays", LOADER, "stay"),
            0x12: boot.load_option("Next", LOADER, "next"),
            0x13: boot.load_option("Fails", LOADER, "fail"),
            0x14: boot.load_option("Disk is gone", boot.partition_path(uuid.uuid4(), "loader.efi")),
            0x15: boot.load_option("Cut short", LOADER)[:-5],
            0x16: boot.load_option("Inactive", LOADER, "inactive", attributes=0),
        }, order=[0x14, 0x15, 0x16, 0x13, 0x11])
        pc.nvram.set("BootNext", boot.pack_numbers(0x12))
        pc.power_on()
        self.expect_loaders(pc, (0x12, "next"), (0x13, "fail"), (0x11, "stay"))
        order = boot.unpack_numbers(pc.nvram.get("BootOrder"))
        self.assertEqual([number for number in order if number > 0x10], [0x14, 0x13, 0x11, 0x12, 0x16])
        self.assertIsNone(pc.nvram.get("BootNext"))

        pc.reset()
        self.expect_loaders(pc, (0x13, "fail"), (0x11, "stay"))
        self.assertEqual(boot.unpack_numbers(pc.nvram.get("BootOrder")), order)

    def test_a_path_that_names_no_file_boots_the_default_loader(self):
        stick = uuid.uuid4()
        pc = self.machine_with({
            0x11: boot.load_option("Any USB disk", boot.usb_class_path(8), "class"),
            0x12: boot.load_option("Bare partition", boot.partition_path(stick), "stay"),
        }, order=[0x11, 0x12])
        pc.add_disk({DEFAULT_LOADER: app("loader")}, usb=True, partition_guid=stick)
        pc.power_on()
        self.expect_loaders(pc, (0x11, "class"), (0x12, "stay"))

    def test_variables_stored_under_the_names_of_volatile_ones_do_not_stop_the_boot(self):
        pc = self.machine_with({0x11: boot.load_option("Stays", LOADER, "stay")}, order=[0x11])
        pc.nvram.set("BootFlow", struct.pack("<I", SETUP_ONLY_FLOW), BOOT_FLOW_GUID)
        pc.nvram.set("BootCurrent", boot.pack_numbers(0x99))
        pc.power_on()
        self.expect_loaders(pc, (0x11, "stay"))
        self.assertIsNone(pc.nvram.get("BootFlow"))

    def test_a_hot_key_boots_its_option(self):
        chosen = boot.load_option("Chosen", LOADER, "stay")
        pc = self.machine_with({0x11: boot.load_option("First", LOADER, "first"), 0x12: chosen},
                               order=[0x11, 0x12], timeout=boot.WAIT_FOREVER)
        pc.nvram.set("Key0000", boot.key_option(0x12, chosen, boot.SCAN_F4, boot.SHIFT_KEY))
        pc.power_on()
        pc.press_until("shift-f4", lambda: "loader:" in pc.serial())
        self.expect_loaders(pc, (0x12, "stay"))

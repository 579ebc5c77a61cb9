"""The disk power saver finds the disk behind the board's power switch, from the Tools page and at
the boot after a request, and an operating system reads what it found in the HLFT table."""

import re
import struct
import time
import uuid

from tests.qemu import boot_options as boot
from tests.qemu.machine import MachineTest, app, differs
from tests.qemu.setup_screen import PAGE, enter_setup, focus_tools_item, save_and_reset, shows_box

BOARD_GUID = "8F132913-6907-4192-A227-6CBCD7A50E6C"
PARTITION = uuid.UUID("5D0C8E21-93A7-4F6B-B1E4-7A2C9D30F158")
READER = boot.partition_path(PARTITION, "hlft.efi")
RECORD = struct.Struct("<4BH24s41s")
# QEMU's disk on port 2 of its ICH9 AHCI controller (mass storage, SATA).
SWITCHED_DISK = (0, 31, 2, 2, 0x0106, "SATA3_2", "QEMU HARDDISK")
NO_DISK = (0, 0, 0, 0, 0, "", "")


def add_disks(pc):
    """The HLFT reader boots from port 0, and a disk hangs behind the switch on port 2."""
    pc.add_disk({"hlft.efi": app("hlft_reader")}, partition_guid=PARTITION)
    pc.add_disk({"data.txt": b"behind the switch"}, port=2)
    boot.set_options(pc, {0x11: boot.load_option("HLFT reader", READER)})


def records(pc):
    data = pc.nvram.get("IdlevaultData", BOARD_GUID)
    if data is None:
        return None
    return [(*fields[:5], *(text.split(b"\0")[0].decode() for text in fields[5:]))
            for fields in RECORD.iter_unpack(data)]


class IdlevaultTest(MachineTest):
    def expect_reader_finds(self, pc, disk):
        self.assertEqual(pc.wait_for_serial(r"hlft: (\d+) bytes, checksum (\d+)")[2], "0")
        entry = pc.wait_for_serial(r"hlft: entry 20, (\d+) bytes, enable (\d), rail (\S+), (\d) disks")
        self.assertEqual(entry.groups(), ("229", "1", "SATA_PWR_1", "2"))
        found = pc.wait_for_serial(r"hlft: disk 0 at (\d+):(\d+)\.(\d+) port (\d+), class (\w+), ([^,\r\n]*), ([^\r\n]*)")
        self.assertEqual((*map(int, found.groups()[:4]), int(found[5], 16), found[6], found[7]), disk)

    def expect_switch_back_on(self, pc):
        changes = re.findall(r"SATA_PWR_1: the switched disks (lose power|are powered)", pc.serial())
        self.assertEqual(changes, ["lose power", "are powered"])

    def test_detect_shows_its_progress_and_an_os_finds_the_disk_behind_the_switch(self):
        pc = self.machine()
        add_disks(pc)
        pc.power_on()
        enter_setup(pc)
        focus_tools_item(pc, "idlevault")
        pc.press("enter")
        started = time.monotonic()
        progress = pc.wait_for_screen(shows_box, "the progress box")
        # The box stays while the detection runs, and its progress moves on.
        moved = pc.wait_for_screen(lambda screen: shows_box(screen) and differs(progress, screen, PAGE),
                                   "the progress moving on in its box")
        moved.save(self.folder / "idlevault-progress.png")
        pc.wait_until(lambda: records(pc), "the detected disks", timeout=120)
        self.assertGreaterEqual(time.monotonic() - started, 5)
        self.assertEqual(records(pc), [SWITCHED_DISK, NO_DISK])
        self.expect_switch_back_on(pc)
        save_and_reset(pc)
        self.expect_reader_finds(pc, SWITCHED_DISK)

    def test_a_request_of_the_last_boot_detects_at_this_one_and_is_gone(self):
        pc = self.machine()
        add_disks(pc)
        pc.nvram.set("IdlevaultInit", b"\x01", BOARD_GUID)
        pc.power_on()
        pc.wait_for_screen(shows_box, "the progress box")
        pc.screenshot(self.folder / "idlevault-at-boot.png")
        self.expect_reader_finds(pc, SWITCHED_DISK)
        self.assertEqual(records(pc), [SWITCHED_DISK, NO_DISK])
        self.assertIsNone(pc.nvram.get("IdlevaultInit", BOARD_GUID))
        self.expect_switch_back_on(pc)

"""The copy of the storage driver from the board's support CD to a USB stick."""

import subprocess
import tempfile
from pathlib import Path

from tests.qemu.disks import SET_ASIDE, attributes, copy_all, make_disk
from tests.qemu.machine import MachineTest
from tests.qemu.setup_screen import PAGE, box_width, enter_setup, focus_tools_item, shows_box

DRIVER_TREE = {
    "SATADRV/F6FLPY.ZIP": bytes(range(256)) * 3000,
    "SATADRV/README.TXT": b"Press F6 when the installer asks for a storage driver.\r\n",
    "SATADRV/X64/IASTOR.INF": b"[Version]\r\nSignature=\"$Windows NT$\"\r\n",
    "SATADRV/X64/DEEP/IASTOR.SYS": b"\x4d\x5a" + b"\x90" * 5000,
}


def copy_out(image, folder):
    """The whole stick, as mtools reads it."""
    folder.mkdir()
    if not copy_all(image, folder):
        raise AssertionError(f"mtools cannot read {image}")
    return folder


def holds(image, files):
    """Whether the stick holds just these files, even while the virtual PC writes to it."""
    with tempfile.TemporaryDirectory() as folder:
        copied = Path(folder) / "copied"
        copied.mkdir()
        if not copy_all(image, copied):
            return False
        found = {str(path.relative_to(copied)): path.read_bytes() for path in copied.rglob("*") if path.is_file()}
    return found == files


class DriverCopyTest(MachineTest):
    def start_copy(self, pc):
        """Returns the tool's first box, at rest."""
        pc.power_on()
        enter_setup(pc)
        focus_tools_item(pc, "copy driver from cd")
        pc.wait_until_still(PAGE)
        pc.press("enter")
        pc.wait_for_screen(shows_box, "the tool's first box")
        return pc.wait_until_still(PAGE)

    def test_the_nested_folder_arrives_in_the_stick_root_writable_and_replaces_a_longer_file(self):
        pc = self.machine()
        pc.add_cd(DRIVER_TREE, read_only=["SATADRV/README.TXT"])
        stick = pc.add_disk({"README.TXT": b"an older and much longer text than the new one" * 40}, usb=True)
        self.start_copy(pc)
        pc.screenshot(self.folder / "disk_menu.png")
        pc.press("enter")
        arrived = {str(Path(name).relative_to("SATADRV")): content for name, content in DRIVER_TREE.items()}
        pc.wait_until(lambda: holds(stick, arrived), "the copy")
        pc.wait_for_screen(lambda screen: not shows_box(screen), "the end of the copy")
        pc.screenshot(self.folder / "after.png")
        pc.power_off()
        with tempfile.TemporaryDirectory() as folder:
            expected = Path(folder) / "expected"
            for name, content in arrived.items():
                (expected / name).parent.mkdir(parents=True, exist_ok=True)
                (expected / name).write_bytes(content)
            copied = copy_out(stick, Path(folder) / "copied")
            subprocess.run(["diff", "-r", str(expected), str(copied)], check=True)
        self.assertNotIn("R", attributes(stick, "README.TXT"))

    def answer(self, pc, name):
        """Enter on the box, which then goes."""
        pc.screenshot(self.folder / name)
        pc.press("enter")
        return pc.wait_for_screen(lambda screen: not shows_box(screen), "the end of the box")

    def test_without_a_cd_or_with_a_full_stick_it_says_so(self):
        pc = self.machine()
        stick = pc.add_disk({"KEEP.TXT": b"keep"}, usb=True)
        no_cd = self.start_copy(pc)
        self.answer(pc, "no_cd.png")
        pc.power_off()
        self.assertEqual([path.name for path in copy_out(stick, self.folder / "unchanged").iterdir()],
                         ["KEEP.TXT"])

        pc = self.machine()
        pc.add_cd({"SATADRV/A.TXT": b"first", "SATADRV/BIG.ZIP": bytes(2 << 20)}, megabytes=8)
        # An older BIG.ZIP, and a file that a power failure during an earlier copy kept aside.
        older = bytes(range(256)) * 400
        stick = make_disk(pc.state / "small.img",
                          {"KEEP.TXT": b"keep", "BIG.ZIP": older, f"NOTES.TXT{SET_ASIDE}": b"notes"}, gpt=False,
                          megabytes=1)
        pc.usb.append(stick)
        self.start_copy(pc)
        pc.press("enter")
        # The error's long text makes a wider box than the file names and the other messages.
        wider = box_width(no_cd) + 100
        pc.wait_for_screen(lambda screen: box_width(screen) > wider, "the error")
        self.answer(pc, "full_disk.png")
        pc.power_off()
        left = copy_out(stick, self.folder / "full")
        self.assertEqual(sorted(path.name for path in left.iterdir()), ["A.TXT", "BIG.ZIP", "KEEP.TXT", "NOTES.TXT"])
        self.assertEqual((left / "KEEP.TXT").read_bytes(), b"keep")
        self.assertEqual((left / "A.TXT").read_bytes(), b"first")
        self.assertEqual((left / "BIG.ZIP").read_bytes(), older, "the older file, whole")
        self.assertEqual((left / "NOTES.TXT").read_bytes(), b"notes")

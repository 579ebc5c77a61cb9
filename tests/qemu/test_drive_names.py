"""The Boot tab names each disk's boot option with the board's connector and the drive's model."""

import uuid

from tests.qemu import boot_options as boot
from tests.qemu.disks import make_disk
from tests.qemu.machine import MachineTest
from tests.qemu.screen_text import shows_text
from tests.qemu.setup_screen import BOOT, enter_setup, go_to_tab, step

PORT_TWO, VIRTIO, NVME, USB = (uuid.uuid4() for _ in range(4))
# QEMU's name for its ATA disks.
ATA_MODEL = "QEMU HARDDISK"


def choice(row):
    """A line of the first boot option's list of choices at 1024 x 768."""
    return 276, 310 + 30 * row, 748, 338 + 30 * row


class DriveNamesTest(MachineTest):
    def choices(self, pc, picture):
        enter_setup(pc)
        go_to_tab(pc, BOOT)
        step(pc, "enter")
        return pc.screenshot(self.folder / picture) and pc.screen()

    def test_a_disk_on_port_two_is_named_by_its_connector_and_others_by_their_model(self):
        pc = self.machine()
        for files in ({"a.txt": b"port 0"}, {"b.txt": b"port 1"}):
            pc.add_disk(files)
        pc.add_disk({"c.txt": b"port 2"}, partition_guid=PORT_TWO)
        pc.add_disk({"d.txt": b"usb"}, usb=True, partition_guid=USB)
        virtio = make_disk(pc.state / "virtio.img", {"e.txt": b"virtio"}, partition_guid=VIRTIO)
        nvme = make_disk(pc.state / "nvme.img", {"f.txt": b"nvme"}, partition_guid=NVME)
        pc.qemu_options += ["-drive", f"if=none,id=virtio,format=raw,file={virtio}",
                            "-device", "virtio-blk-pci,drive=virtio",
                            "-drive", f"if=none,id=nvme,format=raw,file={nvme}",
                            "-device", "nvme,serial=PARLEN1,drive=nvme"]
        boot.set_options(pc, {0x11: boot.load_option("Port two", boot.partition_path(PORT_TWO)),
                              0x12: boot.load_option("Virtio", boot.partition_path(VIRTIO)),
                              0x13: boot.load_option("NVMe", boot.partition_path(NVME)),
                              0x14: boot.load_option("USB", boot.partition_path(USB))})
        pc.power_on()
        screen = self.choices(pc, "names.png")
        self.assertTrue(shows_text(screen, choice(0), f"Port two (SATA3_2: {ATA_MODEL})"))
        self.assertTrue(shows_text(screen, choice(1), "Virtio"))
        self.assertTrue(shows_text(screen, choice(2), "NVMe (", prefix=True))
        self.assertTrue(shows_text(screen, choice(3), "USB"))

        pc.power_off()
        pc.disks.pop()
        pc.power_on()
        screen = self.choices(pc, "names-without-the-disk.png")
        self.assertTrue(shows_text(screen, choice(0), "Port two (Drive not present)"))
        self.assertTrue(shows_text(screen, choice(1), "Virtio"))

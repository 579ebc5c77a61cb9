"""A real operating system boots through the driver, and finds what the firmware owes it."""

import base64
import gzip
import io
import uuid

from PIL import Image

from tests.qemu import boot_options as boot, linux
from tests.qemu.machine import MachineTest, differs
from tests.qemu.nvram import GLOBAL_GUID

SCRIPT = f"""
    cd /sys/firmware
    echo "current: $(cat efi/efivars/BootCurrent-{GLOBAL_GUID.lower()} | tail -c2 | od -An -tx2)."
    echo "table: $(od -An -v -tx1 acpi/tables/BGRT | tr -d ' \\n')."
    cd acpi/bgrt
    echo "logo: $(cat status) $(cat xoffset) $(cat yoffset) $(gzip < image | base64 | tr -d '\\n')."
"""


class LinuxTest(MachineTest):
    def test_user_space_sees_boot_current_and_the_logo_that_was_on_the_screen(self):
        partition = uuid.uuid4()
        pc = self.machine()
        pc.add_disk({"linux.efi": linux.kernel(), "initrd": linux.initramfs(SCRIPT)}, megabytes=32,
                    partition_guid=partition)
        option = boot.load_option("Linux", boot.partition_path(partition, "linux.efi"),
                                  r"initrd=\initrd console=ttyS0 quiet")
        pc.nvram.set("Boot0042", option)
        pc.nvram.set("Key0000", boot.key_option(0x42, option, boot.SCAN_F4))
        boot.set_timeout(pc, boot.WAIT_FOREVER)
        pc.power_on()
        screen = self.wait_for_logo(pc)
        pc.press_until("f4", lambda: "current:" in pc.serial(), timeout=300)

        self.assertEqual(pc.wait_for_serial(r"current: *(\w*)\.")[1], "0042")
        table = bytes.fromhex(pc.wait_for_serial(r"table: (\w*)\.")[1])
        self.assertEqual((table[:4], len(table), sum(table) % 256), (b"BGRT", 56, 0))
        status, x, y, image = pc.wait_for_serial(r"logo: (\d*) (\d*) (\d*) (\S*)\.").groups()
        self.assertEqual(status, "1")
        logo = Image.open(io.BytesIO(gzip.decompress(base64.b64decode(image)))).convert("RGB")
        self.assertIsNotNone(logo.getbbox())
        self.assertFalse(differs(logo, screen.crop((int(x), int(y), int(x) + logo.width, int(y) + logo.height))))

    @staticmethod
    def wait_for_logo(pc):
        # Before the firmware has set a mode, QEMU shows a notice on a smaller screen.
        pc.wait_for_screen(lambda screen: screen.size == pc.resolution and screen.getbbox(), "the logo")
        return pc.wait_until_still()

"""The platform library and the POST screen, on the real firmware's services."""

import re
import struct

from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import MachineTest, app

LOGO_AREA = (292, 254, 732, 514)


class PlatformTest(MachineTest):
    def test_the_library_agrees_with_the_firmwares_services(self):
        pc = self.machine()
        pc.add_disk({DEFAULT_LOADER: app("platform_check")})
        pc.power_on()
        for line in (
            "strings: English 1;",
            "font: 38 16x19 80;",
            "config: 00CDAB00;",
            "path: \\EFI\\BOOT\\BOOTX64.EFI;",
            "host bridge: 8086:29c0;",
        ):
            pc.wait_for_serial(re.escape(line))

    def test_tab_leaves_the_logo_for_the_sign_on(self):
        pc = self.machine()
        pc.nvram.set("Timeout", struct.pack("<H", 0xFFFF))
        pc.power_on()
        pc.wait_for_screen(lambda screen: screen.crop(LOGO_AREA).getbbox())
        pc.press_until("tab", lambda: not pc.screen().crop(LOGO_AREA).getbbox())
        pc.wait_for_serial(r"Parlen Setup version 1\.00\.0001")

    def test_a_full_hd_monitor_keeps_its_resolution_and_its_text_console(self):
        pc = self.machine(resolution=(1920, 1080))
        pc.power_on()
        pc.wait_for_serial("Shell")
        self.assertEqual(pc.screen().size, (1920, 1080))

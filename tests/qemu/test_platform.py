"""The platform library and the POST screen, on the real firmware's services."""

import re
import time

from tests.qemu import boot_options as boot
from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import MachineTest, app

# Below the sign-on lines that the board prints, with its engine keys.
LOGO_AREA = (292, 300, 732, 514)
ENGINE_GUID = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"
NO_PASSWORDS_AND_NO_LOGO = bytes(33)


class PlatformTest(MachineTest):
    def test_the_library_agrees_with_the_firmwares_services(self):
        pc = self.machine()
        pc.add_disk({DEFAULT_LOADER: app("platform_check")})
        pc.power_on()
        for line in (
            "strings: English 1;",
            "font: 38 16x19 80;",
            "config: 00CDAB00;",
            "back: request CDAB;",
            "path: \\EFI\\BOOT\\BOOTX64.EFI;",
            "milestone: woken 1, handles 0;",
            "host bridge: 8086:29c0;",
            "stall begins;",
        ):
            pc.wait_for_serial(re.escape(line))
        began = time.monotonic()
        pc.wait_for_serial("stall ends;")
        # The board's timer counts the firmware's own stalls, which a busy machine only lengthens:
        # so the stall has a floor here, and the host tests hold its length.
        self.assertLess(4.5, time.monotonic() - began)

    def test_tab_leaves_the_logo_for_the_sign_on(self):
        pc = self.machine()
        boot.set_timeout(pc, boot.WAIT_FOREVER)
        pc.power_on()
        pc.wait_for_screen(lambda screen: screen.crop(LOGO_AREA).getbbox())
        pc.press_until("tab", lambda: not pc.screen().crop(LOGO_AREA).getbbox())
        pc.wait_for_serial(r"Parlen Setup version 1\.00\.0001")

    def test_another_driver_finds_the_post_services_in_their_slots(self):
        pc = self.machine()
        boot.set_timeout(pc, 0)
        pc.nvram.set("VyxParlenSetup", NO_PASSWORDS_AND_NO_LOGO, ENGINE_GUID)
        pc.add_disk({DEFAULT_LOADER: app("post_client")})
        pc.power_on()
        pc.wait_for_serial("(?s)inline.*-and-a-line")
        self.assertEqual(pc.wait_for_serial(r"client: (.*)\.").group(1),
                         "cursor 9 20, attribute 1E, state 7, EFI_INVALID_PARAMETER EFI_UNSUPPORTED EFI_UNSUPPORTED")

    def test_a_full_hd_monitor_keeps_its_resolution_and_its_text_console(self):
        pc = self.machine(resolution=(1920, 1080))
        pc.power_on()
        pc.wait_for_serial("Shell")
        self.assertEqual(pc.screen().size, (1920, 1080))

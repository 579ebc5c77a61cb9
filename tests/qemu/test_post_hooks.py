"""The board's hooks on the POST road: the engine-menu key, a remote request for setup, the reset
that changed options ask for, the countdown after failed boots, and a plain boot."""

import re

from tests.qemu import boot_options as boot
from tests.qemu.loader import LOADER, add_loader_disk, wait_for_loader
from tests.qemu.machine import MachineTest
from tests.qemu.setup_screen import (MAIN, current_tab, focus_tools_item, power_on_into_setup,
                                     save_and_reset, shows_box, step, wait_for_tab)

VIRTUAL_BOARD_GUID = "6E0B4D27-95C1-4A38-B7F2-1D84A35C90E6"
PROFILE_GUID = "8F132913-6907-4192-A227-6CBCD7A50E6C"
STORED = 3  # non-volatile, boot services
ENGINE_HINT = "Press <CTRL + P> to Enter engine setup menu"
ENGINE_LINE = "Entering engine setup menu ......"
ENGINE_REQUEST = "Management engine: the engine menu is requested"
# A byte of `Setup` whose change needs a platform reset.
RESET_OPTION = 255
GUID = r"[0-9a-fA-F]{8}(?:-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}"


class PostHooksTest(MachineTest):
    def machine_with_loader(self, timeout=0):
        pc = self.machine()
        add_loader_disk(pc)
        boot.set_options(pc, {0x11: boot.load_option("Loader", LOADER, "stay")})
        boot.set_timeout(pc, timeout)
        return pc

    def test_either_ctrl_key_with_p_asks_for_the_engine_menu_once(self):
        pc = self.machine_with_loader(timeout=5)
        for ctrl in ("ctrl", "ctrl_r"):
            pc.power_on()
            # Tab shows the text of the sign-on screen, which the serial console gets too.
            pc.press_until("tab", lambda: ENGINE_HINT in pc.serial(), "the engine's hint")
            pc.press(f"{ctrl}-p")
            pc.wait_for_serial(re.escape(ENGINE_LINE))
            pc.press(f"{ctrl}-p")
            wait_for_loader(pc)
            log = pc.serial()
            self.assertEqual(log.count(ENGINE_LINE), 1, ctrl)
            self.assertEqual(log.count(ENGINE_REQUEST), 1, ctrl)
            pc.power_off()

    def test_a_remote_request_opens_setup_with_no_key(self):
        pc = self.machine_with_loader()
        pc.nvram.set("RemoteSetupRequest", b"\1", VIRTUAL_BOARD_GUID, STORED)
        pc.power_on()
        wait_for_tab(pc, MAIN)
        self.assertIsNone(pc.nvram.get("RemoteSetupRequest", VIRTUAL_BOARD_GUID))

    def test_a_plain_boot_never_enters_setup(self):
        pc = self.machine_with_loader()
        pc.power_on()
        self.assertEqual(wait_for_loader(pc), 0x11)
        self.assertIsNone(current_tab(pc.screen()))
        self.assertNotIn("ME ProcessEnterSetup", pc.serial())

    def test_the_countdown_after_failed_boots_boots_and_f2_enters_setup_instead(self):
        pc = self.machine_with_loader()
        failed = bytes([0, 1, 0, 1, 0, 0, 0])  # the last boot failed, once
        pc.nvram.set("BootFailureRecord", failed, VIRTUAL_BOARD_GUID, STORED)
        pc.power_on()
        pc.wait_for_serial("The system failed to boot several times before")
        # The terminal rewrites the count in place: "10 seconds.", then "9 seconds.", 8 ... 1, "now.".
        pc.wait_for_serial(r"boot after 10 seconds\.9 seconds\.87654321now\.")
        wait_for_loader(pc)
        self.assertIsNone(pc.nvram.get("BootFailureRecord", VIRTUAL_BOARD_GUID))

        pc.power_off()
        pc.nvram.set("BootFailureRecord", failed, VIRTUAL_BOARD_GUID, STORED)
        pc.power_on()
        pc.wait_for_serial(r"boot after 10 seconds\.9 seconds\.")
        pc.press("f2")
        wait_for_tab(pc, MAIN)
        self.assertNotIn("continue to boot now", pc.serial())

    def test_a_changed_reset_option_resets_the_platform_with_its_reason(self):
        pc = self.machine_with_loader()
        # With no wait, a tapped key can miss a POST that a busy host runs in a moment.
        power_on_into_setup(pc)
        focus_tools_item(pc, "save profile 1")
        step(pc, "enter", "enter")  # the name that it proposes
        save_and_reset(pc)
        pc.power_off()
        profile = bytearray(pc.nvram.get("HLV_USER_DEF00", PROFILE_GUID))
        profile[4 + RESET_OPTION] ^= 1  # after the size of `Setup`, which comes first
        pc.nvram.set("HLV_USER_DEF00", bytes(profile), PROFILE_GUID)

        power_on_into_setup(pc)
        focus_tools_item(pc, "load profile 1")
        step(pc, "enter")
        pc.wait_for_screen(shows_box, "the profile restored")
        pc.press("enter")
        pc.wait_for_screen(lambda screen: not shows_box(screen), "the box closed")
        step(pc, "f10")
        pc.press("enter")
        pc.wait_for_reset()
        line = pc.wait_for_serial(rf'Reset: type (\d) \(([a-z ]+)\), "([^"]+)", ({GUID})')
        self.assertEqual(line.group(1, 2), ("3", "platform specific"))
        wait_for_loader(pc)
        self.assertEqual(pc.nvram.get("Setup")[RESET_OPTION], profile[4 + RESET_OPTION])

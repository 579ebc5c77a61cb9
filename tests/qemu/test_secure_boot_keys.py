"""The Security tab's page of secure-boot keys, as loading the defaults finds them."""

import os

from tests.qemu.machine import MachineTest
from tests.qemu.screen_text import shows_text
from tests.qemu.setup_screen import FOCUSED_ROW, SECURITY, enter_setup, go_to_tab, step

IMAGE_SECURITY_GUID = "D719B2CB-3D3A-4596-A3BC-DAD00E67656F"
PK, KEK, DB, DBT = range(4)  # the page's rows, from the top


def state(row):
    """The inside of a row's value box at 1024 x 768."""
    middle = 201 + 34 * row
    return 494, middle - 10, 655, middle + 10


def focused_prompt(screen):
    """Where the prompt of the focused item stands: right of a link's arrow, in the amber bar."""
    top = next((y for y in range(110, 725) if screen.getpixel((300, y)) == FOCUSED_ROW), None)
    return top is not None and (56, top + 2, 470, top + 26)


def focuses(screen, prompt):
    box = focused_prompt(screen)
    return bool(box) and shows_text(screen, box, prompt)


class SecureBootKeysTest(MachineTest):
    def test_loading_the_defaults_finds_a_platform_key_equal_to_its_default(self):
        pc = self.machine()
        platform_key, exchange_key = os.urandom(64), os.urandom(48)
        pc.nvram.set("PK", platform_key)
        pc.nvram.set("PKDefault", platform_key)
        pc.nvram.set("KEK", exchange_key + os.urandom(16))
        pc.nvram.set("KEKDefault", exchange_key)
        pc.nvram.set("db", os.urandom(40), IMAGE_SECURITY_GUID)
        pc.power_on()
        enter_setup(pc)
        go_to_tab(pc, SECURITY)
        step(pc, "pagedown")
        while not focuses(pc.wait_until_still(), "Secure Boot Keys"):
            step(pc, "up")
        step(pc, "enter")
        pc.wait_for_screen(lambda screen: shows_text(screen, state(PK), "Not Checked"), "the keys' page")

        step(pc, "f9", "enter")
        # The stock network forms complain in boxes of their own about their defaults, each until a
        # key: the load goes on once they are answered.
        pc.press_until("space", lambda: shows_text(pc.screen(), state(PK), "Default"), "the keys checked")
        expected = ((PK, "Default"), (KEK, "Default and More"), (DB, "Installed"), (DBT, "Not Installed"))
        pc.wait_for_screen(lambda screen: all(shows_text(screen, state(row), text) for row, text in expected),
                           f"the keys' states {[text for _, text in expected]}")
        pc.screenshot(self.folder / "keys.png")

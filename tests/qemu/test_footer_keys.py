"""The key caps of setup's footer, clicked with the virtual PC's tablet."""

import struct

from tests.qemu.machine import MachineTest
from tests.qemu.setup_screen import box_height, shows_box

# The middle of the first cap (F1), and the step to the next, in each layout.
CAPS = {(1024, 768): ((52, 749), 78), (1920, 1080): ((90, 1047), 117)}
ESC = 5
FOOTER = (0x11, 0x13, 0x17)


class FooterKeysTest(MachineTest):
    def test_a_click_on_a_cap_is_its_key(self):
        for size, ((x, y), step) in CAPS.items():
            with self.subTest(size=size):
                pc = self.machine(resolution=size)
                pc.nvram.set("OsIndications", struct.pack("<Q", 1))
                pc.power_on()
                # The footer's own colour, left of the caps: setup, not the POST.
                pc.wait_for_screen(lambda screen: screen.size == size and screen.getpixel((5, y)) == FOOTER, "setup")
                pc.wait_until_still()
                pc.move_pointer(x, y)
                self.assertFalse(shows_box(pc.wait_until_still()), "a pointer over a cap is no click")

                # Above the footer, where the clock runs: a box is whole once that comes to rest.
                above_footer = (0, 0, size[0], y - step // 2)
                pc.click(x, y)
                pc.wait_for_screen(shows_box, "General Help")
                help_box = pc.wait_until_still(above_footer)
                pc.screenshot(self.folder / f"f1-clicked-{size[0]}.png")
                pc.press("enter")
                pc.wait_for_screen(lambda screen: not shows_box(screen), "the page again")

                pc.click(x + ESC * step, y)
                pc.wait_for_screen(shows_box, "the question of Esc")
                question = pc.wait_until_still(above_footer)
                # General Help is far taller.
                self.assertLess(box_height(question) * 2, box_height(help_box))
                pc.screenshot(self.folder / f"esc-clicked-{size[0]}.png")
                pc.press("enter")
                pc.wait_for_serial("Shell")
                pc.power_off()

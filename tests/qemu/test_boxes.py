"""The boxes that other drivers ask for, with the real keyboard and screen."""

from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import MachineTest, app

PANEL = (0x3D, 0x31, 0x03)
PROGRESS = (0x92, 0x7E, 0x37)


def shows(color):
    return lambda image: sum(pixel == color for pixel in image.getdata()) > 200


class BoxesTest(MachineTest):
    def test_a_question_and_a_progress_box_outside_setup(self):
        pc = self.machine()
        pc.add_disk({DEFAULT_LOADER: app("boxes")})
        pc.power_on()
        pc.wait_for_screen(shows(PANEL))
        before = pc.screen()
        pc.press("left")
        pc.wait_for_change(before)
        pc.press("enter")
        pc.wait_for_screen(shows(PROGRESS))
        pc.press("esc")
        self.assertEqual(pc.wait_for_serial(r"boxes: (.*)\.")[1], "choice 0, scan code 23")
        self.assertFalse(shows(PANEL)(pc.screen()))

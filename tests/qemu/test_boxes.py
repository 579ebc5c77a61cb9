"""The boxes that other drivers ask for, with the real keyboard and screen."""

from tests.qemu.boot_options import start_before_the_flow
from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import MachineTest, app

PANEL = (0x3D, 0x31, 0x03)
PROGRESS = (0x92, 0x7E, 0x37)
HIGHLIGHTED_ROW = (0xFF, 0xC6, 0x00)
REPORT = r"boxes: choice 0, scan codes 23 and 15, info EFI_NOT_READY, menu (\w+)\."


def shows(color):
    return lambda image: any(each == color and count > 200 for count, each in image.getcolors(1 << 24))


def move_and_accept(pc, key):
    before = pc.wait_until_still()
    pc.press(key)
    pc.wait_for_change(before)
    pc.press("enter")


def answer_the_boxes(pc):
    pc.power_on()
    pc.wait_for_screen(shows(PANEL))
    move_and_accept(pc, "left")
    pc.wait_for_screen(shows(PROGRESS))
    pc.press("esc")
    pc.wait_for_screen(lambda screen: shows(PANEL)(screen) and not shows(PROGRESS)(screen))
    pc.press("f5")


class BoxesTest(MachineTest):
    def test_before_the_boot_flow_all_but_the_menu(self):
        pc = self.machine()
        start_before_the_flow(pc, app("boxes"))
        answer_the_boxes(pc)
        self.assertEqual(pc.wait_for_serial(REPORT)[1], "EFI_NOT_READY")
        pc.wait_for_screen(lambda screen: not shows(PANEL)(screen))
        pc.wait_for_serial("Shell")

    def test_from_a_loader(self):
        pc = self.machine()
        pc.add_disk({DEFAULT_LOADER: app("boxes")})
        answer_the_boxes(pc)
        pc.wait_for_screen(shows(HIGHLIGHTED_ROW))
        move_and_accept(pc, "down")
        self.assertEqual(pc.wait_for_serial(REPORT)[1], "2")
        self.assertFalse(shows(PANEL)(pc.screen()))

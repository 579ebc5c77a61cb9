"""The boxes that other drivers ask for, with the real keyboard and screen."""

from tests.qemu.boot_options import start_before_the_flow
from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import MachineTest, app
from tests.qemu.setup_screen import HIGHLIGHTED_ROW, shows, shows_box, step

PROGRESS = (0x92, 0x7E, 0x37)
REPORT = r"boxes: choice 0, scan codes 23 and 15, info EFI_NOT_READY, menu (\w+)\."


def move_and_accept(pc, key):
    step(pc, key)
    pc.press("enter")


def answer_the_boxes(pc):
    pc.power_on()
    pc.wait_for_screen(shows_box)
    move_and_accept(pc, "left")
    pc.wait_for_screen(lambda screen: shows(screen, PROGRESS))
    pc.press("esc")
    pc.wait_for_screen(lambda screen: shows_box(screen) and not shows(screen, PROGRESS))
    pc.press("f5")


class BoxesTest(MachineTest):
    def test_before_the_boot_flow_all_but_the_menu(self):
        pc = self.machine()
        start_before_the_flow(pc, app("boxes"))
        answer_the_boxes(pc)
        self.assertEqual(pc.wait_for_serial(REPORT)[1], "EFI_NOT_READY")
        pc.wait_for_screen(lambda screen: not shows_box(screen))
        pc.wait_for_serial("Shell")

    def test_from_a_loader(self):
        pc = self.machine()
        pc.add_disk({DEFAULT_LOADER: app("boxes")})
        answer_the_boxes(pc)
        pc.wait_for_screen(lambda screen: shows(screen, HIGHLIGHTED_ROW))
        move_and_accept(pc, "down")
        self.assertEqual(pc.wait_for_serial(REPORT)[1], "2")
        self.assertFalse(shows_box(pc.screen()))

"""Screens whose size lies between or beyond the two layouts show the layout in their middle."""

import struct

from tests.qemu.machine import MachineTest
from tests.qemu.setup_screen import (BOOT, BOX_PANEL, MAIN, SIZE, TABS, _tab_centre, _TAB_MIDDLE, _TAB_UNDERLINE,
                                     shows_box)

BLACK = (0, 0, 0)


def middle(size, canvas):
    return (size[0] - canvas[0]) // 2, (size[1] - canvas[1]) // 2


def current_tab(screen, left, top):
    for tab in TABS:
        red, green, blue = screen.getpixel((left + _tab_centre(tab), top + _TAB_UNDERLINE))
        if red > 240 and green > 190 and blue < 60:
            return tab
    return None


def margins_are_black(screen, left, top):
    width, height = screen.size
    strips = [(0, 0, width, top), (0, height - top, width, height), (0, 0, left, height), (width - left, 0, width, height)]
    return all(screen.crop(strip).getcolors(1) == [(strip_area(strip), BLACK)] for strip in strips if strip_area(strip))


def strip_area(strip):
    return (strip[2] - strip[0]) * (strip[3] - strip[1])


def panel_centre(screen):
    found = [(x, y) for y in range(0, screen.height, 2) for x in range(0, screen.width, 2)
             if screen.getpixel((x, y)) == BOX_PANEL]
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


class ScreenSizeTest(MachineTest):
    def test_the_small_layout_sits_in_the_middle_with_its_popups_and_its_pointer(self):
        for size in [(1280, 800), (1280, 1024), (1360, 768)]:
            with self.subTest(size=size):
                pc = self.machine(resolution=size)
                pc.nvram.set("OsIndications", struct.pack("<Q", 1))
                pc.power_on()
                left, top = middle(size, SIZE)
                pc.wait_for_screen(lambda screen: screen.size == size and current_tab(screen, left, top) == MAIN,
                                   "setup in the middle")
                self.assertTrue(margins_are_black(pc.wait_until_still(), left, top))
                # The pointer reaches the tabs where the screen shows them.
                pc.click(left + _tab_centre(BOOT), top + _TAB_MIDDLE)
                pc.wait_for_screen(lambda screen: current_tab(screen, left, top) == BOOT, "the Boot tab")
                pc.press("f1")
                pc.wait_for_screen(shows_box, "General Help")
                screen = pc.wait_until_still()
                centre = panel_centre(screen)
                self.assertLessEqual(abs(centre[0] - size[0] // 2), 2)
                self.assertLessEqual(abs(centre[1] - size[1] // 2), 16)
                self.assertTrue(margins_are_black(screen, left, top))
                pc.power_off()

    def test_a_screen_larger_than_the_large_layout_shows_it_in_its_middle(self):
        pc = self.machine(resolution=(2560, 1440))
        pc.nvram.set("OsIndications", struct.pack("<Q", 1))
        pc.power_on()
        left, top = middle((2560, 1440), (1920, 1080))
        pc.wait_for_screen(lambda screen: screen.size == (2560, 1440) and screen.getpixel((1280, 720)) != BLACK, "setup")
        screen = pc.wait_until_still()
        self.assertTrue(margins_are_black(screen, left, top))
        # The page's background begins at the canvas's corners.
        self.assertNotEqual(screen.getpixel((left, top)), BLACK)
        self.assertNotEqual(screen.getpixel((left + 1919, top + 1079)), BLACK)

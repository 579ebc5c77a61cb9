"""What a box leaves under it, and the scroll bar and wheel of a long page, on the real driver."""

from tests.qemu.machine import MachineTest
from tests.qemu.setup_screen import ADVANCED, FOCUSED_ROW, MAIN, layout_origin, power_on_into_tab

TOAST = (0xFF, 0xD0, 0x00)
# At 1920 x 1080: the column of the main frame's scroll bar, its arrows, and the thumb's colour.
BAR_X, UP_ARROW_Y, TRACK_END_Y, TRACK_START_Y = 1309, 240, 975, 255
THUMB = (86, 92, 105)


def contrast(screen, box):
    """Between the darkest and the brightest red in the box."""
    reds = screen.crop(box).getchannel("R")
    low, high = reds.getextrema()
    return high - low


def focus_top(screen):
    """The first line of the focused row's band on the left of the page; None without one."""
    return next((y for y in range(150, 1000) if screen.getpixel((300, y)) == FOCUSED_ROW), None)


class LayersAndScrollingTest(MachineTest):
    def keep(self, screen, name):
        screen.save(self.folder / f"{name}.png")

    def test_a_box_shows_no_help_text_through_its_title_and_a_toast_stays_over_the_qr_code(self):
        size = (1280, 800)
        pc = self.machine(resolution=size)
        power_on_into_tab(pc, MAIN)
        left, top = layout_origin(size)
        pc.press("f5", "f1")
        screen = pc.wait_until_still()
        self.keep(screen, "general_help_over_a_toast")
        self.assertEqual(screen.getpixel((left + 930, top + 690)), TOAST)

        # The date and time picker's title bar lies over the help panel's title.
        pc.press("esc", "tab", "tab", "enter")
        screen = pc.wait_until_still()
        self.keep(screen, "picker_over_the_help")
        self.assertLessEqual(contrast(screen, (left + 716, top + 222, left + 742, top + 248)), 6)

    def test_the_scroll_bar_and_the_wheel_reach_every_row_of_a_long_page(self):
        pc = self.machine(resolution=(1920, 1080), network=True)
        power_on_into_tab(pc, ADVANCED)
        pc.move_pointer(BAR_X, 300)
        pc.set_button(True)
        pc.move_pointer(BAR_X, 301)
        pc.move_pointer(BAR_X, 1075)
        pc.set_button(False)
        screen = pc.wait_until_still()
        self.keep(screen, "thumb_at_the_end")
        self.assertEqual(screen.getpixel((BAR_X, TRACK_END_Y)), THUMB)

        # The arrow moves the view by a row; the focused row goes with it.
        before = focus_top(screen)
        pc.click(BAR_X, UP_ARROW_Y)
        pc.move_pointer(600, 120)
        screen = pc.wait_until_still()
        self.keep(screen, "up_arrow")
        self.assertNotEqual(screen.getpixel((BAR_X, TRACK_END_Y)), THUMB)
        self.assertGreater(focus_top(screen), before)

        for _ in range(20):
            pc.click(600, 600, "wheel-up")
        screen = pc.wait_until_still()
        self.keep(screen, "wheel_up")
        self.assertEqual(screen.getpixel((BAR_X, TRACK_START_Y)), THUMB)

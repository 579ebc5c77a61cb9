"""What a box leaves under it, and the scroll bar and wheel of a long page, on the real driver."""

from tests.qemu.machine import MachineTest
from tests.qemu.setup_screen import ADVANCED, FOCUSED_ROW, MAIN, layout_origin, power_on_into_tab, shows_box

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
        pc.wait_for_screen(lambda screen: shows_box(screen) and screen.getpixel((left + 930, top + 690)) == TOAST,
                           "General Help beside the toast")
        self.keep(pc.wait_until_still(), "general_help_over_a_toast")

        # The date and time picker's title bar lies over the help panel's title.
        pc.press("esc")
        pc.wait_for_screen(lambda screen: not shows_box(screen), "the page again")
        pc.press("tab", "tab", "enter")
        pc.wait_for_screen(shows_box, "the date and time picker")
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
        screen = pc.wait_for_screen(lambda now: now.getpixel((BAR_X, TRACK_END_Y)) == THUMB, "the thumb at the end")
        self.keep(screen, "thumb_at_the_end")

        # The arrow moves the view by a row; the focused row goes with it.
        before = focus_top(screen)
        pc.click(BAR_X, UP_ARROW_Y)
        pc.move_pointer(600, 120)

        def moved_up(now):
            top = focus_top(now)
            return now.getpixel((BAR_X, TRACK_END_Y)) != THUMB and top is not None and top > before

        self.keep(pc.wait_for_screen(moved_up, "the view a row back, with its focused row"), "up_arrow")

        for _ in range(20):
            pc.click(600, 600, "wheel-up")
        screen = pc.wait_for_screen(lambda now: now.getpixel((BAR_X, TRACK_START_Y)) == THUMB, "the thumb at the start")
        self.keep(screen, "wheel_up")

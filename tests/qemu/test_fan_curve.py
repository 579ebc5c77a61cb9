"""The fan-curve screen of the Tools tab: what it applies becomes a pending change of setup, which
F10 saves, and nothing else of `Setup` moves."""


from tests.qemu.machine import MachineTest
from tests.qemu.setup_screen import (focus_tools_item, power_on_in_language, power_on_into_tab, LANGUAGES, TOOLS,
                                     enter_setup, save_and_reset, shows_box, step)

FAN_BLOCKS = CPU_FAN, CHASSIS_FAN_1, CHASSIS_FAN_2, CHASSIS_FAN_3 = 49, 60, 82, 93
BLOCK_SIZE = 11
SCREEN = (0, 0, 1024, 725)  # Without the clock.
# The graph's frame at 1920 x 1080, which only the fan-curve screen draws.
LARGE_FRAME, FRAME_COLOUR = (447, 500), (0xEF, 0xE0, 0x00)


def _shows_large_frame(screen):
    return screen.size == (1920, 1080) and screen.getpixel(LARGE_FRAME)[:3] == FRAME_COLOUR


def side_bands(screen, box, band):
    """The pixels inside the left and right sides of a button, which its label leaves clear."""
    x, y, width, height = box
    return [screen.getpixel((left + dx, row)) for row in range(y, y + height)
            for left in (x, x + width - band) for dx in range(band)]


# Discard, then Apply and Exit a quarter of its width apart; Submit, then Cancel after its gap.
BUTTONS = {1024: ([(690 + step * 112, 685, 90, 36) for step in range(3)]
                  + [(800, 680, 90, 45), (920, 680, 90, 45)], 10),
           1920: ([(1242 + step * 225, 950, 180, 50) for step in range(3)]
                  + [(1440, 945, 180, 55), (1675, 945, 180, 55)], 28)}
# What the buttons are filled with, at the middle of their left bands.
BUTTON_FILL = (0x24, 0x1D, 0x04)


def shows_buttons(screen, boxes, band):
    """Whether each of the buttons shows its fill, clear of its label."""
    return all(screen.getpixel((x + band // 2, y + height // 2)) == BUTTON_FILL for x, y, _, height in boxes)


def open_fan_screen(pc):
    enter_setup(pc)
    focus_tools_item(pc, "fan screen")
    step(pc, "enter", region=SCREEN)


class FanCurveTest(MachineTest):
    def test_performance_for_all_fans_sets_only_the_four_mode_bytes(self):
        pc = self.machine()
        pc.power_on()
        open_fan_screen(pc)
        expected = bytearray(pc.nvram.get("Setup"))
        pc.screenshot(self.folder / "all-fans-1024.png")
        # Silent, Standard, Performance, choose it; the monitors, Monitor CPU, choose it; down to
        # the buttons, Apply; Exit.
        step(pc, "right", "right", "right", "enter", "down", "left", "enter", "down", "right", "enter",
             region=SCREEN)
        step(pc, "enter", region=SCREEN)
        self.assertFalse(shows_box(pc.wait_until_still(SCREEN)))
        save_and_reset(pc)
        for block in FAN_BLOCKS:
            expected[block] = 3
        self.assertEqual(pc.nvram.get("Setup"), expected)

    def test_a_raised_point_of_a_chassis_fan_is_saved_as_computed_by_hand(self):
        pc = self.machine()
        pc.power_on()
        open_fan_screen(pc)
        expected = bytearray(pc.nvram.get("Setup"))
        # Chassis Fan 1; the modes, right to Customize, choose it; the monitors, the points (P3),
        # move it five steps up.
        step(pc, "down", "down", "enter", "right", "right", "right", "right", "right", "enter", "down",
             "down", "enter", "up", "up", "up", "up", "up", region=SCREEN)
        pc.screenshot(self.folder / "moving-1024.png")
        # Done moving; down to Discard, Apply; Exit.
        step(pc, "enter", "down", "right", "enter", "enter", region=SCREEN)
        save_and_reset(pc)
        # Customize, Monitor CPU, the default curve with P3 at 60 + 5 %.
        block = bytes([0, 0, 40, 50, 60, 70, 80, 30, 45, 65, 80])
        expected[CHASSIS_FAN_1:CHASSIS_FAN_1 + BLOCK_SIZE] = block
        self.assertEqual(pc.nvram.get("Setup"), expected)

    def test_the_large_layout_shows_a_point_being_moved(self):
        pc = self.machine(resolution=(1920, 1080))
        power_on_into_tab(pc, TOOLS)
        whole = (0, 0, 1920, 1000)
        step(pc, "down", region=whole)
        pc.press("enter")
        pc.wait_for_screen(_shows_large_frame, "the fan-curve screen")
        step(pc, "down", "down", "enter", "right", "right", "right", "right", "right", "enter", "down",
             "down", "enter", "left", "left", region=whole)
        pc.screenshot(self.folder / "moving-1920.png")
        # Esc ends the move; the next leaves, and asks first, since the point moved.
        step(pc, "esc", "esc", "enter", region=whole)
        pc.wait_for_screen(lambda screen: not _shows_large_frame(screen), "the Tools page again")

    def expect_button_bands_as_in_english(self, resolution):
        """In every language, one machine after the other, the bands inside the buttons' borders of
        Ventora and the support form show what they show in English."""
        width = resolution[0]
        whole = (0, 0, width, 1000 if width == 1920 else 725)
        boxes, band = BUTTONS[width]
        english = None
        pc = self.machine(resolution=resolution)

        def open_and_read(item, buttons, name, language):
            """The screen of a Tools item, once its buttons are drawn and all has come to rest."""
            focus_tools_item(pc, item, region=whole)
            step(pc, "enter", region=whole)
            pc.wait_for_screen(lambda screen: shows_buttons(screen, buttons, band), f"the buttons of {name}")
            screen = pc.wait_until_still(whole)
            screen.save(self.folder / f"{name}-{language}-{width}.png")
            return [side_bands(screen, box, band) for box in buttons]

        for language in LANGUAGES:
            with self.subTest(language=language):
                power_on_in_language(pc, language, TOOLS, again=language != LANGUAGES[0])
                bands = open_and_read("fan screen", boxes[:3], "ventora", language)
                step(pc, "esc", region=whole)
                bands += open_and_read("support request", boxes[3:], "support", language)
                if english is None:
                    english = bands
                else:
                    self.assertEqual(bands, english)

    def test_translated_button_labels_stay_inside_their_pictures_at_1024(self):
        self.expect_button_bands_as_in_english((1024, 768))

    def test_translated_button_labels_stay_inside_their_pictures_at_1920(self):
        self.expect_button_bands_as_in_english((1920, 1080))

"""Timingbench on the real driver: a raised memory rate saved with setup's other changes, and Esc,
which writes nothing and gives the page back as it was."""

import struct

from tests.qemu.machine import MachineTest, differs
from tests.qemu.setup_screen import (LANGUAGES, PAGE, TOOLS, focus_tools_item, enter_setup,
                                     power_on_in_language, save_and_reset, step)

FREQUENCY, FREQUENCY_SOURCE, BASE_CLOCK = 185, 301, 421
VIRTUAL_BOARD_GUID = "6E0B4D27-95C1-4A38-B7F2-1D84A35C90E6"
# The window's title bar at 1024 x 768, and what lies below the slot button.
TITLE = (440, 70, 580, 90)
SLOT_LIST_AND_GRID = (235, 160, 790, 640)
# At each size: the slot button's arrow and the room beside it that its label leaves clear, which
# show in every language what they show in English; and the whole screen, without the clock.
SLOT_ARROW = {1024: (329, 128, 350, 152), 1920: (777, 277, 798, 301)}
WHOLE = {1024: (0, 0, 1024, 725), 1920: (0, 0, 1920, 1000)}
# The grid's first cell, below the slot button, where the focus lies once the window is drawn.
FIRST_CELL = {1024: (318, 325), 1920: (770, 474)}
FOCUSED_CELL = (0xFF, 0xD0, 0x00)


class MemoryTimingTest(MachineTest):
    def open_timingbench(self, pc):
        enter_setup(pc)
        focus_tools_item(pc, "timing")
        page = pc.wait_until_still(PAGE)
        pc.press("enter")
        pc.wait_for_change(page, TITLE)
        return page, pc.wait_until_still(PAGE)

    def test_an_xmp_rate_is_stored_through_a_raised_base_clock(self):
        pc = self.machine()
        pc.power_on()
        _, screen = self.open_timingbench(pc)
        screen.save(self.folder / "timingbench.png")
        # To the slot selector, down to B1, to the first row, right to XMP 1, and tick its rate.
        step(pc, "tab", "tab", "down", "down", "tab", "down", "right", "enter")
        pc.screenshot(self.folder / "timingbench-b1.png")
        step(pc, "tab", "enter")
        pc.screenshot(self.folder / "timingbench-question.png")
        step(pc, "left", "enter")
        save_and_reset(pc)
        setup = pc.nvram.get("Setup")
        self.assertEqual(setup[FREQUENCY], 15)
        self.assertEqual(struct.unpack_from("<H", setup, BASE_CLOCK)[0], 1300)
        self.assertEqual(setup[FREQUENCY_SOURCE], 0)

    def test_escape_writes_nothing_and_gives_the_page_back(self):
        pc = self.machine()
        pc.power_on()
        page, _ = self.open_timingbench(pc)
        stored = pc.nvram.get("Setup")
        step(pc, "up", "enter")
        pc.press("esc")
        pc.wait_for_screen(lambda screen: not differs(page, screen, PAGE), "the page as it was")
        save_and_reset(pc)
        self.assertEqual(pc.nvram.get("Setup"), stored)

    def test_without_modules_the_screen_opens_takes_no_choice_and_closes(self):
        pc = self.machine()
        # The board setting that takes the modules out of every slot.
        pc.nvram.set("MemorySlots", b"\0", guid=VIRTUAL_BOARD_GUID)
        pc.power_on()
        page, screen = self.open_timingbench(pc)
        stored = pc.nvram.get("Setup")
        # The grid, the column headers, the slot selector and its list.
        for key in ("right", "down", "enter", "up", "up", "enter", "tab", "tab", "down", "+", "enter"):
            pc.press(key)
        pc.screenshot(self.folder / "timingbench-empty.png")
        # No list below the slot button, and nothing in the grid.
        self.assertFalse(differs(screen, pc.wait_until_still(PAGE), SLOT_LIST_AND_GRID))
        pc.press("esc")
        pc.wait_for_screen(lambda screen: not differs(page, screen, PAGE), "the page as it was")
        save_and_reset(pc)
        self.assertEqual(pc.nvram.get("Setup"), stored)

    def expect_slot_arrows_as_in_english(self, resolution):
        """In every language, one machine after the other, the slot button's arrow and the room
        beside it show what they show in English."""
        width = resolution[0]
        english = None
        pc = self.machine(resolution=resolution)
        for language in LANGUAGES:
            with self.subTest(language=language):
                power_on_in_language(pc, language, TOOLS, again=language != LANGUAGES[0])
                focus_tools_item(pc, "timing", region=WHOLE[width])
                step(pc, "enter", region=WHOLE[width])
                pc.wait_for_screen(lambda now: now.getpixel(FIRST_CELL[width]) == FOCUSED_CELL, "the grid's focus")
                screen = pc.wait_until_still(WHOLE[width])
                screen.save(self.folder / f"timingbench-{language}-{width}.png")
                arrow = screen.crop(SLOT_ARROW[width])
                if english is None:
                    english = arrow
                else:
                    self.assertFalse(differs(arrow, english))

    def test_translated_slot_labels_leave_the_arrow_clear_at_1024(self):
        self.expect_slot_arrows_as_in_english((1024, 768))

    def test_translated_slot_labels_leave_the_arrow_clear_at_1920(self):
        self.expect_slot_arrows_as_in_english((1920, 1080))

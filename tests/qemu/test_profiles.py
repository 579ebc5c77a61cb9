"""User profiles from the Tools tab: a file on a FAT stick that round-trips the settings, with no
password in it, and an NVRAM slot."""

import struct

from tests.qemu import disks
from tests.qemu.machine import MachineTest, differs
from tests.qemu.screen_text import shows_text
from tests.qemu.setup_screen import (focus_tools_item, power_on_into_tab, PAGE, TOOLS, enter_setup,
                                     save_and_reset, shows_box, step)

BOARD_GUID = "8F132913-6907-4192-A227-6CBCD7A50E6C"
SETUP_GUID = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"
NUM_LOCK = 4  # A byte of `Setup` that the profile holds.
FILE_SIZE = 61525
HEADER = 85
ENGINE_PASSWORDS = 32
# The file browser at 1024 x 768: the panel of the volumes drops down from the disk button, shaded
# from top to bottom, over the darkened screen; and the rows of the file list.
PANEL_TOP, PANEL_BOTTOM = 0xEF, 0xD2
SECOND_VOLUME = (900, 176 + 8 + 28 + 14)
FILE_ROW_TEXT = (140, 188 + 32 + 8)
ROW_HEIGHT = 28
# At 1920 x 1080: the amber line under the Tools tab, the top of the volumes' panel and its first row.
LARGE_TOOLS_TAB = (845, 134)
LARGE_PANEL_TOP = (1700, 175 + 20 + 50)
LARGE_FIRST_VOLUME = (1700, 175 + 20 + 50 + 11 + 19)
ROW_BAR = (0x14, 0x77, 0x8A)
# At both sizes: a column of the file list's rows, where they begin and how high they are. The inside
# of the name box at 1024 x 768, the size whose font the screen reader knows.
FILE_ROWS = {(1024, 768): (200, 228, 28), (1920, 1080): (400, 325, 39)}
NAME_BOX = (142, 629, 670, 656)
ABOVE_NAME_BOX = (0, 0, 1024, 620)
# At 1024 x 768, the text line of a message box with one line.
MESSAGE_LINE = (370, 356, 660, 388)


def open_tools_item(pc, name):
    focus_tools_item(pc, name)
    step(pc, "enter")


def foreign_profile(model):
    header = model.ljust(32, b"\0") + b"3.10".ljust(8, b"\0") + b"0.0.0".ljust(15, b"\0") + b"\0\2"
    body = bytearray(header + b"\0" + b"\0" * 27)
    body[57] = -sum(body) & 0xFF
    return bytes(body.ljust(FILE_SIZE, b"\0"))


def on_panel(screen, point):
    """Whether the volumes' panel shows there, between its rows' texts."""
    red, green, blue = screen.getpixel(point)[:3]
    return red == green == blue and PANEL_BOTTOM <= red <= PANEL_TOP


def file_row(row):
    """The text of a row of the file list at 1024 x 768, after its icon."""
    top = FILE_ROW_TEXT[1] + row * ROW_HEIGHT
    return (FILE_ROW_TEXT[0] - 52, top, FILE_ROW_TEXT[0] + 300, top + ROW_HEIGHT)


def wait_for_message(pc, text):
    """Waits for a message box whose one line reads `text`, at 1024 x 768."""
    pc.wait_for_screen(lambda screen: shows_text(screen, MESSAGE_LINE, text), f"the message '{text}'")


def shows_row_bar(screen, x, y):
    """Whether the chosen row's teal bar lies at a press there, beside the pointer."""
    return screen.getpixel((x + 60, y))[:3] == ROW_BAR


def row_is_empty(screen, row):
    """Whether a row of the file list shows no text: only the pane's greys, or the teal bar."""
    y = FILE_ROW_TEXT[1] + row * ROW_HEIGHT + 10
    pixels = (screen.getpixel((x, y))[:3] for x in range(120, 300))
    return all(pixel == ROW_BAR or (len(set(pixel)) == 1 and pixel[0] > 0x80) for pixel in pixels)


class ProfilesTest(MachineTest):
    def test_a_profile_file_round_trips_without_passwords_and_lists_only_this_board(self):
        pc = self.machine()
        locked_profile = foreign_profile(b"LOCKED-BOARD")
        stick = pc.add_disk({"FOREIGN.BIN": foreign_profile(b"OTHER-BOARD"), "LOCKED.BIN": locked_profile,
                             "NOTES.TXT": b"notes"}, usb=True, gpt=False)
        disks.make_read_only(stick, "LOCKED.BIN")
        locked = disks.make_disk(pc.state / "locked.img", {}, gpt=False)
        pc.qemu_options += ["-drive", f"if=none,id=locked,format=raw,readonly=on,file={locked}",
                            "-device", "usb-storage,drive=locked,removable=on"]
        pc.power_on()
        enter_setup(pc)
        open_tools_item(pc, "save profile to disk")
        pc.screenshot(self.folder / "save-dialog-1024.png")
        step(pc, "enter")
        screen = pc.wait_until_still(PAGE)
        pc.screenshot(self.folder / "save-disks-1024.png")
        self.assertFalse(on_panel(screen, SECOND_VOLUME), "the locked stick")
        step(pc, "enter", "tab")
        pc.type("QEMU")
        step(pc, "enter")
        pc.screenshot(self.folder / "save-name-1024.png")
        step(pc, "enter")  # "User Default"
        wait_for_message(pc, "Profile saved.")
        pc.screenshot(self.folder / "save-done-1024.png")
        step(pc, "enter")
        pc.wait_for_screen(lambda screen: not shows_box(screen), "the message to go")

        # The same name again asks first, and No keeps the file.
        step(pc, "enter")  # The same item again.
        step(pc, "enter", "enter", "tab")
        pc.type("QEMU")
        step(pc, "enter")
        pc.screenshot(self.folder / "overwrite-1024.png")
        step(pc, "enter", "esc")

        # Yes on a read-only file: the file is written beside it, but FAT keeps the old one.
        step(pc, "enter")
        step(pc, "enter", "enter", "tab")
        pc.type("LOCKED")
        step(pc, "enter")
        step(pc, "left", "enter")
        step(pc, "enter")  # "User Default"
        wait_for_message(pc, "Failed to save, please try again.")
        pc.screenshot(self.folder / "save-failed-1024.png")
        step(pc, "enter", "esc")
        step(pc, "up")
        pc.screenshot(self.folder / "tools-1024.png")
        pc.power_off()
        self.assertEqual(disks.read_file(stick, "LOCKED.BIN"), locked_profile)
        self.assertEqual(sorted(disks.list_files(stick)), ["FOREIGN.BIN", "LOCKED.BIN", "NOTES.TXT", "QEMU.BIN"])

        saved = disks.read_file(stick, "QEMU.BIN")
        self.assertEqual(len(saved), FILE_SIZE)
        self.assertEqual(sum(saved) % 256, 0)
        self.assertEqual(saved[:32].rstrip(b"\0"), b"PARLEN-VB1")
        self.assertEqual(saved[32:40].rstrip(b"\0"), b"3.10")
        setup_size = struct.unpack_from("<I", saved, HEADER)[0]
        engine = HEADER + 4 + setup_size + 4 + 35 + 4
        self.assertEqual(saved[engine:engine + ENGINE_PASSWORDS], bytes(ENGINE_PASSWORDS))
        profile_num_lock = saved[HEADER + 4 + NUM_LOCK]

        # Another value in NVRAM; the profile brings its own back, and F10 stores it.
        setup = bytearray(pc.nvram.get("Setup"))
        setup[NUM_LOCK] ^= 1
        pc.nvram.set("Setup", bytes(setup), guid=SETUP_GUID)
        pc.power_on()
        enter_setup(pc)
        open_tools_item(pc, "load profile from disk")
        step(pc, "enter")
        pc.screenshot(self.folder / "load-disks-1024.png")
        pc.wait_for_screen(lambda screen: on_panel(screen, SECOND_VOLUME), "the stick in the panel")
        step(pc, "enter")
        pc.wait_for_screen(lambda screen: not row_is_empty(screen, 0), "QEMU.BIN in the list")
        screen = pc.wait_until_still(PAGE)
        pc.screenshot(self.folder / "load-list-1024.png")
        self.assertTrue(row_is_empty(screen, 1), "only QEMU.BIN is listed")
        step(pc, "enter")  # Opens the file: the question.
        step(pc, "left", "enter")
        pc.screenshot(self.folder / "loaded-1024.png")
        step(pc, "enter")
        save_and_reset(pc)
        self.assertEqual(pc.nvram.get("Setup")[NUM_LOCK], profile_num_lock)

    def test_a_card_changed_while_the_dialog_is_open_is_not_written_until_it_is_chosen(self):
        pc = self.machine()
        old = pc.add_disk({"NOTES.TXT": b"notes"}, usb=True)
        new_files = {f"NEW{n}.TXT": bytes([n]) * (20_000 + n) for n in range(6)}
        new = disks.make_disk(pc.state / "new.img", new_files)
        pc.power_on()
        enter_setup(pc)
        open_tools_item(pc, "save profile to disk")
        step(pc, "enter", "enter", "tab")
        pc.change_medium(0, new)
        pc.type("QEMU")
        before = pc.wait_until_still(ABOVE_NAME_BOX)
        pc.press("enter")
        # The folder of the card that went refuses the file: no name is asked, the dialog stays.
        self.assertFalse(differs(before, pc.wait_until_still(ABOVE_NAME_BOX), ABOVE_NAME_BOX))
        pc.screenshot(self.folder / "refused.png")
        step(pc, "esc")
        step(pc, "enter", "enter", "enter", "tab")
        pc.type("QEMU")
        step(pc, "enter")
        step(pc, "enter")  # "User Default"
        wait_for_message(pc, "Profile saved.")
        pc.power_off()
        self.assertEqual(disks.list_files(old), ["NOTES.TXT"])
        self.assertEqual(disks.check(new), "")
        self.assertEqual(sorted(disks.list_files(new)), sorted([*new_files, "QEMU.BIN"]))
        for name, content in new_files.items():
            self.assertEqual(disks.read_file(new, name), content, name)
        self.assertEqual(len(disks.read_file(new, "QEMU.BIN")), FILE_SIZE)

    def test_a_save_leaves_the_users_backup_and_the_list_puts_back_a_profile_kept_aside(self):
        profile = foreign_profile(b"PARLEN-VB1")
        backup = b"the user's own backup"
        # A power failure between the renames of an earlier save kept KEPT.BIN's old copy aside.
        pc = self.machine()
        stick = pc.add_disk({"MINE.BIN": profile, "MINE.BIN.OLD": backup, f"KEPT.BIN{disks.SET_ASIDE}": profile},
                            usb=True, gpt=False)
        pc.power_on()
        enter_setup(pc)
        open_tools_item(pc, "save profile to disk")
        step(pc, "enter", "enter")
        # KEPT.BIN is listed back under its name; once both rows are there, a third would be too.
        pc.wait_for_screen(lambda screen: shows_text(screen, file_row(0), "MINE.BIN") and not row_is_empty(screen, 1),
                           "MINE.BIN and KEPT.BIN in the list")
        listed = pc.wait_until_still(PAGE)
        pc.screenshot(self.folder / "kept-aside-listed-1024.png")
        self.assertTrue(row_is_empty(listed, 2), "MINE.BIN.OLD is not a profile's name")
        step(pc, "down")
        pc.wait_for_screen(lambda screen: shows_text(screen, file_row(1), "KEPT.BIN")
                           and shows_text(screen, NAME_BOX, "KEPT.BIN"), "KEPT.BIN chosen")
        pc.screenshot(self.folder / "kept-aside-chosen-1024.png")
        step(pc, "up", "enter")  # Saves as MINE.BIN: the question whether to overwrite, and Yes.
        step(pc, "left", "enter")
        step(pc, "enter")  # "User Default"
        wait_for_message(pc, "Profile saved.")
        step(pc, "enter")
        pc.power_off()
        self.assertEqual(sorted(disks.list_files(stick)), ["KEPT.BIN", "MINE.BIN", "MINE.BIN.OLD"])
        self.assertEqual(disks.read_file(stick, "KEPT.BIN"), profile)
        self.assertEqual(disks.read_file(stick, "MINE.BIN.OLD"), backup)
        self.assertNotEqual(disks.read_file(stick, "MINE.BIN"), profile, "the new profile")

    def test_a_press_on_a_row_chooses_it_and_enter_loads_it(self):
        profile = foreign_profile(b"PARLEN-VB1")
        files = {"A.BIN": profile, "B.BIN": profile, "SUB/C.BIN": profile}
        files |= {f"P{number:02}.BIN": profile for number in range(14)}
        for size, (x, top, height) in FILE_ROWS.items():
            with self.subTest(size=size):
                pc = self.machine(resolution=size)
                pc.add_disk(files, usb=True, gpt=False)
                whole = (0, 0, size[0], size[1] - 80)
                power_on_into_tab(pc, TOOLS)
                focus_tools_item(pc, "load profile from disk", region=whole)
                step(pc, "enter", "enter", "enter", region=whole)
                pc.screenshot(self.folder / f"long-list-{size[0]}.png")
                # SUB, then A.BIN and B.BIN: Down chooses A.BIN, and the press B.BIN.
                step(pc, "down", region=whole)
                small = size == (1024, 768)
                if small:
                    pc.wait_for_screen(lambda screen: shows_text(screen, NAME_BOX, "A.BIN"), "A.BIN chosen")
                pc.click(x, top + 2 * height + height // 2)
                pc.wait_for_screen(lambda screen: shows_row_bar(screen, x, top + 2 * height + height // 2),
                                   "B.BIN chosen")
                screen = pc.wait_until_still(whole)
                pc.screenshot(self.folder / f"pressed-{size[0]}.png")
                self.assertFalse(shows_box(screen), "a press only chooses the row")
                if small:
                    self.assertTrue(shows_text(screen, NAME_BOX, "B.BIN"))
                step(pc, "enter", region=whole)
                pc.wait_for_screen(shows_box, "the question that Enter asks")
                step(pc, "esc", region=whole)
                pc.click(x, top + height // 2)
                step(pc, "enter", region=whole)
                pc.screenshot(self.folder / f"short-list-{size[0]}.png")
                # "..", then C.BIN: a double click on it acts as Enter does.
                pc.double_click(x, top + height + height // 2)
                pc.wait_for_screen(shows_box, "the question that a double click asks")
                pc.power_off()

    def test_an_nvram_slot_keeps_a_named_profile(self):
        pc = self.machine()
        pc.power_on()
        enter_setup(pc)
        open_tools_item(pc, "save profile 1")
        pc.screenshot(self.folder / "slot-name-1024.png")
        step(pc, "enter")
        save_and_reset(pc)
        self.assertEqual(pc.nvram.get("HLV_USER_DEF_NAME00", BOARD_GUID),
                         "User Default 1".encode("utf-16-le").ljust(42, b"\0"))
        blob = pc.nvram.get("HLV_USER_DEF00", BOARD_GUID)
        self.assertEqual(blob[4:4 + 464], pc.nvram.get("Setup", SETUP_GUID))

    def test_the_large_layout_shows_the_file_browser(self):
        pc = self.machine(resolution=(1920, 1080))
        pc.add_disk({"LARGE.BIN": b""}, usb=True, gpt=False)
        power_on_into_tab(pc, TOOLS)
        whole = (0, 0, 1920, 1000)

        def on_tools(screen):
            if screen.size != (1920, 1080):
                return False
            red, green, blue = screen.getpixel(LARGE_TOOLS_TAB)[:3]
            return red > 240 and green > 190 and blue < 60

        pc.wait_for_screen(on_tools, "the Tools tab at 1920 x 1080")
        # One of the two disk items: the list of volumes is what this looks at.
        focus_tools_item(pc, "load profile from disk", region=whole)
        step(pc, "enter", region=whole)
        step(pc, "enter", region=whole)
        # With the first volume chosen, the panel's top in its lightest shade.
        pc.wait_for_screen(lambda screen: screen.getpixel(LARGE_FIRST_VOLUME)[:3] == ROW_BAR
                           and screen.getpixel(LARGE_PANEL_TOP)[:3] == (PANEL_TOP,) * 3, "the first volume chosen")
        pc.screenshot(self.folder / "disks-1920.png")
        step(pc, "enter", region=whole)
        pc.screenshot(self.folder / "browser-1920.png")

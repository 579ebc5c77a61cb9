"""The firmware update from a disk, the flash requests of the boot steps and the backup chip, on the
virtual PC's two flash chips."""

from tests.qemu import disks, flash_images as images
from tests.qemu.machine import BUILD, MachineTest, differs
from tests.qemu.nvram import BOOT_SERVICE_ACCESS, NON_VOLATILE
from PIL import Image, ImageChops

from tests.qemu.screen_text import shows_text
from tests.qemu.setup_screen import BOX_PANEL, box_width, enter_setup, focus_tools_item, shows, shows_box

FLASH_GUID = "BBD1FC96-035D-41E6-A79C-7C5F9DAC5108"
BOARD_GUID = "6E0B4D27-95C1-4A38-B7F2-1D84A35C90E6"
# Setup's first page: the firmware version's value; the middle of the screen, where boxes stand.
VERSION_CELL = (440, 222, 666, 248)
MIDDLE = (150, 150, 874, 620)
LIST_SEPARATOR = (0xAC, 0xAD, 0xB1)
SUCCEEDED = "Programming success, press Enter to reboot system"
FAILED = "Programming failed! The firmware was not updated."
ROW_HIGHLIGHT = (0xFF, 0xC6, 0x00)


def shows_image_list(screen):
    """The line above the image list's buttons, which no other box has."""
    return shows(screen.crop(MIDDLE), LIST_SEPARATOR)


def colour_bounds(screen, colour):
    """The box of a colour in the middle of the screen, on the screen."""
    middle = screen.crop(MIDDLE)
    difference = ImageChops.difference(middle, Image.new("RGB", middle.size, colour)).convert("L")
    left, top, right, bottom = difference.point(lambda value: 255 if value == 0 else 0).getbbox()
    return left + MIDDLE[0], top + MIDDLE[1], right + MIDDLE[0], bottom + MIDDLE[1]


def panel_bounds(screen):
    """Of the boxes' panel colour in the middle of the screen, on the screen."""
    return colour_bounds(screen, BOX_PANEL)


def highlighted_row(screen):
    """The box of the list's highlighted row."""
    return colour_bounds(screen, ROW_HIGHLIGHT)


def panel_height(screen):
    left, top, right, bottom = panel_bounds(screen)
    return bottom - top


def lists_first(screen, text):
    """Whether the image list shows with its highlighted row reading `text`."""
    return (shows_image_list(screen) and shows(screen.crop(MIDDLE), ROW_HIGHLIGHT)
            and shows_text(screen, highlighted_row(screen), text))


def set_engine_status(pc, status):
    """The board setting of the management engine's host firmware status: four bytes, or none for
    a board where no engine answers. Bits 12 to 19 all clear forbid flashing."""
    pc.nvram.set("EngineFirmwareStatus", status, guid=BOARD_GUID, attributes=NON_VOLATILE | BOOT_SERVICE_ACCESS)


def box_says(screen, text):
    """Whether the box in the middle of the screen says `text` on the line above its button."""
    if not shows_box(screen.crop(MIDDLE)):
        return False
    left, _, right, bottom = panel_bounds(screen)
    return shows_text(screen, (left + 4, bottom - 100, right - 4, bottom - 70), text)


def wait_for_box(pc, what):
    return pc.wait_for_screen(shows_box, what)


def press_when_changed(pc, *keys):
    for key in keys:
        before = pc.wait_until_still()
        pc.press(key)
        pc.wait_for_change(before)


class FlashFromDiskTest(MachineTest):
    def stick_and_disk(self, pc):
        self.v320 = images.image("3.20", updater=images.updater(BUILD))
        pc.add_disk({
            "PVB310.ROM": images.rom_file(images.image("3.10"), prefix=b"\0" * 4096),
            "sub/PVB320.ROM": self.v320,
            "pvb315.rom": images.image("3.15"),
            "PVBOTHER.ROM": images.image("3.90", model="ANOTHER BOARD"),
        }, usb=True, megabytes=96)
        pc.add_disk({"sub/PVB330.ROM": images.image("3.30")}, megabytes=48)

    def test_f6_lists_the_sticks_images_newest_first_and_flashes_the_chosen_one(self):
        pc = self.machine()
        self.stick_and_disk(pc)
        before = images.chip(pc)
        pc.power_on()
        pc.press_until("f6", lambda: shows_box(pc.screen()), "the scan")
        pc.wait_for_screen(shows_image_list, "the image list")
        list_box = pc.wait_until_still(MIDDLE).crop(MIDDLE)
        pc.screenshot(self.folder / "image-list.png")
        # The first row is 3.20: the fixed disk's folder was not searched.
        press_when_changed(pc, "enter")
        pc.screenshot(self.folder / "confirm.png")
        press_when_changed(pc, "enter")  # No is preselected.
        pc.wait_for_screen(lambda screen: screen.crop(MIDDLE) == list_box, "the list again")
        self.assertEqual(images.chip(pc), before)
        press_when_changed(pc, "enter", "left")
        pc.press("enter")
        pc.wait_for_serial(r"firmware updater: done", timeout=600)
        pc.wait_until_still()
        pc.screenshot(self.folder / "done.png")
        pc.press("enter")
        pc.wait_for_reset()
        self.assertEqual(images.chip(pc), self.v320)
        after = enter_setup(pc)
        pc.screenshot(self.folder / "main-after.png")
        pc.power_off()
        # Setup's Main tab tells the version of the image in chip A.
        images.set_chip(pc, before)
        pc.power_on()
        self.assertNotEqual(enter_setup(pc).crop(VERSION_CELL).tobytes(),
                            after.crop(VERSION_CELL).tobytes())


    def test_esc_during_the_scan_from_setup_lists_the_images_found_so_far(self):
        pc = self.machine()
        # The scan shows each of the folders between the two images, which takes a few seconds.
        pc.add_disk({"A/PVB301.ROM": images.image("3.01", signed=False),
                     **{f"M{folder:03}/NOTE.TXT": b"note" for folder in range(300)},
                     "Z/PVB302.ROM": images.image("3.02", signed=False)}, usb=True, megabytes=64)
        pc.power_on()
        enter_setup(pc)
        focus_tools_item(pc, "flash from disk")
        pc.press("enter")
        pc.wait_for_screen(shows_image_list, "the whole list", timeout=300)
        whole = pc.wait_until_still(MIDDLE)
        pc.screenshot(self.folder / "whole-list.png")
        press_when_changed(pc, "esc")
        pc.wait_for_screen(lambda screen: not shows_box(screen), "setup again")
        pc.press("enter")
        pc.wait_for_screen(shows_box, "the scan")
        pc.press("esc")
        pc.wait_for_screen(shows_image_list, "the list so far")
        part = pc.wait_until_still(MIDDLE)
        pc.screenshot(self.folder / "list-so-far.png")
        self.assertLess(panel_height(part), panel_height(whole))

    def test_a_card_changed_in_the_sticks_drive_is_listed_by_its_own_files(self):
        pc = self.machine()
        pc.add_disk({"PVB305.ROM": images.image("3.05", signed=False)}, usb=True, megabytes=48)
        new_files = {f"PVB32{n}.ROM": images.image(f"3.2{n}", signed=False) for n in range(1, 7)}
        new = disks.make_disk(pc.state / "new.img", new_files, megabytes=128)
        pc.power_on()
        enter_setup(pc)
        focus_tools_item(pc, "flash from disk")
        page = pc.wait_until_still()
        pc.press("enter")
        pc.wait_for_screen(lambda screen: lists_first(screen, "\\PVB305.ROM (P3.05)"), "the old card's list")
        old_list = pc.wait_until_still(MIDDLE)

        # Rescan Device, in the list of the card that has gone, and the tool opened again.
        pc.change_medium(0, new)
        pc.press("tab", "tab", "enter")
        for way in ("rescan", "reopened"):
            # Six rows, the newest first: five more than the old card's one. The focus on the
            # button and the scan come first, so this waits for the list itself.
            pc.wait_for_screen(lambda screen: lists_first(screen, "\\PVB326.ROM (P3.26)")
                               and panel_height(screen) > panel_height(old_list) + 5 * 16,
                               f"the new card's list, {way}")
            pc.screenshot(self.folder / f"new-card-{way}.png")
            pc.press("esc")
            pc.wait_for_screen(lambda screen: not differs(page, screen, MIDDLE), "setup again")
            pc.press("enter")
        pc.power_off()
        self.assertEqual(disks.check(new), "")
        self.assertEqual(sorted(disks.list_files(new)), sorted(new_files))
        for name, content in new_files.items():
            self.assertEqual(disks.read_file(new, name), content, name)


class FlashChecksTest(MachineTest):
    def choose_first_and_confirm(self, pc):
        pc.press_until("f6", lambda: shows_box(pc.screen()), "the image list")
        press_when_changed(pc, "enter", "left")
        pc.press("enter")

    def test_a_flipped_bit_is_refused_and_the_chips_stay_as_they_were(self):
        pc = self.machine()
        damaged = bytearray(images.image("3.20"))
        damaged[0x123456] ^= 0x08
        pc.add_disk({"PVB320.ROM": bytes(damaged)}, usb=True, megabytes=48)
        before = pc.chips.read_bytes()
        pc.power_on()
        self.choose_first_and_confirm(pc)
        pc.wait_for_screen(lambda screen: not shows_box(screen), "the check")
        wait_for_box(pc, "the failed check")
        pc.wait_until_still()
        pc.screenshot(self.folder / "signature-failed.png")
        press_when_changed(pc, "enter")
        self.assertEqual(pc.chips.read_bytes(), before)

    def request(self, pc, path, flags=0):
        data = bytes([0, flags, 0]) + bytes(6) + path.encode("utf-16-le")
        pc.nvram.set("KelbuUtility", data, guid=FLASH_GUID)

    def test_a_request_flashes_once_with_the_updater_only_of_a_newer_image(self):
        pc = self.machine()
        older = images.image("3.05", updater=images.updater(BUILD))
        newer = images.image("3.20", updater=images.updater(BUILD))
        pc.add_disk({"OLD.ROM": older, "NEW.ROM": newer}, usb=True, megabytes=48)
        for name, image, updater_runs in (("\\OLD.ROM", older, False), ("\\NEW.ROM", newer, True)):
            with self.subTest(name):
                self.request(pc, name)
                pc.power_on()
                wait_for_box(pc, "the success box")
                pc.wait_until_still()
                pc.press("enter")
                pc.wait_for_reset()
                pc.power_off()
                self.assertEqual(images.chip(pc), image)
                self.assertEqual("firmware updater: done" in pc.serial(), updater_runs)
                self.assertIsNone(pc.nvram.get("KelbuUtility"))
                (pc.state / "serial.log").unlink()
        # The next boot reads no image and writes nothing.
        before = pc.chips.read_bytes()
        pc.power_on()
        pc.wait_for_serial("Shell")
        pc.power_off()
        self.assertEqual(pc.chips.read_bytes(), before)

    def test_refused_images_say_why(self):
        pc = self.machine()
        unsigned_large = images.rom_file(images.image("3.20", signed=False) + b"\xff", prefix=b"\0" * 16)
        pc.add_disk({"FOREIGN.ROM": images.image("3.20", model="ANOTHER BOARD"),
                     "LARGE.ROM": unsigned_large}, usb=True, megabytes=48)
        before = pc.chips.read_bytes()
        for name in ("\\FOREIGN.ROM", "\\LARGE.ROM"):
            with self.subTest(name):
                self.request(pc, name)
                pc.power_on()
                wait_for_box(pc, "the refusal")
                pc.wait_until_still()
                pc.screenshot(self.folder / f"refused-{name[1:]}.png")
                pc.power_off()
                self.assertIsNone(pc.nvram.get("KelbuUtility"))
                self.assertEqual(pc.chips.read_bytes(), before)

    def test_the_boxes_of_a_request_speak_the_users_language(self):
        pc = self.machine()
        pc.add_disk({"FOREIGN.ROM": images.image("3.20", model="ANOTHER BOARD")}, usb=True, megabytes=48)
        boxes = []
        for language in ("en-US", "de-DE"):
            pc.nvram.set("PlatformLang", language.encode() + b"\0")
            self.request(pc, "\\FOREIGN.ROM")
            pc.power_on()
            wait_for_box(pc, "the refusal")
            boxes.append(pc.wait_until_still(MIDDLE).crop(MIDDLE))
            pc.screenshot(self.folder / f"refused-{language}.png")
            pc.power_off()
        self.assertNotEqual(boxes[0], boxes[1])

    def test_two_failures_show_two_boxes_then_success_and_three_never_show_success(self):
        pc = self.machine()
        older = images.image("3.05")
        pc.add_disk({"OLD.ROM": older}, usb=True, megabytes=48)
        before = images.chip(pc)
        for failures, programmed in ((3, False), (2, True)):
            with self.subTest(failures=failures):
                pc.nvram.set("FlashFailures", bytes([failures]), guid=BOARD_GUID,
                             attributes=NON_VOLATILE | BOOT_SERVICE_ACCESS)
                self.request(pc, "\\OLD.ROM")
                pc.power_on()
                for box in range(3):
                    wait_for_box(pc, f"box {box + 1}")
                    pc.wait_until_still()
                    pc.screenshot(self.folder / f"failures{failures}-box{box + 1}.png")
                    pc.press("enter")
                pc.wait_for_reset()
                pc.power_off()
                self.assertEqual(images.chip(pc), older if programmed else before)

    def test_the_backup_chip_copy_makes_chip_b_equal_to_chip_a_and_needs_a_known_part(self):
        pc = self.machine()
        for part, copies in ((0x1234AB, False), (None, True)):
            with self.subTest(part=part):
                if part:
                    pc.nvram.set("FlashPartId", part.to_bytes(4, "little"), guid=BOARD_GUID,
                                 attributes=NON_VOLATILE | BOOT_SERVICE_ACCESS)
                else:
                    pc.nvram.set("FlashPartId", b"", guid=BOARD_GUID)
                pc.nvram.set("DualChipStep", b"\x01", guid=FLASH_GUID)
                pc.power_on()
                wait_for_box(pc, "the copy's end")
                pc.wait_until_still()
                pc.screenshot(self.folder / f"backup-{'copied' if copies else 'no-part'}.png")
                pc.press("enter")
                if copies:
                    pc.wait_for_reset()
                pc.power_off()
                self.assertIsNone(pc.nvram.get("DualChipStep"))
                self.assertEqual(images.chip(pc, "B") == images.chip(pc), copies)

    def test_the_backup_copy_is_read_back_and_a_byte_that_does_not_hold_fails_it(self):
        pc = self.machine()
        good = images.chip(pc)
        # A byte of chip B that reads back as programmed at once, but loses its charge when the
        # chip programs its next page: the first byte of chip A that is not blank.
        weak = next(offset for offset, byte in enumerate(good) if byte != 0xFF)
        pc.nvram.set("FlashWeakByte", (images.CHIP + weak).to_bytes(4, "little"), guid=BOARD_GUID,
                     attributes=NON_VOLATILE | BOOT_SERVICE_ACCESS)
        pc.nvram.set("DualChipStep", b"\x01", guid=FLASH_GUID)
        pc.power_on()
        told = pc.wait_for_screen(lambda screen: box_says(screen, FAILED) or box_says(screen, SUCCEEDED),
                                  "the copy's end")
        pc.screenshot(self.folder / "backup-weak-byte.png")
        self.assertTrue(box_says(told, FAILED))
        pc.press("enter")
        pc.wait_for_reset()
        pc.power_off()
        copy = images.chip(pc, "B")
        self.assertEqual(copy[weak], 0xFF)
        self.assertEqual(copy[:weak] + copy[weak + 1:], good[:weak] + good[weak + 1:])
        self.assertIsNone(pc.nvram.get("DualChipStep"))

    def test_the_tools_item_asks_and_copies_chip_a_into_chip_b_at_the_next_boot(self):
        pc = self.machine()
        self.assertNotEqual(images.chip(pc, "B"), images.chip(pc))
        pc.power_on()
        enter_setup(pc)
        focus_tools_item(pc, "backup chip copy")
        pc.press("enter")
        wait_for_box(pc, "the question")
        pc.wait_until_still()
        pc.screenshot(self.folder / "backup-question.png")
        press_when_changed(pc, "left")
        pc.press("enter")
        pc.wait_for_reset()
        wait_for_box(pc, "the copy's end")
        pc.wait_until_still()
        pc.press("enter")
        pc.wait_for_reset()
        pc.power_off()
        self.assertEqual(images.chip(pc, "B"), images.chip(pc))
        self.assertIsNone(pc.nvram.get("DualChipStep", guid=FLASH_GUID))

    def test_a_power_cut_while_chip_a_is_programmed_is_recovered_from_chip_b(self):
        pc = self.machine()
        pc.add_disk({"OLD.ROM": images.image("3.05")}, usb=True, megabytes=48)
        good = images.chip(pc)
        images.set_chip(pc, good, "B")
        self.request(pc, "\\OLD.ROM")
        pc.power_on()
        pc.wait_for_screen(shows_box, "the progress box")
        # The cut comes once chip A has begun to change and before its top is written.
        pc.wait_until(lambda: images.chip(pc) != good, "chip A to change", timeout=300)
        pc.command("quit")
        pc.power_off()
        self.assertNotEqual(images.chip(pc), good)
        pc.power_on()
        pc.wait_for_serial(r"recovering it from chip B")
        wait_for_box(pc, "the recovery's progress")
        pc.screenshot(self.folder / "recovery.png")
        pc.wait_for_reset(timeout=600)
        pc.power_off()
        self.assertEqual(images.chip(pc), good)
        self.assertIsNone(pc.nvram.get("FlashProgramming", guid=BOARD_GUID))
        # The next boot is a normal one, and writes nothing.
        pc.power_on()
        enter_setup(pc)
        pc.power_off()
        self.assertEqual(images.chip(pc), good)
        self.assertEqual(images.chip(pc, "B"), good)

    def test_a_request_for_a_backup_copy_that_the_engine_forbids_is_dropped(self):
        pc = self.machine()
        before = images.chip(pc, "B")
        set_engine_status(pc, bytes(4))
        pc.nvram.set("DualChipStep", b"\x01", guid=FLASH_GUID)
        pc.power_on()
        enter_setup(pc)
        pc.power_off()
        self.assertIsNone(pc.nvram.get("DualChipStep", guid=FLASH_GUID))
        self.assertEqual(images.chip(pc, "B"), before)

    def test_a_power_cut_during_the_backup_copy_is_copied_again_at_the_next_boot(self):
        pc = self.machine()
        filled = images.filled_image("3.10")
        images.set_chip(pc, filled)
        pc.nvram.set("DualChipStep", b"\x01", guid=FLASH_GUID)
        pc.power_on()
        half = images.CHIP // 2
        pc.wait_until(lambda: images.chip_block(pc, "B", half) == filled[half:half + 4096], "half of the copy",
                      timeout=600)
        pc.command("quit")
        pc.power_off()
        half_copied = images.chip(pc, "B")
        self.assertNotEqual(half_copied, filled)
        self.assertIsNotNone(pc.nvram.get("DualChipStep", guid=FLASH_GUID))
        # A boot at which the management engine's state forbids flashing leaves the request for a
        # later one, since only a copy mends chip B.
        set_engine_status(pc, bytes(4))
        pc.power_on()
        enter_setup(pc)
        pc.power_off()
        self.assertEqual(images.chip(pc, "B"), half_copied)
        self.assertIsNotNone(pc.nvram.get("DualChipStep", guid=FLASH_GUID))
        set_engine_status(pc, b"")
        pc.power_on()
        progress = box_width(wait_for_box(pc, "the copy's progress"))
        pc.wait_until(lambda: box_width(pc.screen()) not in (0, progress), "the box at the copy's end", timeout=600)
        pc.wait_until_still()
        pc.screenshot(self.folder / "backup-again.png")
        pc.press("enter")
        pc.wait_for_reset()
        pc.power_off()
        self.assertEqual(images.chip(pc, "B"), filled)
        self.assertIsNone(pc.nvram.get("DualChipStep", guid=FLASH_GUID))

    def test_a_damaged_chip_a_without_a_good_chip_b_is_told_at_every_boot_until_it_is_good(self):
        notice = "UEFI chip A is damaged, and chip B holds no good image to restore it."
        for size in ((1024, 768), (1920, 1080)):
            with self.subTest(size=size):
                pc = self.machine(resolution=size)
                good = images.chip(pc)
                half_written = good[:images.CHIP // 2] + b"\xFF" * (images.CHIP // 2)
                images.set_chip(pc, half_written)
                images.set_chip(pc, b"\xFF" * images.CHIP, "B")
                pc.nvram.set("FlashProgramming", b"\x01", guid=BOARD_GUID,
                             attributes=NON_VOLATILE | BOOT_SERVICE_ACCESS)
                pc.power_on()
                for boot in range(2):
                    seen = len(pc.serial())
                    pc.wait_until(lambda: notice in pc.serial()[seen:] and "Press F1 to Continue" in pc.serial()[seen:],
                                  "the notice")
                    screen = pc.wait_until_still()
                    pc.screenshot(self.folder / f"damaged-{size[0]}-boot{boot + 1}.png")
                    # It waits for a key, and F1 lets the boot go on.
                    self.assertFalse(differs(screen, pc.wait_until_still(looks=8)))
                    pc.press("f1")
                    pc.wait_for_change(screen)
                    pc.reset()
                pc.power_off()
                if size == (1024, 768):
                    images.set_chip(pc, good)
                    pc.power_on()
                    enter_setup(pc)
                    self.assertNotIn(notice, pc.serial())
                    self.assertIsNone(pc.nvram.get("FlashProgramming", guid=BOARD_GUID))

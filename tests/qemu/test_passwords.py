"""Passwords from setup to the next start: the administrator's, a USB key, and a locked drive."""

import hashlib

from tests.qemu import boot_options as boot
from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.loader import wait_for_loader
from tests.qemu.machine import MachineTest, app, differs
from tests.qemu.setup_screen import (MAIN, SECURITY, SIZE, enter_setup, go_to_tab, power_on_into_setup, step,
                                     wait_for_tab)

# Of an entry box: a part of its title, and where its field can lie; the title decides the width.
TITLE, FIELD = (430, 338, 590, 366), (400, 388, 550, 408)
# The title of a message box, which lies above any entry box.
MESSAGE_TITLE = (430, 310, 590, 330)
# The box that stops the machine, and where a close button would be on it.
STOP_BOX, STOP_BOX_CORNER = (352, 332, 672, 436), (651, 349)


def has_entry_box(screen):
    return screen.size == SIZE and min(screen.getpixel((FIELD[2], FIELD[1] + 10))) > 200


def has_message_box(screen):
    return (screen.size == SIZE and not has_entry_box(screen)
            and all(screen.getpixel((x, 308))[0] > 100 > screen.getpixel((x, 308))[2] for x in (400, 620)))


def star_width(screen):
    """The columns of the field with ink in their upper part only, which leaves out the caret."""
    left, top, right, bottom = FIELD
    return sum(any(screen.getpixel((x, y))[2] < 128 for y in range(top, bottom - 6))
               and screen.getpixel((x, bottom - 5))[2] > 200 for x in range(left, right))


def enter(pc, text):
    """Types into the entry box, each character after the last has shown, and waits for it to go."""
    screen = pc.wait_for_screen(has_entry_box, "an entry box")
    for character in text:
        width = star_width(screen)
        pc.press(character)
        screen = pc.wait_for_screen(lambda now: star_width(now) > width + 1, "a star")
    pc.press("enter")
    pc.wait_for_screen(lambda now: differs(screen, now, TITLE), "the box to go")


def set_password(pc, text):
    pc.press("enter")
    enter(pc, text)
    enter(pc, text)
    wait_for_tab(pc, SECURITY)


def acknowledge(pc):
    pc.wait_for_screen(has_message_box, "a message box")
    before = pc.wait_until_still()
    pc.press("enter")
    pc.wait_for_screen(lambda now: differs(before, now, MESSAGE_TITLE), "the box to go")


class PasswordsTest(MachineTest):
    def open_security_tab(self, pc, timeout):
        boot.set_timeout(pc, timeout)
        power_on_into_setup(pc)
        go_to_tab(pc, SECURITY)

    def test_the_password_guards_setup_until_a_usb_key_is_registered(self):
        pc = self.machine()
        pc.add_disk({"empty": b""}, usb=True)
        self.open_security_tab(pc, boot.WAIT_FOREVER)
        set_password(pc, "ABC")
        pc.press_until("f10", lambda: has_message_box(pc.screen()))  # Hashing takes a moment.
        pc.wait_until_still(MESSAGE_TITLE)
        pc.press("enter")
        pc.wait_for_reset()
        stored = hashlib.pbkdf2_hmac("sha256", "ABC".ljust(8, "\0").encode("utf-16le"),
                                     b"Parlen virtual board", 10000, 16)
        self.assertEqual(pc.nvram.get("VyxParlenSetup")[:32], bytes(16) + stored)

        pc.press_until("f2", lambda: has_entry_box(pc.screen()))
        for _ in range(2):
            enter(pc, "abd")
            acknowledge(pc)
        enter(pc, "abd")
        # "System stop!" stays, whatever is pressed or clicked.
        pc.wait_for_screen(lambda now: now.getpixel((STOP_BOX[0] + 20, STOP_BOX[1] + 12))[2] < 60, "the stop box")
        stop = pc.wait_until_still(STOP_BOX)
        pc.press("esc")
        pc.press("enter")
        pc.click(*STOP_BOX_CORNER)
        pc.move_pointer(0, 0)
        self.assertFalse(differs(stop, pc.wait_until_still(), STOP_BOX))

        pc.reset()
        pc.press_until("f2", lambda: has_entry_box(pc.screen()))
        enter(pc, "abd")
        acknowledge(pc)
        enter(pc, "abc")
        wait_for_tab(pc, MAIN)

        go_to_tab(pc, SECURITY)
        step(pc, "down", "down", "down", "enter")
        self.assertIsNotNone(pc.nvram.get("HLV_USBKEY_NAME"))
        pc.reset()
        enter_setup(pc, "f2")

    def test_a_locked_drive_boots_only_with_its_password(self):
        pc = self.machine()
        pc.add_disk({DEFAULT_LOADER: app("loader")})
        self.open_security_tab(pc, timeout=0)
        step(pc, "down", "down", "down", "enter")
        set_password(pc, "Disk")
        pc.wait_until(lambda: any(each.name.startswith("DriveSecurity") for each in pc.nvram.variables()),
                      "the drive to store its password")
        order = pc.nvram.get("BootOrder")

        pc.reset()
        for _ in ("user", "master"):
            acknowledge(pc)
            pc.wait_for_screen(has_entry_box)
            pc.press("esc")
        acknowledge(pc)
        pc.wait_for_serial("Shell>|startup.nsh")
        self.assertNotIn("loader:", pc.serial())
        self.assertNotIn("FS0", pc.serial())
        self.assertEqual(pc.nvram.get("BootOrder"), order)

        pc.reset()
        acknowledge(pc)
        enter(pc, "disk")
        self.assertEqual(wait_for_loader(pc), boot.unpack_numbers(order)[0])

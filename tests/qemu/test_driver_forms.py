"""Typing into setup, on the board's pages and on those of the stock firmware's own drivers."""

import ipaddress

from tests.qemu.machine import MachineTest, differs
from tests.qemu.setup_screen import ADVANCED, BOOT, FOCUSED_ROW, enter_setup, go_to_tab, save_and_reset, step

ROWS = (0, 110, 690, 725)
# How far each form set's link is from the end of the Advanced tab.
IPV4, RAM_DISK, ISCSI = 2, 5, 7
IPV4_GUID = "5B446ED1-E30B-4FAA-871A-3654ECA36080"
# Inside an entry field; an option's button is lighter.
FIELD = (0x12, 0x14, 0x18)


def rows(screen):
    """The grey of the rows' texts and edges. The blinking caret is amber or pure white."""
    return screen.crop(ROWS).getchannel("B").point(lambda blue: 255 * (100 < blue < 255))


class DriverFormsTest(MachineTest):
    def setUp(self):
        super().setUp()
        self.pc = self.machine(network=True)
        self.pc.power_on()
        enter_setup(self.pc)
        self.setup_before = self.pc.nvram.get("Setup")

    def look(self):
        """The rows, once they have come to rest."""
        return rows(self.pc.wait_until_still(rows))

    def wait_for_rows(self, seen, what):
        """Waits until the rows are those `seen` earlier."""
        self.pc.wait_for_screen(lambda screen: not differs(rows(screen), seen), what)

    def step(self, *keys):
        step(self.pc, *keys, region=rows)

    def open_form_set(self, distance):
        go_to_tab(self.pc, ADVANCED, rows)
        self.step("pagedown")
        self.pc.press("end")  # Has no effect when the page shows all its rows.
        self.step(*["up"] * distance, "enter")

    def save_and_come_back(self):
        save_and_reset(self.pc, rows)
        enter_setup(self.pc)
        self.assertEqual(self.pc.nvram.get("Setup"), self.setup_before)

    def test_a_static_address_and_an_initiator_name_last_over_a_reset(self):
        name, address, mask, gateway = "iqn.2026-01.org.x:pc", "10.0.2.77", "255.0.0.0", "10.0.2.2"
        self.open_form_set(ISCSI)
        self.step(*name, "enter", "down")
        iscsi_page = self.look()
        self.step("esc")
        self.open_form_set(IPV4)
        self.step("+", "down", "down", *address, "enter", "down", *mask, "enter", "down")
        self.step(*gateway, "enter", "down", "down")
        ipv4_page = self.look()

        # This driver's own item asks for the save, and setup then leaves without a reset.
        self.step("enter", "enter")
        stored = ipaddress.ip_address(address).packed + ipaddress.ip_address(mask).packed
        self.pc.wait_for_serial("Shell")
        self.pc.reset()
        enter_setup(self.pc)

        self.assertIn(stored, self.pc.nvram.get("525400123456", IPV4_GUID))
        self.assertEqual(self.pc.nvram.get("I_NAME"), name.encode() + b"\0")
        self.assertEqual(self.pc.nvram.get("Setup"), self.setup_before)
        self.open_form_set(ISCSI)
        self.step("down")
        self.wait_for_rows(iscsi_page, "the iSCSI page as it was")
        self.step("esc")
        self.open_form_set(IPV4)
        self.step("pagedown")
        self.wait_for_rows(ipv4_page, "the IPv4 page as it was")

    def test_a_form_shows_what_was_added_and_the_timeout_is_saved(self):
        def row_count(screen):
            ink = rows(screen)
            inked = [bool(ink.crop((20, y, 450, y + 1)).getbbox()) for y in range(40, ink.height)]
            return sum(here and not above for above, here in zip(inked, inked[1:]))

        self.open_form_set(RAM_DISK)
        before = row_count(self.pc.wait_until_still(rows))
        self.step("down", "enter", *"1000", "enter", "down", "enter")
        self.pc.wait_for_screen(lambda screen: row_count(screen) == before + 1, "the added row")

        self.step("esc")
        go_to_tab(self.pc, BOOT, rows)
        # The first row with an entry field is the timeout.
        while not self.focus_is_in_a_field():
            self.step("down")
        self.step(*"37", "enter")
        self.save_and_come_back()
        self.assertEqual(self.pc.nvram.get("Timeout"), (37).to_bytes(2, "little"))

    def focus_is_in_a_field(self):
        """Whether the focused row's value sits in the flat dark box of an entry field."""
        screen = self.pc.wait_until_still(rows)
        return any(screen.getpixel((30, y)) == FOCUSED_ROW and screen.getpixel((497, y)) == FIELD
                   for y in range(ROWS[1], ROWS[3]))

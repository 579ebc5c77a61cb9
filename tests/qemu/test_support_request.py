"""The support-request form under QEMU: its layouts, the contact details that it keeps, and the mail
that reaches our SMTP server, read back with Python's own email module."""

import datetime
import email
import email.policy
import re

from tests.qemu.machine import MachineTest, differs
from tests.qemu.screen_text import shows_text
from tests.qemu.setup_screen import (PAGE, TOOLS, box_width, focus_tools_item, enter_setup, power_on_into_tab,
                                     shows_box, step)

DOUBLE_CLICK_TIME, FAST = 5, 2
MAIL_ITEMS_GUID = "8F132913-6907-4192-A227-6CBCD7A50E6C"
PANEL_BORDER = (0xDF, 0xF0, 0xFF)
FIELDS = ("name", "phone", "country", "email", "serial", "os", "subject")
CONTACT = {"name": "Ann Example", "phone": "+49 30 5550100", "country": "Germany",
           "email": "ann@example.org", "serial": "SN-2026-0042", "os": "Debian 12",
           "subject": "Fan 2 stops"}
DESCRIPTION = ["The second CPU fan stops after a minute.", "It starts again after a reset."]
# Kept from an earlier request: letters that the virtual PC's keyboard cannot type.
GERMAN_CONTACT = {"name": "Jürgen Weiß", "phone": "+43 1 5550100", "country": "Österreich",
                  "email": "juergen@example.org", "serial": "SN-2026-0043"}
# Places in the top bar's list of languages.
CHINESE, GERMAN = 1, 4
# At 1024 x 768, the first line of the open issue list from just right of the marker.
FIRST_HEADING = (94, 373, 330, 395)
# The progress box of a send is 328 pixels wide at 1024 x 768, and the message that ends it wider.
WIDER_THAN_PROGRESS = 400


def panel_rect(screen):
    """The outer border of the form's panel, as (x, y, width, height)."""
    width, height = screen.size
    row = [x for x in range(width) if screen.getpixel((x, 130 * height // 768 + 300)) == PANEL_BORDER]
    column = [y for y in range(height) if screen.getpixel((row[0] + 1, y)) == PANEL_BORDER] if row else []
    if not row or not column:
        return None
    return row[0], column[0], row[-1] - row[0] + 1, column[-1] - column[0] + 1


def shows_form(screen):
    return panel_rect(screen) is not None


def slot(data, offset, characters):
    return data[offset:offset + 2 * characters].decode("utf-16-le").split("\0")[0]


def contact_data(contact):
    """RequestMailItemData: the E-Mail in 64 characters, then Name, Phone, Country and S/N in 32."""
    slots = (("email", 64), ("name", 32), ("phone", 32), ("country", 32), ("serial", 32))
    return b"".join(contact[key].encode("utf-16-le").ljust(2 * size, b"\0") for key, size in slots)


class SupportRequestTest(MachineTest):
    def setUp(self):
        super().setUp()
        self.mailbox = self.folder / "mailbox"
        self.mailbox.mkdir()

    def open_form(self, pc):
        focus_tools_item(pc, "support request")
        pc.press("enter")
        return self.wait_for_form(pc)

    def wait_for_form(self, pc, region=PAGE):
        """The support-request form, once it has come to rest in `region`."""
        pc.wait_for_screen(shows_form, "the support-request form")
        return pc.wait_until_still(region)

    def type_contact(self, pc, contact=CONTACT, tail=True):
        """From the Name field, which has the focus when the form opens, to Attach, and without a
        file on to the issue button."""
        for field in FIELDS:
            pc.type(contact[field])
            pc.press("tab")
        if tail:
            pc.press("tab")

    def describe(self, pc):
        """From the issue button: its first item, and the description."""
        pc.press("down", "tab")
        for number, line in enumerate(DESCRIPTION):
            pc.type(line)
            if number + 1 < len(DESCRIPTION):
                pc.press("enter")

    def fill_in(self, pc, contact=CONTACT):
        self.type_contact(pc, contact)
        self.describe(pc)

    def mails(self):
        return sorted(self.mailbox.glob("mail-*.eml"))

    def test_the_form_lies_in_the_layout_of_each_screen_and_leaves_the_page_as_it_was(self):
        for resolution, expected in (((1024, 768), (35, 115, 954, 564)),
                                     ((1920, 1080), (108, 160, 1704, 784)),
                                     # The small layout in the middle of a larger screen.
                                     ((1280, 1024), (35 + 128, 115 + 128, 954, 564))):
            with self.subTest(resolution=resolution):
                pc = self.machine(resolution=resolution)
                power_on_into_tab(pc, TOOLS)
                # All but the footer, where the clock runs.
                width = resolution[0]
                footer = 1000 if width == 1920 else 725
                focus_tools_item(pc, "support request", region=(0, 0, width, footer))
                page = pc.wait_until_still((0, 0, width, footer))
                pc.press("enter")
                form = self.wait_for_form(pc, (0, 0, width, footer))
                pc.screenshot(self.folder / f"form-{resolution[0]}x{resolution[1]}.png")
                self.assertEqual(panel_rect(form), expected)
                if resolution == (1024, 768):
                    # From the Name field to the issue button, whose list opens on its first
                    # heading: the marker stands before the heading's text.
                    pc.press(*["tab"] * 8, "enter")
                    opened = pc.wait_for_screen(lambda now: shows_text(now, FIRST_HEADING, "POST Issues."),
                                                "the issue list open on its first heading")
                    opened.save(self.folder / "issue-list-1024x768.png")
                    pc.press("esc")
                    pc.wait_for_change(opened, (0, 0, width, footer))
                pc.press("esc")
                pc.wait_for_screen(lambda now: not differs(page, now, (0, 0, width, footer)), "the page as it was")
                pc.power_off()

    def test_cancel_keeps_the_contact_details_and_esc_does_not(self):
        pc = self.machine()
        pc.power_on()
        enter_setup(pc)
        self.open_form(pc)
        long_name = "N" * 20 + "ame of fifty-odd letters, cut"  # 49 typed, 31 kept
        pc.type(long_name + "xyz")
        pc.press("tab")
        pc.type("555")
        pc.press("tab", "tab")
        pc.type(CONTACT["email"])
        for _ in range(8):  # S/N, OS, Subject, Attach, issue button, description, Submit, Cancel
            pc.press("tab")
        pc.press("enter")
        pc.wait_for_screen(lambda screen: not shows_form(screen), "the page again")
        stored = pc.nvram.get("RequestMailItemData", MAIL_ITEMS_GUID)
        self.assertEqual(len(stored), 384)
        self.assertEqual(slot(stored, 0, 64), CONTACT["email"])
        self.assertEqual(slot(stored, 128, 32), long_name[:31])
        self.assertEqual(slot(stored, 192, 32), "555")
        self.assertEqual(slot(stored, 256, 32), "")

        pc.press("enter")
        self.wait_for_form(pc)
        pc.screenshot(self.folder / "reopened.png")
        pc.press("end")
        pc.type("more")
        pc.press("esc")
        pc.wait_for_screen(lambda screen: not shows_form(screen), "the page again")
        self.assertEqual(pc.nvram.get("RequestMailItemData", MAIL_ITEMS_GUID), stored)

    def submit(self, pc, email_again=CONTACT["email"]):
        """The E-Mail is asked again unless it is the one kept from the last request."""
        pc.press("tab", "enter")  # from the description to Submit
        if email_again:
            pc.wait_for_screen(shows_box, "the question for the e-mail address again")
            pc.type(email_again)
            pc.press("enter")

    def test_without_a_relay_the_form_says_so_and_keeps_what_was_typed(self):
        pc = self.machine(network=True)
        pc.power_on()
        enter_setup(pc)
        self.open_form(pc)
        self.fill_in(pc)
        typed = pc.wait_until_still(PAGE)
        self.submit(pc)
        pc.wait_for_screen(lambda screen: box_width(screen) > WIDER_THAN_PROGRESS, "the message")
        pc.screenshot(self.folder / "no-relay.png")
        pc.press("enter")
        after = pc.wait_for_screen(lambda screen: not shows_box(screen), "the form again")
        pc.screenshot(self.folder / "kept.png")
        self.assertTrue(shows_form(after))
        self.assertFalse(differs(typed, after, (35, 115, 989, 280)))

    def attach(self, pc, refused=False):
        """From the Attach button: the browser, its disk list, the stick, its only file, and the
        message about a file that is too large."""
        for _ in range(5 if refused else 4):
            before = pc.wait_until_still(PAGE)
            pc.press("enter")
            pc.wait_for_change(before, PAGE)
        pc.wait_for_screen(shows_form, "the form again")

    def test_a_file_above_3000000_bytes_is_not_attached(self):
        pc = self.machine()
        pc.add_disk({"BIG.BIN": bytes(3_000_001)}, usb=True)
        pc.power_on()
        enter_setup(pc)
        self.open_form(pc)
        pc.press(*["tab"] * len(FIELDS))
        attachment_line = (104 + 35, 170 + 115, 35 + 954 - 40, 170 + 115 + 40)
        before = pc.wait_until_still(PAGE)
        self.attach(pc, refused=True)
        after = pc.wait_until_still(PAGE)
        pc.screenshot(self.folder / "refused.png")
        self.assertFalse(differs(before, after, attachment_line))

    def send_request(self, pc, attachment=None, language=0, kept=None):
        """With `kept`, the form starts with those contact details, and only the rest is typed."""
        if attachment is not None:
            pc.add_disk({"REPORT.BIN": attachment}, usb=True)

        def prepare(setup):
            # One setting that differs from its default, which the report marks.
            setup[DOUBLE_CLICK_TIME] = FAST
            if kept:
                pc.nvram.set("RequestMailItemData", contact_data(kept), guid=MAIL_ITEMS_GUID)

        power_on_into_tab(pc, TOOLS, prepare)
        if language:
            step(pc, "tab", "enter", *["down"] * language, "enter", "right", "left")
        self.open_form(pc)
        self.type_contact(pc, {**CONTACT, **dict.fromkeys(kept or (), "")}, tail=attachment is None)
        if attachment is not None:
            self.attach(pc)
            pc.press("tab", "tab")  # Delete, the issue button
        self.describe(pc)
        submitted = datetime.datetime.now(datetime.timezone.utc)
        self.submit(pc, None if kept else CONTACT["email"])
        pc.wait_until(lambda: self.mails() or self.refusals(), "the mail", timeout=180)
        arrived = datetime.datetime.now(datetime.timezone.utc)
        # Our relay refuses what a strict one would: no Date or Message-ID, a bare LF, 8-bit headers,
        # a text that is not in its declared charset.
        self.assertEqual(self.refusals(), [])
        message = email.message_from_bytes(self.mails()[0].read_bytes(), policy=email.policy.strict)
        self.assert_sent_between(message, submitted, arrived)
        return message

    def refusals(self):
        log = self.mailbox / "smtp.log"
        return [line for line in log.read_text("latin-1").splitlines()
                if line.startswith("refused:")] if log.exists() else []

    def assert_sent_between(self, message, submitted, arrived):
        """The Date is the clock's at the send, and the Message-ID tells nothing of the sender."""
        # The virtual PC's clock keeps UTC, but its firmware knows no zone: mail's "-0000", a local
        # time of no known offset, which Python reads as a time without a zone.
        self.assertTrue(message["Date"].endswith(" -0000"), message["Date"])
        sent = message["Date"].datetime.replace(tzinfo=datetime.timezone.utc)
        slack = datetime.timedelta(seconds=5)
        self.assertTrue(submitted - slack <= sent <= arrived + slack, (submitted, sent, arrived))
        identity = message["Message-ID"].lower()
        self.assertFalse([value for value in (*CONTACT.values(), "example.org")
                          if value.lower() in identity], identity)

    def test_a_submitted_request_arrives_whole_with_its_attachment(self):
        attachment = bytes((index * 7919) % 251 for index in range(3_000_000))
        pc = self.machine(mailbox=self.mailbox)
        message = self.send_request(pc, attachment)
        pc.screenshot(self.folder / "sent.png")
        model = re.fullmatch(r"\$([^$]+)\$ Fan 2 stops", message["Subject"])[1]
        body = message.get_body(("plain",)).get_content().splitlines()
        self.assertEqual(body[:12], [
            "Name:Ann Example", "Phone:+49 30 5550100", "Country:Germany", "Email:ann@example.org",
            "S/N:SN-2026-0042", "OS:Debian 12", "Subject:Fan 2 stops",
            "Issue Item :MAC address invalid in both CMOS and Flash.", "Problem Description:",
            *DESCRIPTION, "-" * 30])
        self.assertEqual(body[12], f"Model Name:{model}")
        self.assertRegex(body[13], r"^BIOS Version:P\d+\.\d+$")
        # The board browser's report: what the virtual PC's memory slots hold, among the rest.
        self.assertIn("System Configuration:", body)
        self.assertTrue(any("8192MB" in line for line in body), body)
        self.assertIn("Hardware Monitor:", body)
        # The readings are the board's live ones: a fan that turns, in the strings' format.
        self.assertTrue(any(re.fullmatch(r"CPU Fan 1 Speed: [1-9][0-9]* RPM", line) for line in body), body)
        rules = [number for number, line in enumerate(body) if line == "=" * 40]
        self.assertEqual(body[rules[0] + 1], "BIOS Setup Item:")
        options = body[rules[1] + 1:]
        self.assertTrue(options and all(" >>> [" in line for line in options if line), options)
        self.assertIn("Ask for the Password >>> [At Setup]", options)
        # Each row of a list as its page shows it, and a setting of two pages once, where the
        # favourites page shows only what is pinned.
        self.assertFalse([line for line in options if "%d" in line], options)
        self.assertTrue(any(line.startswith("Boot Option 1 >>> [") for line in options), options)
        self.assertEqual(options.count("***Double-Click Speed >>> [Fast]"), 1, options)
        self.assertEqual(len([line for line in options if line.startswith("***First Page >>> [")]), 1, options)
        files = [part for part in message.iter_attachments()]
        self.assertEqual([part.get_filename() for part in files], ["REPORT.BIN"])
        self.assertEqual(files[0].get_content(), attachment)

    def text_of(self, message):
        """The lines of the text part, which goes as base64 of UTF-8 in a mail of ASCII."""
        self.mails()[0].read_bytes().decode("ascii")
        text = message.get_body(("plain",))
        self.assertEqual(text.get_content_charset(), "utf-8")
        return text.get_content().splitlines()

    def test_in_german_the_mail_reads_in_german(self):
        pc = self.machine(mailbox=self.mailbox)
        message = self.send_request(pc, language=GERMAN, kept=GERMAN_CONTACT)
        pc.screenshot(self.folder / "german.png")
        body = self.text_of(message)
        self.assertEqual(body[:5], ["Name:Jürgen Weiß", "Phone:+43 1 5550100", "Country:Österreich",
                                    "Email:juergen@example.org", "S/N:SN-2026-0043"])
        self.assertTrue(any(line.startswith("Cache-Größe:") for line in body), body)
        self.assertTrue(any(re.fullmatch(r"Gehäuselüfter 1: [1-9][0-9]* RPM", line) for line in body), body)
        self.assertIn("***Doppelklick-Geschwindigkeit >>> [Schnell]", body)
        self.assertIn("Passwortabfrage >>> [Beim Setup]", body)
        self.assertTrue(any(line.startswith("Bootoption 1 >>> [") for line in body), body)

    def test_in_chinese_the_mail_reads_in_chinese(self):
        pc = self.machine(mailbox=self.mailbox)
        message = self.send_request(pc, language=CHINESE)
        pc.screenshot(self.folder / "chinese.png")
        body = self.text_of(message)
        self.assertEqual(body[7], "Issue Item :MAC address invalid in both CMOS and Flash.")
        self.assertTrue(any(re.fullmatch(r"CPU 风扇 1 转速: [1-9][0-9]* RPM", line) for line in body), body)
        self.assertIn("BIOS Setup Item:", body)
        self.assertIn("***双击速度 >>> [快]", body)
        self.assertIn("密码验证时机 >>> [进入设置时]", body)
        self.assertTrue(any(line.startswith("启动项 1 >>> [") for line in body), body)

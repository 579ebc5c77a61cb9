"""The firmware update from the internet, against our HTTP server: the whole update onto chip A,
the faulty downloads that flash nothing, and the schedule that runs it at boot."""

import datetime
import io
import struct
import zipfile

from tests.qemu import flash_images as images
from tests.qemu.disks import list_files, read_file
from tests.qemu.machine import MachineTest, differs
from tests.qemu.nvram import BOOT_SERVICE_ACCESS, NON_VOLATILE
from tests.qemu.setup_screen import PAGE, enter_setup, focus_tools_item, shows, shows_box, step

BOARD_GUID = "8F132913-6907-4192-A227-6CBCD7A50E6C"
STORED = NON_VOLATILE | BOOT_SERVICE_ACCESS
QUERY = "update GET /update/query?Model=PARLEN-VB1 HTTP/1.1"
ARCHIVE = "/files/vb1-320.zip"
AUTOMATIC = 4  # the download server choice that lets the board pick one
# Setup's first page: the firmware version's value; the middle of the screen, where boxes stand.
VERSION_CELL = (440, 222, 666, 248)
BOX = (150, 250, 874, 560)
# The fill of a box's focused button, and of a progress bar's empty part.
FOCUSED_BUTTON = (0x7D, 0x64, 0x00)
PROGRESS_UNFILLED = (0x34, 0x34, 0x34)
# The update question's upper heading rule: its left end, 18 pixels right of the dialog's inset.
RULE_START = (254 + 10 + 18, 226 + 49)
RULE = (0xB4, 0xB4, 0xB4)


def shows_message(screen):
    """A box with a button."""
    return shows(screen.crop(BOX), FOCUSED_BUTTON)


def shows_question(screen):
    """The update question, its heading's rules in place."""
    x, y = RULE_START
    return screen.getpixel((x, y))[:3] == RULE and screen.getpixel((x - 1, y))[:3] != RULE


def shows_notice(screen):
    """A box without a button or a progress bar."""
    box = screen.crop(BOX)
    return shows_box(screen) and not shows(box, FOCUSED_BUTTON) and not shows(box, PROGRESS_UNFILLED)


def release(version="P3.20"):
    return (f'<Update><Bios Version="{version}" Type="Normal"><File OS="BIOS">{ARCHIVE}</File></Bios>'
            f"<Description>Firmware {version} for the virtual board.</Description></Update>")


def archive(member):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as zipped:
        zipped.writestr("PVB320.ROM", member)
    return data.getvalue()


class SkyburnTest(MachineTest):
    def serve(self, image, server=1, chosen=None):
        """The release 3.20 in an archive on the download server of that row, which NVRAM chooses
        unless it names another."""
        served = self.folder / "served"
        (served / "update").mkdir(parents=True)
        (served / "update/query").write_text(release())
        self.archive = archive(image)
        stored = served / ("mirror" if server else "") / ARCHIVE.lstrip("/")
        stored.parent.mkdir(parents=True)
        stored.write_bytes(self.archive)
        pc = self.machine(served=served)
        choice = server if chosen is None else chosen
        pc.nvram.set("NetConfigData", bytes(105) + bytes([choice]), guid=BOARD_GUID, attributes=STORED)
        self.log = served / "requests.log"
        return pc

    def start_update(self, pc, focused=False):
        """From setup's first page, or from the Tools page with the item focused."""
        if not focused:
            focus_tools_item(pc, "update from internet")
        pc.wait_until_still(PAGE)
        pc.press("enter")
        dialog = pc.wait_for_screen(shows_question, "the update question")
        pc.press("left")  # Update
        dialog = pc.wait_for_change(dialog, PAGE)
        pc.press("enter")

    def test_the_served_release_is_saved_on_the_stick_flashed_onto_chip_a_and_runs_after_the_reset(self):
        image = images.image("3.20")
        pc = self.serve(image, chosen=0)
        stick = pc.add_disk({"README.TXT": b"stick"}, usb=True, megabytes=48)
        pc.power_on()
        version_before = enter_setup(pc).crop(VERSION_CELL)
        # Mirror 1, chosen and not saved: the update takes it, and keeps it.
        focus_tools_item(pc, "network")
        step(pc, "enter", "enter", "down", "enter")
        pc.screenshot(self.folder / "network.png")
        step(pc, "esc")
        self.start_update(pc)
        pc.wait_until(lambda: images.chip(pc) == image, "chip A programmed", timeout=600)
        pc.wait_for_screen(shows_message, "the success box")
        pc.wait_until_still(PAGE)
        pc.screenshot(self.folder / "success.png")
        pc.press("enter")
        pc.wait_for_reset()
        main = enter_setup(pc)
        pc.screenshot(self.folder / "main-after.png")
        pc.power_off()
        # The version is all that changes on the first page.
        self.assertNotEqual(main.crop(VERSION_CELL).tobytes(), version_before.tobytes())
        self.assertEqual(read_file(stick, "Skyfetch"), image)
        self.assertEqual(pc.nvram.get("NetConfigData", BOARD_GUID)[105], 1)
        self.assertEqual(self.log.read_text().splitlines(),
                         [QUERY, f"download1 HEAD /mirror{ARCHIVE} HTTP/1.1",
                          f"download1 GET /mirror{ARCHIVE} HTTP/1.1"])

    def test_a_missing_cut_or_overlong_download_and_a_foreign_image_fail_and_flash_nothing(self):
        pc = self.serve(images.image("3.20"), server=0)
        stick = pc.add_disk({"README.TXT": b"stick"}, usb=True, megabytes=48)
        stored = self.log.parent / ARCHIVE.lstrip("/")
        fault = stored.with_name(stored.name + ".fault")
        chips = pc.chips.read_bytes()
        pc.power_on()
        enter_setup(pc)
        focus_tools_item(pc, "update from internet")
        boxes, logged = {}, 0
        for case, served, faulty in (
                ("404", self.archive, "404"), ("cut", self.archive, f"cut {len(self.archive) // 2}"),
                ("overlong", self.archive, "overlong 100"),
                ("foreign", archive(images.image("3.20", model="ANOTHER BOARD")), None)):
            with self.subTest(case):
                stored.write_bytes(served)
                fault.unlink(missing_ok=True)
                if faulty:
                    fault.write_text(faulty)
                tools = pc.wait_until_still(PAGE)
                self.start_update(pc, focused=True)
                pc.wait_for_screen(shows_message, "the failure")
                boxes[case] = pc.wait_until_still(PAGE).crop(BOX)
                pc.screenshot(self.folder / f"{case}.png")
                pc.press("enter")
                pc.wait_for_screen(lambda screen: not differs(tools, screen, PAGE), "the Tools page again")
                requests = [QUERY, f"download0 HEAD {ARCHIVE} HTTP/1.1", f"download0 GET {ARCHIVE} HTTP/1.1"]
                self.assertEqual(self.log.read_text().splitlines()[logged:],
                                 requests[:2] if case == "404" else requests)
                logged += len(requests[:2] if case == "404" else requests)
        pc.power_off()
        self.assertEqual(pc.chips.read_bytes(), chips)
        self.assertEqual(list_files(stick), ["README.TXT"])
        # A download that fails reads the same whatever cut it short; a foreign image says why.
        self.assertEqual(boxes["404"].tobytes(), boxes["cut"].tobytes())
        self.assertEqual(boxes["404"].tobytes(), boxes["overlong"].tobytes())
        self.assertNotEqual(boxes["404"].tobytes(), boxes["foreign"].tobytes())


    def test_the_automatic_server_choice_downloads_from_the_first_mirror_that_answers(self):
        pc = self.serve(images.image("3.20", model="ANOTHER BOARD"), server=1, chosen=AUTOMATIC)
        pc.power_on()
        enter_setup(pc)
        self.start_update(pc)
        pc.wait_for_screen(shows_message, "the refusal")
        self.assertEqual(self.log.read_text().splitlines(),
                         [QUERY, f"download1 HEAD /mirror{ARCHIVE} HTTP/1.1",
                          f"download1 GET /mirror{ARCHIVE} HTTP/1.1"])

    def test_from_setup_the_running_release_is_up_to_date_and_a_silent_or_missing_server_is_said(self):
        served = self.folder / "served"
        (served / "update").mkdir(parents=True)
        (served / "update/query").write_text(release(version="P3.10"))
        boxes = {}
        for case, network in (("up-to-date", {"served": served}), ("silent", {"served": served}),
                              ("no-server", {"network": True})):
            with self.subTest(case):
                if case == "silent":
                    (served / "update/query.fault").write_text("slow 60")
                pc = self.machine(**network)
                pc.power_on()
                enter_setup(pc)
                focus_tools_item(pc, "update from internet")
                tools = pc.wait_until_still(PAGE)
                pc.press("enter")
                # A connection and a reply each give up after 10 s; had it waited for the silent
                # server's late reply, its message would be the first case's.
                pc.wait_for_screen(shows_message, "the message")
                boxes[case] = pc.wait_until_still(PAGE).crop(BOX).tobytes()
                pc.screenshot(self.folder / f"{case}.png")
                pc.press("enter")
                pc.wait_for_screen(lambda screen: not differs(tools, screen, PAGE), "the Tools page again")
                pc.power_off()
        self.assertEqual((served / "requests.log").read_text().splitlines(), [QUERY] * 2)
        self.assertEqual(len(set(boxes.values())), 3)

def schedule(mode, when=None):
    """The AutoSkyfetch variable: the mode and the hour of the last run, or none."""
    if when is None:
        return struct.pack("<BHBBB2x", mode, 0, 0, 0, 0)
    return struct.pack("<BHBBB2x", mode, when.year, when.month, when.day, when.hour)


class AutoSkyfetchTest(MachineTest):
    WEEKLY, EVERY_BOOT = 2, 3

    def test_a_weekly_schedule_asks_the_server_at_boot_once_a_week_has_passed(self):
        served = self.folder / "served"
        (served / "update").mkdir(parents=True)
        # The running release: a scheduled run that finds nothing newer says nothing.
        (served / "update/query").write_text(release(version="P3.10"))
        log = served / "requests.log"
        pc = self.machine(served=served)
        for days, hours, asks in ((6, 0, False), (7, 1, True)):
            with self.subTest(days=days, hours=hours):
                now = datetime.datetime.now(datetime.timezone.utc)
                last = now - datetime.timedelta(days=days, hours=hours)
                pc.nvram.set("AutoSkyfetch", schedule(self.WEEKLY, last), guid=BOARD_GUID,
                             attributes=STORED)
                pc.power_on()
                pc.wait_for_serial("Shell")
                pc.power_off()
                self.assertEqual(log.exists() and log.read_text().splitlines(), asks and [QUERY])
                after = datetime.datetime.now(datetime.timezone.utc)
                stored = struct.unpack("<BHBBB2x", pc.nvram.get("AutoSkyfetch"))[1:]
                hours = {(time.year, time.month, time.day, time.hour) for time in (now, after)}
                self.assertEqual(stored in hours, asks)
                (pc.state / "serial.log").unlink()

    def test_a_scheduled_run_without_a_server_says_so_for_a_moment_and_the_machine_boots(self):
        pc = self.machine(network=True)
        pc.nvram.set("AutoSkyfetch", schedule(self.EVERY_BOOT), guid=BOARD_GUID, attributes=STORED)
        pc.power_on()
        pc.wait_for_screen(shows_notice, "the notice")
        pc.screenshot(self.folder / "no-server.png")
        pc.wait_for_serial("Shell", timeout=120)

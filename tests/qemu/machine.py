"""Remote control of the virtual PC: keys and clicks go in; screen, serial text and NVRAM come out.

Nothing here waits for a fixed time to pass: each wait names what it expects to see.
"""

import json
import os
import re
import select
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image, ImageChops

from scripts import project, virtual_pc
from tests.qemu.disks import make_cd, make_disk
from tests.qemu.nvram import Nvram

BUILD = Path(os.environ.get("PARLEN_FIRMWARE_BUILD", project.ROOT / "build/firmware"))

# Long enough for an emulated processor on a machine that is busy with other work.
TIMEOUT = 120
POLL_INTERVAL = 0.1
# The firmware polls the keyboard and the tablet, and would miss what is quicker than this.
KEY_INTERVAL = 0.12
POINTER_INTERVAL = 0.25
DOUBLE_CLICK_GAP = 0.04
TABLET_RANGE = 0x7FFF

_KEY_NAMES = {"enter": "ret", "del": "delete", "pageup": "pgup", "pagedown": "pgdn", "space": "spc"}
_PLAIN_KEYS = dict(zip(" \n-=[];'`\\,./", (
    "spc", "ret", "minus", "equal", "bracket_left", "bracket_right", "semicolon", "apostrophe",
    "grave_accent", "backslash", "comma", "dot", "slash")))
_SHIFTED_KEYS = dict(zip('!@#$%^&*()_+{}:"~|<>?', "1234567890-=[];'`\\,./"))
_TERMINAL_CONTROL = re.compile(r"\x1b\[[0-9;=?]*[A-Za-z]|\r")


def app(name) -> Path:
    """The image built from tests/qemu/apps/<name>.cpp."""
    return BUILD / "apps" / f"{name}.efi"


def differs(first, second, region=None):
    """Whether two screens differ inside a region, or anywhere.

    A region is (left, top, right, bottom), or a function that picks what counts out of a screen.
    """
    pick = region if callable(region) else lambda screen: screen.crop(region)
    return first.size != second.size or bool(ImageChops.difference(pick(first), pick(second)).getbbox())


def _key_codes(key):
    if len(key) > 1:
        return [code for part in key.split("-") for code in
                (_key_codes(part) if len(part) == 1 else [_KEY_NAMES.get(part, part)])]
    if key.isupper() or key in _SHIFTED_KEYS:
        return ["shift", *_key_codes(_SHIFTED_KEYS.get(key, key.lower()))]
    return [_PLAIN_KEYS.get(key, key)]


class Machine:
    """One virtual PC. As a context manager it is switched on, and off again.

    `state` is the folder of its NVRAM and logs; without one it is a new machine.
    """

    def __init__(self, state=None, resolution=virtual_pc.DEFAULT_RESOLUTION, disks=(), usb=(),
                 network=False, qemu_options=(), flash=BUILD / "flash.fd", served=None, mailbox=None):
        """With a folder `served`, the machine has a network on which the board's HTTP servers
        answer from that folder; with a folder `mailbox`, its mail relay stores the mails there."""
        self._scratch = None if state else tempfile.TemporaryDirectory(prefix="parlen-")
        self.state = Path(state or self._scratch.name).resolve()
        self.nvram = Nvram(virtual_pc.variable_store(self.state))
        self.resolution, self.network, self.flash = resolution, network or bool(served or mailbox), flash
        self.served, self.mailbox = served, mailbox
        # The board's two flash chips, chip A first; a test may look at them or change them while off.
        self.chips = virtual_pc.flash_chips(self.state, self.flash.parent / "firmware.rom")
        self.disks, self.usb, self.qemu_options = list(disks), list(usb), list(qemu_options)
        self.cds = []
        self._qemu = None
        self._replies = b""
        self._resets = 0
        self._serial_seen = 0

    def __enter__(self):
        self.power_on()
        return self

    def __exit__(self, *_):
        self.power_off()

    def add_disk(self, files, usb=False, port=None, **layout) -> Path:
        """Plugs in a new FAT disk that holds `files` (see make_disk), before power-on: on the next
        free SATA port, on the SATA `port` given, or as a USB stick."""
        image = make_disk(self.state / f"disk{len(self.disks) + len(self.usb)}.img", files, **layout)
        if usb:
            self.usb.append(image)
        elif port is None:
            self.disks.append(image)
        else:
            self.disks += [None] * (port + 1 - len(self.disks))
            self.disks[port] = image
        return image

    def add_cd(self, files, **layout) -> Path:
        """Puts a new CD that holds `files` in a drive (see make_cd), before power-on."""
        image = make_cd(self.state / f"cd{len(self.cds)}.iso", files, **layout)
        self.cds.append(image)
        return image

    def change_medium(self, stick, image: Path):
        """Puts the disk image in the place of the medium of a USB stick (its index in `usb`) while
        the machine runs, as one changes the card in a card reader; the drive stays."""
        self.command("blockdev-change-medium", device=f"usb{stick}", filename=str(image), format="raw")
        self.usb[stick] = image

    # Power

    @property
    def is_on(self):
        return self._qemu is not None and self._qemu.poll() is None

    def power_on(self):
        command = virtual_pc.qemu_command(self.flash, self.state, self.resolution, self.disks,
                                          self.usb, self.network, self.served, self.mailbox,
                                          self.chips, self.cds)
        command += ["-display", "none", "-qmp", "stdio", *self.qemu_options]
        # setpriv sees to it that QEMU ends even if this process is killed.
        self._qemu = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", *command],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self._replies, self._resets, self._serial_seen = b"", 0, 0
        self.command("qmp_capabilities")

    def power_off(self):
        if self._qemu:
            with self._qemu as qemu:
                qemu.kill()
            self._qemu = None

    def reset(self):
        """Presses the reset button."""
        self._serial_seen = len(self.serial())
        self.command("system_reset")

    def wait_for_reset(self, timeout=TIMEOUT):
        """Waits until the firmware has reset the machine. Each reset satisfies one wait."""
        self.wait_until(lambda: self.command("query-status") and self._resets, "a reset", timeout)
        self._resets -= 1

    def wait_for_power_off(self, timeout=TIMEOUT):
        self._qemu.wait(timeout)
        self.power_off()

    # Input

    def press(self, *keys):
        """Presses keys in turn: "a", "+", "enter", "esc", "f10", "down", "del", "ctrl-alt-del"."""
        for key in keys:
            codes = _key_codes(key)
            # Down and up go together, so that a stalled machine never sees a key held.
            self._send_input([("key", {"down": down, "key": {"type": "qcode", "data": code}})
                              for down, order in ((True, codes), (False, codes[::-1])) for code in order])
            time.sleep(KEY_INTERVAL)

    def type(self, text):
        self.press(*text)

    def press_until(self, key, condition, what="the key's effect", timeout=TIMEOUT):
        """Taps a key until `condition()` holds, as one does to catch the POST."""
        return self.wait_until(lambda: condition() or self.press(key), what, timeout)

    def move_pointer(self, x, y):
        self._send_input([("abs", {"axis": axis, "value": int((position + 0.5) * TABLET_RANGE / extent)})
                          for axis, position, extent in zip("xy", (x, y), self.screen().size)])
        time.sleep(POINTER_INTERVAL)

    def set_button(self, down, button="left"):
        self._send_input([("btn", {"down": down, "button": button})])
        time.sleep(POINTER_INTERVAL)

    def click(self, x, y, button="left"):
        """`button` is "left", "right", "wheel-up" or "wheel-down"."""
        self.move_pointer(x, y)
        self.set_button(True, button)
        self.set_button(False, button)

    def double_click(self, x, y):
        """Two presses of the left button, well within the shortest double-click time."""
        self.move_pointer(x, y)
        for down in (True, False, True, False):
            self._send_input([("btn", {"down": down, "button": "left"})])
            time.sleep(DOUBLE_CLICK_GAP)
        time.sleep(POINTER_INTERVAL)

    def _send_input(self, events):
        self.command("input-send-event", events=[{"type": kind, "data": data} for kind, data in events])

    # Output

    def screen(self) -> Image.Image:
        dump = self.state / "screen.ppm"
        self.command("screendump", filename=str(dump))
        with Image.open(dump) as image:
            return image.convert("RGB")

    def screenshot(self, path) -> Path:
        self.screen().save(path, compress_level=1)
        return Path(path)

    def serial(self):
        """All text on the serial console since power-on, without terminal controls."""
        return _TERMINAL_CONTROL.sub("", (self.state / "serial.log").read_bytes().decode("latin-1"))

    # Waiting

    def wait_until(self, condition, what, timeout=TIMEOUT, interval=POLL_INTERVAL):
        """Returns the first true value of `condition()`, looked at every `interval` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            was_on = self.is_on
            if result := condition():
                return result
            if not was_on or time.monotonic() > deadline:
                raise AssertionError(f"waited in vain for {what}; the serial console ends with:\n"
                                     f"{self.serial()[-1500:]}")
            time.sleep(interval)

    def wait_for_serial(self, pattern, timeout=TIMEOUT, interval=POLL_INTERVAL) -> re.Match:
        """Waits for a regular expression to match after the previous match."""
        expression = re.compile(pattern)
        match = self.wait_until(lambda: expression.search(self.serial(), self._serial_seen),
                                f"'{pattern}' on the serial console", timeout, interval)
        self._serial_seen = match.end()
        return match

    def wait_for_screen(self, condition, what="the expected screen", timeout=TIMEOUT) -> Image.Image:
        """Returns the first screen for which `condition(screen)` holds."""
        return self.wait_until(lambda: condition(screen := self.screen()) and screen, what, timeout)

    def wait_for_change(self, before, region=None, timeout=TIMEOUT) -> Image.Image:
        """Waits until `region` differs from the screen `before`, and has come to rest."""
        self.wait_for_screen(lambda screen: differs(before, screen, region), "a change on the screen", timeout)
        return self.wait_until_still(region, timeout=timeout)

    def wait_until_still(self, region=None, looks=4, timeout=TIMEOUT) -> Image.Image:
        """Waits until `region` is the same in several looks in a row."""
        same = []

        def is_still(screen):
            if same and differs(same[0], screen, region):
                same.clear()
            same.append(screen)
            return len(same) == looks

        return self.wait_for_screen(is_still, "the screen to come to rest", timeout)

    # QEMU's machine protocol

    def command(self, name, /, **arguments):
        self._qemu.stdin.write(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        while True:
            message = self._read_message()
            if message.get("event") == "RESET" and message["data"]["guest"]:
                self._resets += 1
            if "error" in message:
                raise AssertionError(f"QEMU refused {name}: {message['error']['desc']}")
            if "return" in message:
                return message["return"]

    def _read_message(self):
        while b"\n" not in self._replies:
            readable, _, _ = select.select([self._qemu.stdout], [], [], TIMEOUT)
            data = self._qemu.stdout.read(4096) if readable else b""
            if not data:
                raise AssertionError("QEMU has ended, or does not answer")
            self._replies += data
        line, _, self._replies = self._replies.partition(b"\n")
        return json.loads(line)


class MachineTest(unittest.TestCase):
    """Each test has machines of its own. Their last screen, NVRAM and serial log stay behind."""

    def setUp(self):
        self.folder = BUILD / "qemu-tests" / self.id().removeprefix("tests.qemu.")
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)

    def machine(self, **settings) -> Machine:
        """A new machine, still switched off."""
        machine = Machine(self.folder / f"machine{len(list(self.folder.glob('machine*')))}", **settings)
        self.addCleanup(machine.power_off)
        self.addCleanup(self._keep_screen, machine)
        return machine

    @staticmethod
    def _keep_screen(machine):
        if machine.is_on:
            print(f"last screen: {machine.screenshot(machine.state / 'last-screen.png')}")

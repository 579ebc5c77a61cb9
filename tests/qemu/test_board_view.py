"""Boardview and the system report on the real driver, over the virtual PC's own chips and USB."""

import binascii

from tests.qemu.disks import make_disk
from tests.qemu.machine import MachineTest, differs
from tests.qemu.nvram import BOOT_SERVICE_ACCESS, NON_VOLATILE
from tests.qemu.screen_text import shows_text
from tests.qemu.setup_screen import PAGE, SIZE, TOOLS, enter_setup, focus_tools_item, power_on_into_tab, step

# At 1024 x 768 the board's picture lies at (125, 80).
SLOT_A1 = (477, 200)
SLOT_A2 = (495, 200)
REAR_PANEL = (168, 200)
INFO_LINES = (125, 590, 899, 680)
INFO_LINE_SPACING = 25
# Where the pointer stays off the page, so that a page compares as it was.
PARKED = (10, 760)
STICK_PORT = 13  # The rear USB_1, at (356, 289) on the rear panel's page.
REAR_USB_1 = (356, 289)
REAR_LAN_1 = (426, 253)
# A network card in PCIE_3, whose root port is the board's 0:28.0. The card makes its place larger.
CARD = ["-device", "pcie-root-port,id=pcie3,bus=pcie.0,addr=1c.0,chassis=1,multifunction=on",
        "-device", "e1000e,bus=pcie3,romfile="]
PCIE_3 = (395, 478)

VIRTUAL_BOARD_GUID = "6E0B4D27-95C1-4A38-B7F2-1D84A35C90E6"
STORED = NON_VOLATILE | BOOT_SERVICE_ACCESS
# A DDR3-1600 module of Samsung's (maker id 0xCE at byte 118), its CRC over its first 117 bytes.
DDR3_BASE = bytes([
    0x92, 0x13, 0x0B, 0x02, 0x04, 0x19, 0x02, 0x02, 0x03, 0x11, 0x01, 0x08, 0x0A, 0x00, 0xFE, 0x00,
    0x69, 0x78, 0x69, 0x30, 0x69, 0x11, 0x18, 0x81, 0x20, 0x08, 0x3C, 0x3C, 0x00, 0xF0, 0x83, 0x01,
    0x80]).ljust(60, b"\0") + bytes([0x0F, 0x11, 0x45]).ljust(57, b"\0") + bytes([
    0x80, 0xCE, 0x02, 0x13, 0x2B, 0x8A, 0x3E, 0x51, 0x0C, 0x64, 0xB2])
DDR3_SPD = DDR3_BASE.ljust(512, b"\0")
ERASED_SPD = b"\xFF" * 512
# Where a DDR4 EEPROM keeps tCK, tAA, tRCD and tRP (each a medium and a fine byte) and tRAS: the
# JEDEC profile, and the first XMP profile.
JEDEC_TIMES = ((18, 125), (24, 123), (25, 122), (26, 121), 27)
XMP1_TIMES = ((396, 431), (401, 430), (402, 429), (403, 428), 404)


def ddr4_spd(jedec, xmp1):
    """A G.Skill module of 8 Gbit x8 dies in one rank, with one XMP profile. A profile is tCK, the
    latency that tAA, tRCD and tRP share, and tRAS, in picoseconds, stored as SPD stores times:
    whole 125 ps steps rounded up, less a fine step."""
    spd = bytearray(512)
    spd[0:5], spd[12:14] = (0x23, 0x11, 0x0C, 0x02, 0x85), (0x01, 0x03)
    for places, (tck, latency, tras) in ((JEDEC_TIMES, jedec), (XMP1_TIMES, xmp1)):
        for (medium, fine), picoseconds in zip(places[:4], (tck, latency, latency, latency)):
            spd[medium] = -(-picoseconds // 125)
            spd[fine] = (picoseconds - spd[medium] * 125) & 0xFF
        spd[places[4]:places[4] + 2] = (tras // 125 >> 8, tras // 125 & 0xFF)
    spd[126:128] = binascii.crc_hqx(bytes(spd[:126]), 0).to_bytes(2, "little")
    spd[320:322] = (0x04, 0xCD)
    spd[384:388] = (0x0C, 0x4A, 0x01, 0x20)
    return bytes(spd)

# What the virtual PC holds, as the report tells it. The processor's lines are the host's.
REPORT = r"""System Configuration:
Processor Type: .+
Frequency: \d+ Mhz
Cache Size: \d+ KB
DIMM_A1 Samsung  8192MB 1066MHz \(DDR4-2133\) 15-15-15-36
DIMM_A2 Micron  2048MB 1200MHz \(DDR4-2400\) 17-17-17-39
DIMM_B1 G\.Skill  16384MB 1066MHz \(DDR4-2133\) 15-15-15-36
        XMP2\.0 Profile 1: 1733MHz \(DDR4-3466\) 16-18-18-38
        XMP2\.0 Profile 2: 1600MHz \(DDR4-3200\) 16-18-18-38
Line Out Connected
Front Headphone Connected
COM Enabled
PS/2 Keyboard Connected
USB_2 Empty
USB_1 {usb_1}
(?:  .*
)?USB3_2 Empty
USB3_1 Empty
USB_C Empty
USB3_4 Empty
USB3_3 Empty
USB3_6 Empty
USB3_5  Mouse
  QEMU USB Tablet
USB_E Empty
F_USB1 Port 2 Empty
F_USB1 Port 1 Empty
F_USB2 Port 2 Empty
F_USB2 Port 1 Empty
F_USB3_1 Port 1 Empty
F_USB3_1 Port 2 Empty
F_USB3_2 Port 1 Empty
F_USB3_2 Port 2 Empty
LAN_1 Connected at link speed 1000Mbps
LAN_2 Disconnected
SATA3_0 QEMU HARDDISK, SN:QM00001
        Size:16MB, Max. UDMA:5, Max. Speed:1.5Gb/s
        S.M.A.R.T:Good
SATA3_1 QEMU HARDDISK, SN:QM00003
        Size:50MB, Max. UDMA:5, Max. Speed:1.5Gb/s
        S.M.A.R.T:Good
SATA3_4 QEMU DVD-ROM, SN:QM00009
        Max. UDMA:5, Max. Speed:1.5Gb/s
        S.M.A.R.T:Not Supported
PCIE_3 Intel Corporation Ethernet Controller, ID=10D38086 SID=00008086 Class=02000000
M2_1  NVME Mass Storage Controller, ID=00101B36 SID=11001AF4 Class=01080202
"""
# QEMU's drives: serial numbers "QM" and twice the port plus one, Ultra DMA modes 0 to 5, a link
# at the first SATA generation, self-monitoring on. The disc drive has no size and no monitoring.
# QEMU's e1000e is Intel's 82574L, subsystem 8086:0000; its NVMe controller has a vendor that the
# board's list does not name.
LAST_LINE = "Class=01080202\n"


class BoardViewTest(MachineTest):
    def open_tools_item(self, pc, name):
        enter_setup(pc)
        focus_tools_item(pc, name)
        pc.move_pointer(*PARKED)
        return pc.wait_until_still(PAGE)

    def report(self, pc):
        """Prints the report from its Tools item, and gives it as the serial console got it."""
        start = len(pc.serial())
        pc.wait_until_still(PAGE)
        pc.press("enter")
        text = lambda: pc.serial()[start:].replace("\r\n", "\n")
        pc.wait_until(lambda: LAST_LINE in text(), "the report on the serial console")
        return text()[text().index("System Configuration:"):text().index(LAST_LINE) + len(LAST_LINE)]

    def test_the_browser_tells_what_a_slot_holds_and_follows_the_network_cable(self):
        pc = self.machine(network=True, qemu_options=CARD)
        pc.power_on()
        page = self.open_tools_item(pc, "board view")
        pc.press("enter")
        board = pc.wait_for_change(page, PAGE)
        board = pc.wait_until_still(PAGE)
        pc.screenshot(self.folder / "boardview.png")
        pc.move_pointer(*SLOT_A1)
        pc.wait_for_change(board, INFO_LINES)
        pc.screenshot(self.folder / "boardview-a1.png")
        lines = pc.wait_until_still(INFO_LINES)
        pc.move_pointer(*PCIE_3)
        pc.wait_for_change(lines, INFO_LINES)
        pc.screenshot(self.folder / "boardview-card.png")
        pc.wait_until_still(PAGE)
        step(pc, "f1")
        pc.screenshot(self.folder / "boardview-f1.png")
        # Enter opens the area that the pointer lit.
        pc.move_pointer(*REAR_PANEL)
        lit = pc.wait_until_still(INFO_LINES)
        pc.press("enter")
        pc.wait_for_change(lit, PAGE)
        pc.screenshot(self.folder / "boardview-rear.png")
        pc.move_pointer(*REAR_LAN_1)
        connected = pc.wait_until_still(INFO_LINES)
        # QEMU's own switch pulls the cable, and the screen follows the port while it is shown.
        pc.command("set_link", name="net", up=False)
        pc.wait_for_change(connected, INFO_LINES)
        pc.screenshot(self.folder / "boardview-lan-down.png")
        pc.command("set_link", name="net", up=True)
        pc.wait_for_screen(lambda screen: not differs(connected, screen, INFO_LINES), "the link up again")
        step(pc, "esc", "esc")
        pc.move_pointer(*PARKED)
        pc.wait_for_screen(lambda screen: not differs(page, screen, PAGE), "the page as it was")

    def open_board_view(self, pc, resolution):
        """Returns the board's picture, with the pointer parked, and where it lies on the screen."""
        if resolution == (1024, 768):
            pc.power_on()
            page = self.open_tools_item(pc, "board view")
            region = PAGE
        else:
            region = (0, 0, *resolution)
            power_on_into_tab(pc, TOOLS)
            focus_tools_item(pc, "board view", region=region)
            page = pc.wait_until_still(region)
        pc.press("enter")
        pc.wait_for_change(page, region)
        # The picture stands in the middle of the screen.
        shift = ((resolution[0] - SIZE[0]) // 2, (resolution[1] - SIZE[1]) // 2)
        return pc.wait_until_still(region), region, shift

    def test_a_module_that_is_no_sound_ddr4_one_shows_its_maker_and_nothing_made_up(self):
        for resolution in ((1024, 768), (1920, 1080)):
            with self.subTest(resolution=resolution):
                pc = self.machine(resolution=resolution)
                # The board settings that put a DDR3 module in A1 and one of an erased EEPROM in A2.
                pc.nvram.set("Spd0", DDR3_SPD, VIRTUAL_BOARD_GUID, STORED)
                pc.nvram.set("Spd1", ERASED_SPD, VIRTUAL_BOARD_GUID, STORED)
                board, region, (dx, dy) = self.open_board_view(pc, resolution)
                first_line = (INFO_LINES[0], INFO_LINES[1], INFO_LINES[2], INFO_LINES[1] + 30)
                for slot, text in ((SLOT_A1, "DIMM_A1 Samsung"), (SLOT_A2, "DIMM_A2")):
                    pc.move_pointer(slot[0] + dx, slot[1] + dy)
                    board = pc.wait_for_change(board, region)
                    board = pc.wait_until_still(region)
                    board.save(self.folder / f"{text[:7].lower()}-{resolution[0]}.png")
                    # The large layout writes in a larger font, which the reader does not draw.
                    if resolution == SIZE:
                        self.assertTrue(shows_text(board, first_line, text), text)
                pc.power_off()

    def test_latencies_a_hair_above_whole_clocks_count_as_those_clocks(self):
        pc = self.machine()
        # DDR4-2400 CL17 of 14,166 ps at 833 ps, and DDR4-3600 CL16 of 8,888 ps at 555 ps: times
        # that SPD stores rounded, a little above 17 and 16 clocks.
        pc.nvram.set("Spd0", ddr4_spd((833, 14166, 32000), (555, 8888, 19875)), VIRTUAL_BOARD_GUID, STORED)
        self.open_board_view(pc, SIZE)
        pc.move_pointer(*SLOT_A1)
        left, top, right, _ = INFO_LINES
        lines = [((left, top + line * INFO_LINE_SPACING, right, top + (line + 1) * INFO_LINE_SPACING), text)
                 for line, text in enumerate(("DIMM_A1 G.Skill  8192MB 1200MHz (DDR4-2400) 17-17-17-39",
                                              "        XMP2.0 Profile 1: 1800MHz (DDR4-3600) 16-16-16-36"))]
        # Both lines: the first change that the pointer makes may come before them.
        board = pc.wait_for_screen(lambda screen: all(shows_text(screen, box, text) for box, text in lines),
                                   "the lines of A1: " + " / ".join(text.strip() for _, text in lines))
        board.save(self.folder / "rounded-latencies.png")

    def plug_stick(self, pc):
        image = make_disk(pc.state / "plugged.img", {"README.TXT": b"plugged in later"})
        pc.command("blockdev-add", driver="raw", **{"node-name": "plugged"},
                   file={"driver": "file", "filename": str(image)})
        pc.command("device_add", driver="usb-storage", id="stick", drive="plugged", bus="xhci.0",
                   port=str(STICK_PORT))

    def test_the_report_is_the_same_before_and_after_a_browser_run_and_follows_a_stick(self):
        # A drive in the M.2 socket, whose root port is 0:28.4: it pulls the socket's presence pin low.
        m2 = self.folder / "m2.img"
        m2.write_bytes(bytes(1 << 20))
        pc = self.machine(network=True, qemu_options=[
            "-device", "ide-cd,bus=ide.4", *CARD,
            "-device", "pcie-root-port,id=m2,bus=pcie.0,addr=1c.4,chassis=2",
            "-drive", f"if=none,id=m2disk,format=raw,file={m2}", "-device", "nvme,drive=m2disk,serial=M2,bus=m2"])
        pc.add_disk({"A.TXT": b"on the first port"})
        pc.add_disk({"B.TXT": b"on the second port"}, megabytes=48)
        pc.power_on()
        self.open_tools_item(pc, "system report")
        self.assertRegex(self.report(pc), "^" + REPORT.format(usb_1="Empty") + "$")

        step(pc, "up")
        pc.move_pointer(*PARKED)
        page = pc.wait_until_still(PAGE)
        pc.press("enter")
        board = pc.wait_for_change(page, PAGE)
        pc.click(*REAR_PANEL)
        pc.wait_for_change(board, PAGE)
        pc.move_pointer(*REAR_USB_1)
        empty = pc.wait_until_still(INFO_LINES)
        self.plug_stick(pc)
        pc.wait_for_change(empty, INFO_LINES)
        pc.screenshot(self.folder / "boardview-stick.png")
        step(pc, "esc", "esc")
        pc.move_pointer(*PARKED)
        pc.wait_for_screen(lambda screen: not differs(page, screen, PAGE), "the page as it was")

        step(pc, "down")
        self.assertRegex(self.report(pc), "^" + REPORT.format(usb_1=r".* Mass Storage") + "$")

"""The driver download of the Tools page: the storage driver, a second fetch, and its failures."""

from tests.qemu.disks import list_files, make_disk, read_file
from tests.qemu.machine import MachineTest, differs
from tests.qemu.setup_screen import PAGE, box_width, enter_setup, focus_tools_item, shows_box

CATALOG = ('<SupportModel><Item Model="PARLEN-VB1"><File Name="Config">{setup}</File></Item>'
           "</SupportModel>")
DRIVERS = ('<Drivers><LAN><File OS="Windows 7 64bit">/drivers/Win7x64_LAN.zip</File></LAN>'
           '<SATA><File OS="Windows 7 64bit">/drivers/f6_rst.zip</File>'
           '<File OS="windows 7 64BIT">/drivers/extra.zip</File>'
           '<File OS="Windows 7 64bit">/drivers/F6_FLOPPY_rste.zip</File>'
           '<File OS="Windows 10">/drivers/other.zip</File></SATA></Drivers>')

# The progress box names a file; a message of failure is longer.
WIDER_THAN_PROGRESS = 450


def content(size, seed):
    return bytes((index * 7 + index // 251 + seed) & 0xFF for index in range(size))


class DriverDownloadTest(MachineTest):
    def serve(self, setup="/Setup.txt", files=(), drivers=DRIVERS):
        """The driver server's lists and files; `files` maps a served path to its bytes."""
        served = self.folder / "served"
        (served / "update").mkdir(parents=True, exist_ok=True)
        (served / "mirror/setup").mkdir(parents=True, exist_ok=True)
        (served / "mirror/drivers").mkdir(parents=True, exist_ok=True)
        (served / "update/query").write_text(drivers)
        (served / "mirror/setup/Catalog.xml").write_text(CATALOG.format(setup=setup))
        for path, data in dict(files).items():
            (served / "mirror" / path.lstrip("/")).write_bytes(data)
        return served

    def requests(self):
        log = self.folder / "served/requests.log"
        return log.read_text() if log.exists() else ""

    def run_tool(self, pc, item, answers=2, keys=("enter", "enter"), shots=None):
        """Enter on the item, and the keys in turn on its menus: the system, the disk. By default
        the first row of each. With `shots`, each menu is kept as shots-N.png."""
        focus_tools_item(pc, item)
        start = len(self.requests())
        pc.press("enter")
        pc.wait_until(lambda: "Catalog.xml" in self.requests()[start:], "the lists")
        for number, key in enumerate(keys[:answers]):
            pc.wait_for_screen(shows_box, "a menu")
            menu = pc.wait_until_still(PAGE)
            if shots:
                menu.save(self.folder / f"{shots}-{number}.png")
            for each in key.split():
                pc.press(each)
            pc.wait_for_change(menu, PAGE)

    def answer_error(self, pc, name):
        """Waits for a message of failure, and answers it."""
        message = pc.wait_for_screen(lambda screen: box_width(screen) > WIDER_THAN_PROGRESS, "the message")
        pc.screenshot(self.folder / name)
        pc.press("enter")
        pc.wait_for_screen(lambda screen: not shows_box(screen), "the end of the message")
        return message

    def test_the_storage_driver_and_a_second_fetch_store_what_is_served(self):
        lan, setup = content(300_000, 1), b"[Setup]\r\nBoard=PARLEN-VB1\r\n"
        sata, extra = content(200_000, 2), content(5_000, 3)
        served = self.serve(files={"/setup/Setup.txt": setup, "/drivers/Win7x64_LAN.zip": lan,
                                   "/drivers/f6_rst.zip": sata, "/drivers/extra.zip": extra,
                                   "/drivers/F6_FLOPPY_rste.zip": b"floppy"})
        pc = self.machine(served=served)
        stick = pc.add_disk({"README.TXT": b"stick"}, usb=True)
        pc.power_on()
        enter_setup(pc)
        self.finish(pc, "download sata driver", "extra.zip")
        self.finish(pc, "download drivers", "Win7x64_LAN.zip")
        # Shorter files the second time: each must be replaced, not written over.
        lan, setup = content(100_000, 4), b"[Setup]\r\n"
        self.serve(files={"/setup/Setup.txt": setup, "/drivers/Win7x64_LAN.zip": lan})
        self.finish(pc, "download drivers", "Win7x64_LAN.zip")
        pc.power_off()
        self.assertEqual(read_file(stick, "HalvernSupport/SATAFLOPPY.zip"), sata)
        self.assertEqual(read_file(stick, "HalvernSupport/extra.zip"), extra)
        self.assertEqual(read_file(stick, "HalvernSupport/LanDriver.zip"), lan)
        self.assertEqual(read_file(stick, "HalvernSupport/Setup.ini"), setup)
        self.assertNotIn("GET /mirror/drivers/F6_FLOPPY_rste.zip", self.requests())
        self.assertNotIn("other.zip", self.requests())

    def finish(self, pc, item, last, keys=("enter", "enter")):
        """Runs a download to its end: the GET of its last file, and the box gone."""
        start = len(self.requests())
        self.run_tool(pc, item, keys=keys)
        pc.wait_until(lambda: f"GET /mirror/drivers/{last}" in self.requests()[start:], last)
        pc.wait_for_screen(lambda screen: not shows_box(screen), "the end of the download")
        return self.requests()[start:]

    def test_a_system_whose_name_begins_another_has_its_own_row_and_a_cancelled_disk_is_no_error(self):
        w10x64 = content(60_000, 7)
        drivers = ('<Drivers><SATA><File OS="windows 10 64bit">/drivers/w10x64.zip</File>'
                   '<File OS="WINDOWS 10">/drivers/w10.zip</File></SATA></Drivers>')
        files = {"/setup/Setup.txt": b"[Setup]\r\n", "/drivers/w10x64.zip": w10x64,
                 "/drivers/w10.zip": content(40_000, 8)}
        served = self.serve(drivers=drivers, files=files)
        pc = self.machine(served=served)
        stick = pc.add_disk({"README.TXT": b"stick"}, usb=True)
        pc.power_on()
        enter_setup(pc)
        # Esc on the disk menu ends the run: the page comes back as it was, without a message.
        focus_tools_item(pc, "download sata driver")
        page = pc.wait_until_still(PAGE)
        start = len(self.requests())
        self.run_tool(pc, "download sata driver", keys=("enter", "esc"), shots="menu")
        # Then nothing more: no message comes up over it.
        pc.wait_for_screen(lambda screen: not differs(page, screen, PAGE), "the page as it was")
        after = pc.wait_until_still(PAGE)
        pc.screenshot(self.folder / "after_cancel.png")
        self.assertFalse(shows_box(after))
        self.assertFalse(differs(page, after, PAGE))
        self.assertNotIn("/drivers/", self.requests()[start:])
        # The second row is "WINDOWS 10", and each row downloads its own system's file alone.
        second = self.finish(pc, "download sata driver", "w10.zip", keys=("down enter", "enter"))
        self.assertNotIn("w10x64.zip", second)
        self.assertNotIn("w10.zip", self.finish(pc, "download sata driver", "w10x64.zip"))
        pc.power_off()
        self.assertEqual(read_file(stick, "HalvernSupport/SATAFLOPPY.zip"), w10x64)

    def test_an_unsafe_name_and_a_full_disk_fail_with_a_message_and_change_nothing_outside(self):
        loader = content(4_000, 5)
        served = self.serve(setup="/x/..\\EFI\\BOOT\\BOOTX64.EFI",
                            files={"/drivers/Win7x64_LAN.zip": content(2 << 20, 6)})
        pc = self.machine(served=served)
        stick = make_disk(pc.state / "small.img", {"EFI/BOOT/BOOTX64.EFI": loader, "KEEP.TXT": b"keep"},
                          gpt=False, megabytes=1)
        pc.usb.append(stick)
        pc.power_on()
        enter_setup(pc)
        for name, catalog in (("unsafe_name.png", "/x/..\\EFI\\BOOT\\BOOTX64.EFI"), ("full_disk.png", "/Setup.txt")):
            self.serve(setup=catalog, files={"/setup/Setup.txt": b"[Setup]\r\n"})
            self.run_tool(pc, "download drivers")
            self.answer_error(pc, name)
        pc.power_off()
        self.assertNotIn("GET /mirror/setup/x/", self.requests())
        self.assertIn("GET /mirror/drivers/Win7x64_LAN.zip", self.requests())
        self.assertEqual(read_file(stick, "EFI/BOOT/BOOTX64.EFI"), loader)
        self.assertEqual(sorted(list_files(stick)), ["EFI/", "HalvernSupport/", "KEEP.TXT"])
        self.assertEqual(read_file(stick, "KEEP.TXT"), b"keep")
        self.assertEqual(list_files(stick, "HalvernSupport"), ["Setup.ini"])

    def test_without_a_writable_disk_the_download_says_so(self):
        served = self.serve(files={"/setup/Setup.txt": b"[Setup]\r\n"})
        pc = self.machine(served=served)
        pc.power_on()
        enter_setup(pc)
        self.run_tool(pc, "download drivers", answers=1)
        self.answer_error(pc, "no_disk.png")
        self.assertNotIn("GET /mirror/setup/Setup.txt", self.requests())

"""The board's network: its TCP client over the firmware's own services, and our HTTP server."""

import re

from tests.qemu.disks import DEFAULT_LOADER, read_file
from tests.qemu.machine import MachineTest, app
from tests.qemu.setup_screen import PAGE, focus_tools_item, enter_setup, shows_box


def fnv1a(data):
    value = 2166136261
    for byte in data:
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return value


class NetworkTest(MachineTest):
    def test_the_tcp_client_fetches_a_file_and_gives_up_on_a_silent_server(self):
        served = self.folder / "served"
        served.mkdir()
        content = bytes(range(256)) * 800
        (served / "tcp_check").write_bytes(content)
        reply = (b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                 b"Content-Length: %d\r\n\r\n" % len(content)) + content
        pc = self.machine(served=served)
        pc.add_disk({DEFAULT_LOADER: app("tcp_check")})
        pc.power_on()
        fetched = f"fetch: sent EFI_SUCCESS, received {len(reply)} bytes, hash {fnv1a(reply):08x};"
        pc.wait_for_serial(re.escape(fetched))
        # Its 3 s, on the timer that its deadline runs on.
        self.assertEqual(pc.wait_for_serial(r"no server: ([^;]*);")[1], "EFI_TIMEOUT, 2 s passed 1, 6 s passed 0")
        pc.wait_for_serial(re.escape(fetched))
        self.assertEqual((served / "requests.log").read_text().splitlines(),
                         ["update GET /tcp_check HTTP/1.1"] * 2)

    def test_the_driver_download_stores_the_lan_driver_and_the_setup_files_on_the_stick(self):
        served = self.folder / "served"
        (served / "update").mkdir(parents=True)
        (served / "mirror/setup").mkdir(parents=True)
        (served / "mirror/drivers").mkdir(parents=True)
        (served / "update/query").write_text(
            '<Drivers><LANx><File OS="Windows 8">/drivers/wrong.zip</File></LANx>'
            '<LAN Note="a > b"><File OS="Windows 7 64bit" Size="1 MB">/drivers/Win7x64_LAN.zip</File></LAN>'
            '</Drivers>')
        (served / "mirror/setup/Catalog.xml").write_text(
            '<SupportModel><Item Model="PARLEN-VB1"><File Name="Config">/Setup.txt</File>'
            '<File Name="Readme">/readme.txt</File></Item></SupportModel>')
        setup_file = b"[Setup]\r\nBoard=PARLEN-VB1\r\n"
        driver = bytes(range(256)) * 1200
        (served / "mirror/setup/Setup.txt").write_bytes(setup_file)
        (served / "mirror/drivers/Win7x64_LAN.zip").write_bytes(driver)
        pc = self.machine(served=served)
        stick = pc.add_disk({"README.TXT": b"stick"}, usb=True)
        pc.power_on()
        enter_setup(pc)
        focus_tools_item(pc, "download drivers")
        pc.press("enter")
        log = served / "requests.log"
        pc.wait_until(lambda: log.exists() and "Catalog.xml" in log.read_text(), "the lists")
        # The systems, then the disks.
        for menu in ("systems", "disks"):
            pc.wait_for_screen(shows_box, f"the menu of {menu}")
            shown = pc.wait_until_still(PAGE)
            pc.screenshot(self.folder / f"{menu}.png")
            pc.press("enter")
            pc.wait_for_change(shown, PAGE)
        pc.wait_until(lambda: "Win7x64_LAN.zip" in log.read_text().split("GET")[-1], "the driver")
        pc.wait_for_screen(lambda screen: not shows_box(screen), "the end of the download")
        pc.power_off()
        self.assertEqual(read_file(stick, "HalvernSupport/LanDriver.zip"), driver)
        self.assertEqual(read_file(stick, "HalvernSupport/Setup.ini"), setup_file)
        self.assertNotIn("wrong.zip", log.read_text())

    def test_the_update_from_the_internet_shows_the_served_release_and_downloads_nothing_on_cancel(self):
        served = self.folder / "served"
        (served / "update").mkdir(parents=True)
        (served / "update/query").write_text(
            '<Update><Bios Version="P3.20" Type="Normal"><File OS="BIOS">/files/vb1-320.zip</File>'
            "</Bios><Description>Firmware 3.20 for the virtual board.</Description></Update>")
        pc = self.machine(served=served)
        pc.power_on()
        enter_setup(pc)
        focus_tools_item(pc, "update from internet")
        before = pc.wait_until_still(PAGE)
        pc.press("enter")
        log = served / "requests.log"
        pc.wait_until(lambda: log.exists(), "the query")
        dialog = pc.wait_for_change(before, PAGE)
        pc.screenshot(self.folder / "release.png")
        self.assertEqual(log.read_text(), "update GET /update/query?Model=PARLEN-VB1 HTTP/1.1\n")
        pc.press("enter")  # on Cancel
        pc.wait_for_change(dialog, PAGE)
        self.assertEqual(log.read_text().count("\n"), 1)

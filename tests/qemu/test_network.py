"""The board's network: its TCP client over the firmware's own services, and our HTTP server."""

import re

from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import MachineTest, app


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
        seconds = int(pc.wait_for_serial(r"no server: EFI_TIMEOUT after (\d+) s;")[1])
        self.assertIn(seconds, range(2, 6))
        pc.wait_for_serial(re.escape(fetched))
        self.assertEqual((served / "requests.log").read_text().splitlines(),
                         ["update GET /tcp_check HTTP/1.1"] * 2)

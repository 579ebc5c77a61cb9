"""The freestanding runtime and the image converter, inside the machine."""

from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import MachineTest, app


class RuntimeTest(MachineTest):
    def test_an_application_built_on_the_runtime_boots_and_passes_its_checks(self):
        pc = self.machine()
        pc.add_disk({DEFAULT_LOADER: app("runtime_check")})
        pc.power_on()
        self.assertEqual(pc.wait_for_serial(r"runtime: (.*)\.")[1], "memory ok text ok heap ok jump ok")

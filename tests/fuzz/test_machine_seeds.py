"""The fuzzers' seeds from the virtual PC: the form packages and the boot variables in the fuzzers'
own layouts."""

import re
import struct
import unittest
import uuid
from pathlib import Path

from tests.fuzz.machine_seeds import (FUZZER_NAMES, boot_variables_input, boot_variables_inputs, dump_machine,
                                      form_packages)
from tests.qemu.boot_options import load_option, pack_numbers, partition_path, usb_class_path
from tests.qemu.nvram import GLOBAL_GUID, Variable

SEEDS = Path(__file__).parent / "seeds"
FORM_SET_OPCODE = 0x0E


def read_input(data):
    """The variables that the boot_variables fuzzer sets from an input, and the order edit, read the
    way its data provider reads: byte strings from the front, numbers from the back."""
    front, back = 0, len(data)

    def number():
        nonlocal back
        if back == front:
            return 0
        back -= 1
        return data[back]

    variables = []
    while number() & 1:
        name = FUZZER_NAMES[number() % len(FUZZER_NAMES)][0]
        length = min(number(), back - front)
        variables.append((name, data[front:front + length]))
        front += length
    place = number()
    return variables, place, number() << 8 | number()


def package(kind, body):
    return struct.pack("<I", (4 + len(body)) | kind << 24) + body


def package_list(*packages, length=None):
    body = b"".join(packages) + package(0xDF, b"")
    return uuid.uuid4().bytes_le + struct.pack("<I", length or 20 + len(body)) + body


def option(number, data):
    return Variable(f"Boot{number:04X}", uuid.UUID(GLOBAL_GUID), 7, data)


class MachineSeedsTest(unittest.TestCase):
    def test_the_encoder_gives_the_committed_seeds_back_from_what_they_hold(self):
        # The committed seeds were made apart from this encoder, from known variables.
        for path in sorted((SEEDS / "boot_variables").iterdir()):
            with self.subTest(path.name):
                variables, place, value = read_input(path.read_bytes())
                self.assertTrue(variables)
                names = dict(FUZZER_NAMES)
                self.assertEqual(boot_variables_input([(name, names[name], data) for name, data in variables],
                                                      place, value), path.read_bytes())
        options, _, _ = read_input((SEEDS / "boot_variables/options_and_order").read_bytes())
        self.assertEqual(dict(options)["PlatformLang"], b"en-US\0")
        self.assertIn("Debian".encode("utf-16-le"), dict(options)["Boot0000"])

    def test_the_encoder_numbers_the_names_as_the_fuzzer_does(self):
        source = (Path(__file__).parent / "boot_variables_fuzzer.cpp").read_text()
        table = source.split("kNames[] = {")[1].split("};")[0]
        self.assertEqual(re.findall(r'\{u"(\w+)"', table), [name for name, _ in FUZZER_NAMES])

    def test_form_packages_are_taken_from_every_list_and_a_damaged_list_ends_the_walk(self):
        first, second = bytes([FORM_SET_OPCODE, 0x80]) + bytes(30), bytes([FORM_SET_OPCODE, 0x80]) + bytes(70)
        lists = (package_list(package(0x04, b"strings"), package(0x02, first))
                 + package_list(package(0x02, second))
                 + package_list(package(0x02, b"cut short"), length=5000))
        self.assertEqual(form_packages(lists), [first, second])
        self.assertEqual(form_packages(package_list(package(0x02, first))[:-10]), [])

    def test_the_variables_that_the_fuzzer_knows_go_in_as_stored_and_each_option_alone(self):
        options = [load_option(f"Disk {n}", partition_path(uuid.UUID(int=n), "a.efi")) for n in range(5)]
        machine = [option(n, data) for n, data in enumerate(options)] + [
            option(6, load_option("Too long", usb_class_path(8), options="x" * 200)),
            option(8, load_option("Past the fuzzer's numbers", usb_class_path(8))),
            Variable("BootOrder", uuid.UUID(GLOBAL_GUID), 7, pack_numbers(8, 6, 4, 3, 2, 1, 0)),
            Variable("PlatformLang", uuid.UUID(GLOBAL_GUID), 7, b"fr-FR\0"),
            Variable("Timeout", uuid.UUID(GLOBAL_GUID), 7, b"\5\0")]
        as_stored, *alone = [read_input(data) for data in boot_variables_inputs(machine)]

        self.assertEqual(as_stored, ([(f"Boot{n:04X}", options[n]) for n in range(5)] + [
            ("BootOrder", pack_numbers(8, 6, 4, 3, 2, 1, 0)), ("PlatformLang", b"fr-FR\0")], 0, 0))
        self.assertEqual(alone, [([(f"Boot{n:04X}", options[n]), ("BootOrder", pack_numbers(n))], 1, n)
                                 for n in range(5)])

    def test_the_virtual_pc_gives_its_form_sets_and_every_boot_option(self):
        lists, variables = dump_machine()
        forms = form_packages(lists)
        self.assertGreater(len(set(forms)), 5)
        self.assertEqual({ifr[0] for ifr in forms}, {FORM_SET_OPCODE})
        self.assertGreater(max(map(len, forms)), 4096)

        stored = {v.name: v.data for v in variables if v.guid == uuid.UUID(GLOBAL_GUID)}
        numbered = sorted(name for name in stored if len(name) == 8 and name.startswith("Boot"))
        self.assertGreaterEqual(len(numbered), 4)  # the disk, the stick, the CD, the network
        given = [data for seed in boot_variables_inputs(variables) for _, data in read_input(seed)[0]]
        self.assertTrue(all(stored[name] in given for name in numbered + ["BootOrder", "PlatformLang"]))


if __name__ == "__main__":
    unittest.main()

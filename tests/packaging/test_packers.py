"""The packers: what they build, read back by other means, and how they refuse a mistake."""

import io
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import uuid
import zlib
from pathlib import Path

import pefile
from fontTools.ttLib import TTFont
from PIL import Image

from scripts import virtual_pc
from scripts.project import ROOT
from tests.qemu.machine import BUILD

KEY_COLOR_CLEAR = (254, 254, 254, 0)
GUID = "11111111-2222-3333-4444-555555555555"
HEADER = 'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n'
LANGUAGE_NAME = ("1 LanguageName", "English", "")


def catalog(*entries):
    return HEADER + "".join(f'msgctxt "{context}"\nmsgid "{text}"\nmsgstr "{translation}"\n\n'
                            for context, text, translation in entries)


def strings_by_language(package_list):
    """Decodes the string packages as the UEFI standard describes them."""
    languages = {}
    data = package_list[20:]
    while data[3] != 0xDF:
        length = int.from_bytes(data[:3], "little")
        package, data = data[:length], data[length:]
        texts = languages[package[46:package.index(0, 46)].decode()] = {}
        blocks, string_id = package[struct.unpack_from("<I", package, 8)[0]:], 1
        while blocks != b"\0":
            if blocks[0] == 0x21:
                string_id, blocks = string_id + int.from_bytes(blocks[1:3], "little"), blocks[3:]
            else:
                text = re.match(rb"\x14((?:..)*?)\0\0", blocks, re.DOTALL)
                texts[string_id] = text[1].decode("utf-16-le")
                string_id, blocks = string_id + 1, blocks[text.end():]
    return languages


class PackerTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))

    def pack(self, script, *arguments, files=None):
        """Returns what the packer printed if it failed, else None."""
        for name, text in (files or {}).items():
            (self.folder / name).write_text(text, encoding="utf-8")
        result = subprocess.run([sys.executable, "-B", ROOT / "packaging" / script, *arguments], cwd=self.folder,
                                capture_output=True, text=True, check=False, env=os.environ | {"TZ": "Asia/Tokyo"})
        return result.stderr if result.returncode else None

    def assert_refused(self, message, pattern):
        self.assertRegex(message or "accepted", f"^error: .*{pattern}")


class StringsTest(PackerTest):
    def compile(self, english, german=()):
        return self.pack("compile_strings.py", ".", "--namespace=n", "--header=ids.h", "--package-list=list",
                         files={"en-US.po": catalog(LANGUAGE_NAME, *english), "de-DE.po": catalog(*german)})

    def test_ids_are_fixed_or_assigned_and_english_fills_the_gaps(self):
        self.assertIsNone(self.compile(
            [("Free", r"\033[1mA\n", ""), ("2 Taken", "", ""), ("700 Count", "%d left", "")],
            [("Count", "%d left", "%d übrig"), ("Free", r"\033[1mA\n", "")]))
        languages = strings_by_language((self.folder / "list").read_bytes())
        self.assertEqual(" ".join(languages), "en-US zh-chs zh-cht es-ES de-DE ru-RU ko-KR ja-JP x-Vyx")
        self.assertEqual(languages["de-DE"], {1: "English", 2: "", 3: "\x1b[1mA\n", 700: "%d übrig"})
        self.assertEqual(languages["ja-JP"][700], "%d left")
        self.assertIn("kFree = 3;", (self.folder / "ids.h").read_text())

    def test_mistakes_in_strings_name_their_file(self):
        two = [("2 Two", "%s of %d", "")]
        for english, german, pattern in [
                (two + [("2 Other", "x", "")], [], r"en-US.po:\d+: Other has the id of Two"),
                (two + [("3 Two", "x", "")], [], "en-US.po.*used twice"),
                ([("two", "x", "")], [], "en-US.po.*msgctxt"),
                ([("2 Two", "\U0001F600", "")], [], "en-US.po.*UCS-2"),
                ([("2 Two", 'a"b', "")], [], "en-US.po.*line 9"),
                (two, [("2 Two", "%s of %d", "%d von %s")], "de-DE.po.*conversions"),
                (two, [("2 Two", "older", "älter")], "de-DE.po.*not the English text"),
                (two, [("3 Two", "%s of %d", "")], "de-DE.po.*no string Two")]:
            with self.subTest(pattern):
                self.assert_refused(self.compile(english, german), pattern)


class FontsTest(PackerTest):
    def test_each_character_is_in_the_face_whose_range_holds_it(self):
        self.assertIsNone(self.pack("make_font_package.py", "fonts", "used", files={"used": "語한あ✓"}))
        package = (self.folder / "fonts").read_bytes()
        entries = list(struct.iter_unpack("<IIHH", package[8:8 + 12 * package[6]]))
        for character in "Aßя→語한あ✓":
            offset, size, *_ = next(entry for entry in entries if entry[2] <= ord(character) <= entry[3])
            self.assertIn(ord(character), TTFont(io.BytesIO(package[offset:offset + size])).getBestCmap())
        self.assertLess(len(package), 200_000)

    def test_a_character_without_a_glyph_stops_the_build(self):
        self.assert_refused(self.pack("make_font_package.py", "fonts", "used", files={"used": "ก"}), r"U\+0E01")


class VolumeTest(PackerTest):
    SQUARE = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><path d="M0 0H2V4H0" fill="red"/></svg>'

    def build(self, manifest):
        return self.pack("make_setup_volume.py", "volume", "--resources=.", "--fonts=none",
                         files={"manifest.txt": manifest, "a.svg": self.SQUARE, "broken.svg": "<svg"})

    def test_sources_become_raw_sections_in_order(self):
        self.assertIsNone(self.build(f"Pictures {GUID} a.svg a.svg:16x16:bmp"))
        volume = (self.folder / "volume").read_bytes()
        self.assertEqual(volume[72:88], uuid.UUID(GUID).bytes_le)
        at = 72 + 24
        for expected in [("PNG", (4, 4), (255, 0, 0, 255), KEY_COLOR_CLEAR), ("BMP", (16, 16), (255, 0, 0), (0, 0, 0))]:
            size = int.from_bytes(volume[at:at + 3], "little")
            self.assertEqual(volume[at + 3], 0x19)
            image = Image.open(io.BytesIO(volume[at + 4:at + size]))
            self.assertEqual((image.format, image.size, image.getpixel((0, 0)), image.getpixel((image.width - 1, 0))), expected)
            at += (size + 3) & ~3

    def test_mistakes_in_the_manifest_name_their_file(self):
        for manifest, pattern in [(f"A {GUID} a.svg\nB {GUID} -", "manifest.txt:2: B has the GUID of A"),
                                  (f"A {GUID[1:]} a.svg", "manifest.txt:1: .* not a GUID"),
                                  (f"A {GUID} b.svg", "manifest.txt:1: b.svg does not exist"),
                                  (f"A {GUID} a.svg:big", "manifest.txt:1: a.svg:big"),
                                  (f"A {GUID} broken.svg", "broken.svg: ")]:
            with self.subTest(pattern):
                self.assert_refused(self.build(manifest), pattern)


class MachineFlashTest(PackerTest):
    SETUP_VOLUME = uuid.UUID("7A25C8F1-94BE-40D6-B3C7-0E5D6192AF34")

    def outer_files(self, setup_volume):
        (self.folder / "setup.fv").write_bytes(setup_volume)
        (self.folder / "board.efi").write_bytes(b"board")
        self.assertIsNone(self.pack("make_machine_flash.py", "flash.fd", "--stock", virtual_pc.STOCK_FIRMWARE,
                                    "--manifest", ROOT / "resources/manifest.txt", "--board=board.efi",
                                    "--setup-volume=setup.fv"))
        flash = (self.folder / "flash.fd").read_bytes()
        files, at = {}, struct.unpack_from("<H", flash, 48)[0]
        while flash[at:at + 24].strip(b"\xff"):
            size = int.from_bytes(flash[at + 20:at + 23], "little")
            files[uuid.UUID(bytes_le=flash[at:at + 16])] = flash[at + 24:at + size]
            at = (at + size + 7) & ~7
        return files

    def test_setup_fv_lies_deflated_beside_the_compressed_drivers_where_it_fits(self):
        setup_volume = (BUILD / "setup.fv").read_bytes()
        section = self.outer_files(setup_volume)[self.SETUP_VOLUME]
        self.assertEqual(section[3], 0x19)
        self.assertEqual(struct.unpack_from("<I", section, 4)[0], len(setup_volume))
        self.assertTrue(zlib.decompress(section[8:]) == setup_volume)
        # Deflate's window is too short to find this one's repeat, so it finds no room there, and goes
        # in with the drivers, where the compression sees the repeat.
        self.assertNotIn(self.SETUP_VOLUME, self.outer_files(os.urandom(1 << 20) * 2))


class DriverImageTest(PackerTest):
    def test_it_is_a_relocatable_driver_with_its_strings(self):
        image = pefile.PE(BUILD / "setup.efi")
        self.assertEqual((image.FILE_HEADER.Machine, image.OPTIONAL_HEADER.Magic, image.OPTIONAL_HEADER.Subsystem),
                         (0x8664, 0x20B, pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER"]))
        for section in image.sections:
            self.assertEqual(section.VirtualAddress % 4096, 0)
            self.assertFalse(section.IMAGE_SCN_MEM_WRITE and section.IMAGE_SCN_MEM_EXECUTE)
        self.assertTrue(image.get_section_by_rva(image.OPTIONAL_HEADER.AddressOfEntryPoint).IMAGE_SCN_MEM_EXECUTE)

        listing = subprocess.run(["readelf", "-rW", BUILD / "setup.elf"], capture_output=True, text=True, check=True)
        wanted = {int(address, 16): int(addend, 16) for address, addend in
                  re.findall(r"(?m)^(\w+) +\w+ R_X86_64_RELATIVE +(\w+)", listing.stdout)}
        self.assertTrue(wanted)
        self.assertEqual(wanted, {entry.rva: image.get_qword_at_rva(entry.rva) for block in
                                  image.DIRECTORY_ENTRY_BASERELOC for entry in block.entries if entry.type})

        (kind,) = image.DIRECTORY_ENTRY_RESOURCE.entries
        resource = kind.directory.entries[0].directory.entries[0].data.struct
        self.assertEqual(str(kind.name), "HII")
        self.assertEqual(image.get_data(resource.OffsetToData, resource.Size), (BUILD / "setup.hii").read_bytes())

    def test_packing_again_elsewhere_gives_the_same_bytes(self):
        for step in [
                ("compile_strings.py", ROOT / "resources/strings/driver", "--namespace=n", "--header=h", "--package-list=hii"),
                ("make_font_package.py", "fonts", *BUILD.glob("generated/resources/*_characters.txt")),
                ("elf_to_pe.py", BUILD / "setup.elf", "efi", "--subsystem=driver", "--package-list=hii"),
                ("make_setup_volume.py", "volume", "--resources", ROOT / "resources", "--fonts=fonts", "--driver=efi")]:
            self.assertIsNone(self.pack(*step))
        volume = (self.folder / "volume").read_bytes()
        self.assertTrue(volume == (BUILD / "setup.fv").read_bytes())
        self.assertFalse(f"{ROOT}/".encode() in volume, "the image names the folder that it was built in")

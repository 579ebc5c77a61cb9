"""Seeds for the `forms` and `boot_variables` fuzzers from what the virtual PC really holds: every form
package that its drivers publish, and the boot variables in its NVRAM after a boot.

They are the firmware's own data, so they are made at run time, into a build folder's corpus, and
never kept with the sources.
"""

import hashlib
import re
import struct
import sys
import tempfile
import uuid
from pathlib import Path

from tests.qemu.disks import DEFAULT_LOADER, list_files, read_file
from tests.qemu.machine import Machine, app
from tests.qemu.nvram import GLOBAL_GUID

_LIST_HEADER = struct.Struct("<16sI")
_PACKAGE_HEADER = struct.Struct("<I")
_FORMS, _END = 0x02, 0xDF

_BOOT_MANAGER_GUID = uuid.UUID("B4909CF3-7B93-4751-9BD8-5BA8220B9BB2")
_LEGACY_ORDER_GUID = uuid.UUID("A56074DB-65FE-45F7-BD21-2D2BDD8E9652")
# The variables that the boot_variables fuzzer can set, in the order of its own table: an input
# names one by its place here.
FUZZER_NAMES = [(name, uuid.UUID(GLOBAL_GUID)) for name in (
    "Boot0000", "Boot0001", "BOOT0001", "BootFFFF", "Driver0000", "Key0000", "BootOrder", "DriverOrder")] + [
    ("LegacyDevOrder", _LEGACY_ORDER_GUID), ("DisabledDevs", _BOOT_MANAGER_GUID),
    ("PlatformLang", uuid.UUID(GLOBAL_GUID))] + [
    (f"Boot{number:04X}", uuid.UUID(GLOBAL_GUID)) for number in range(2, 8)]
# A variable's length is one byte of the input.
_LONGEST_CONTENT = 0xFF


def form_packages(package_lists: bytes) -> list:
    """The IFR of each form package in package lists as the HII database exports them, one list after
    the other; what does not fit its list ends the walk."""
    found, at = [], 0
    while at + _LIST_HEADER.size <= len(package_lists):
        _, length = _LIST_HEADER.unpack_from(package_lists, at)
        if length < _LIST_HEADER.size or at + length > len(package_lists):
            break
        inner, end = at + _LIST_HEADER.size, at + length
        while inner + _PACKAGE_HEADER.size <= end:
            (header,) = _PACKAGE_HEADER.unpack_from(package_lists, inner)
            size, kind = header & 0xFFFFFF, header >> 24
            if size < _PACKAGE_HEADER.size or inner + size > end or kind == _END:
                break
            if kind == _FORMS:
                found.append(package_lists[inner + _PACKAGE_HEADER.size:inner + size])
            inner += size
        at = end
    return found


def boot_variables_input(variables, place=0, value=0) -> bytes:
    """An input of the boot_variables fuzzer that sets `variables`, (name, GUID, data) in turn, and
    then edits the boot order at `place` with `value`.

    The fuzzer takes each variable's data from the front of its input, and its numbers from the back,
    last byte first: for each variable "one more" (odd), its place in FUZZER_NAMES and its length;
    then "no more" (even), the place and the two bytes of the value, high one first.
    """
    front, back = b"", []
    for name, guid, data in variables:
        assert len(data) <= _LONGEST_CONTENT, f"{name} is too long for the fuzzer"
        front += data
        back += [1, FUZZER_NAMES.index((name, uuid.UUID(str(guid)))), len(data)]
    back += [0, place, value >> 8, value & 0xFF]
    return front + bytes(reversed(back))


def boot_variables_inputs(variables) -> list:
    """Inputs of the boot_variables fuzzer made of a machine's variables (nvram.Variable): one with
    all those that the fuzzer knows, as they were stored, and one for each of the options alone,
    first in a boot order of its own."""
    known = [(v.name, v.guid, v.data) for v in variables
             if (v.name, v.guid) in FUZZER_NAMES and 0 < len(v.data) <= _LONGEST_CONTENT]
    if not known:
        return []
    options = [(name, data) for name, _, data in known if re.fullmatch(r"Boot[0-9A-F]{4}", name)]
    return [boot_variables_input(known)] + [boot_variables_input(
        [(name, GLOBAL_GUID, data), ("BootOrder", GLOBAL_GUID, struct.pack("<H", int(name[4:], 16)))],
        place=1, value=int(name[4:], 16)) for name, data in options]


def dump_machine():
    """Boots a virtual PC with a network, a disk, a USB stick and a CD once: its package lists
    (bytes) and its NVRAM's variables."""
    with tempfile.TemporaryDirectory(prefix="parlen-") as state:
        pc = Machine(state, network=True)
        # Each holds the exporter, so that each gets a boot option; the first in the order runs it.
        disks = [pc.add_disk({DEFAULT_LOADER: app("hii_export")}),
                 pc.add_disk({DEFAULT_LOADER: app("hii_export")}, usb=True, gpt=False)]
        pc.add_cd({DEFAULT_LOADER: app("hii_export")})
        with pc:
            status = pc.wait_for_serial(r"hii export: (\w+),")[1]
        assert status == "EFI_SUCCESS", f"the machine could not export its forms: {status}"
        written = [disk for disk in disks if "hii.bin" in list_files(disk)]
        return read_file(written[0], "hii.bin"), pc.nvram.variables()


def write_seeds(corpus: Path, package_lists: bytes, variables) -> dict:
    """Each input into corpus/<fuzzer>/, named by its hash as libFuzzer names its own; how many
    there are of each."""
    made = {"forms": form_packages(package_lists), "boot_variables": boot_variables_inputs(variables)}
    for name, inputs in made.items():
        (corpus / name).mkdir(parents=True, exist_ok=True)
        for data in inputs:
            (corpus / name / hashlib.sha1(data).hexdigest()).write_bytes(data)
    return {name: len(set(inputs)) for name, inputs in made.items()}


if __name__ == "__main__":
    counts = write_seeds(Path(sys.argv[1]), *dump_machine())
    print(", ".join(f"{name}: {count} inputs from the virtual PC" for name, count in counts.items()), flush=True)

"""Boot####, Key#### and the orders, as an operating system writes them."""

import struct
import uuid
import zlib

from tests.qemu.disks import PARTITION_START, SECTOR

ACTIVE, HIDDEN = 1, 8
SHIFT_KEY = 1 << 8
SCAN_F4 = 0x0E
WAIT_FOREVER = 0xFFFF
END_NODE = b"\x7f\xff\x04\x00"

# The types and subtypes of device-path nodes.
_PCI, _ACPI, _USB_CLASS, _SATA, _PARTITION, _FILE = (1, 1), (2, 1), (3, 15), (3, 18), (4, 1), (4, 4)
_GPT, _GUID_SIGNATURE = 2, 2
_PCI_ROOT_ID = 0x0A0341D0
_SATA_FUNCTION_AND_DEVICE = bytes([2, 0x1F])
_ONE_KEY = 1 << 30


def _text(text):
    return (text + "\0").encode("utf-16-le")


def _node(kind, payload):
    return struct.pack("<BBH", *kind, 4 + len(payload)) + payload


def partition_path(partition_guid, file=None, start=0, size=0):
    """The short form: the first partition of a GPT disk, wherever that is plugged in."""
    partition = _node(_PARTITION, struct.pack("<IQQ16sBB", 1, start, size, partition_guid.bytes_le, _GPT, _GUID_SIGNATURE))
    return partition + (_node(_FILE, _text("\\" + file.replace("/", "\\"))) if file else b"") + END_NODE


def usb_class_path(device_class):
    return _node(_USB_CLASS, struct.pack("<HHBBB", 0xFFFF, 0xFFFF, device_class, 0xFF, 0xFF)) + END_NODE


def load_option(description, path, options="", attributes=ACTIVE):
    return struct.pack("<IH", attributes, len(path)) + _text(description) + path + (_text(options) if options else b"")


def set_options(pc, options, order=None):
    """`options` maps numbers to load options; without an order, they boot as they are listed."""
    for number, option in options.items():
        pc.nvram.set(f"Boot{number:04X}", option)
    pc.nvram.set("BootOrder", pack_numbers(*(order or options)))


def set_timeout(pc, seconds):
    pc.nvram.set("Timeout", pack_numbers(seconds))


def start_before_the_flow(pc, image):
    """Makes the image a Driver#### option, on the first disk: the board wants a whole path there."""
    guid = uuid.uuid4()
    sectors = pc.add_disk({"driver.efi": image}, partition_guid=guid).stat().st_size // SECTOR
    pci_root, controller = _node(_ACPI, struct.pack("<II", _PCI_ROOT_ID, 0)), _node(_PCI, _SATA_FUNCTION_AND_DEVICE)
    port = _node(_SATA, struct.pack("<HHH", 0, 0xFFFF, 0))
    path = pci_root + controller + port + partition_path(guid, "driver.efi", PARTITION_START,
                                                         sectors - 2 * PARTITION_START)
    pc.nvram.set("Driver0001", load_option("Test driver", path))
    pc.nvram.set("DriverOrder", pack_numbers(1))


def key_option(number, option, scan_code, modifiers=0):
    return struct.pack("<IIHHH", _ONE_KEY | modifiers, zlib.crc32(option), number, scan_code, 0)


def pack_numbers(*numbers):
    return struct.pack(f"<{len(numbers)}H", *numbers)


def unpack_numbers(data):
    return list(struct.unpack(f"<{len(data) // 2}H", data))

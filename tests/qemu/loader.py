"""The test loader (apps/loader.cpp): a disk that holds it, and what it reports."""

import uuid

from tests.qemu.boot_options import partition_path
from tests.qemu.machine import app

PARTITION = uuid.UUID("0B7A1C52-6E3D-4F08-9A41-C25D7E90B316")
LOADER = partition_path(PARTITION, "loader.efi")
OTHER_LOADER = partition_path(PARTITION, "other.efi")


def add_loader_disk(pc):
    pc.add_disk({"loader.efi": app("loader"), "other.efi": app("loader")}, partition_guid=PARTITION)


def wait_for_loader(pc):
    """The number of the boot option by which the next loader is started."""
    return int(pc.wait_for_serial(r"loader: current (\w+),")[1], 16)

"""Disk images for the virtual PC: one FAT file system, in a GPT partition or on the bare disk, or
on a CD as its El Torito boot image, where the firmware finds it without reading ISO 9660."""

import shutil
import struct
import subprocess
import tempfile
import uuid
import zlib
from pathlib import Path, PurePosixPath

# What the firmware starts from a disk when a boot option names no file.
DEFAULT_LOADER = "EFI/BOOT/BOOTX64.EFI"

# The ending of the name under which setup keeps a file's old copy while it replaces the file.
SET_ASIDE = "~$OLD"

SECTOR = 512
PARTITION_START = 2048
SYSTEM_PARTITION_GUID = uuid.UUID("C12A7328-F81F-11D2-BA4B-00A0C93EC93B")

_ENTRY = struct.Struct("<16s16sQQ80x")  # type, partition GUID, first and last sector
_ENTRY_COUNT = 128
_TABLE_SECTORS = _ENTRY.size * _ENTRY_COUNT // SECTOR
_GPT_HEADER = struct.Struct("<8sIII4xQQQQ16sQIII")
_GPT_REVISION = 0x10000
_PROTECTIVE_MBR = struct.Struct("<450xB3xII48x2s")  # type, first sector, sector count, signature


def make_disk(path: Path, files, gpt=True, megabytes=16, partition_guid=None) -> Path:
    """`files` maps a path on the disk to its bytes, or to the Path of a file to copy."""
    sectors = megabytes * 1024 * 1024 // SECTOR
    with open(path, "wb") as image:
        image.truncate(sectors * SECTOR)
        volume_sectors = _write_partition_table(image, sectors, partition_guid or uuid.uuid4()) if gpt else sectors
    volume = _volume(path)
    subprocess.run(["mformat", "-i", volume, "-T", str(volume_sectors), "-h", "64", "-s", "32", "::"], check=True)
    folders = {str(folder) for name in files for folder in PurePosixPath(name).parents} - {"."}
    for folder in sorted(folders):
        subprocess.run(["mmd", "-i", volume, f"::{folder}"], check=True)
    for name, content in files.items():
        data = content.read_bytes() if isinstance(content, Path) else content
        subprocess.run(["mcopy", "-i", volume, "-", f"::{name}"], input=data, check=True)
    return path


def make_cd(path: Path, files, read_only=(), megabytes=4) -> Path:
    """`files` as for make_disk; the names in `read_only` get the read-only attribute."""
    with tempfile.TemporaryDirectory() as folder:
        tree = Path(folder) / "tree"
        tree.mkdir()
        fat = tree / "drivers.img"
        make_disk(fat, files, gpt=False, megabytes=megabytes)
        for name in read_only:
            make_read_only(fat, name)
        subprocess.run(["xorriso", "-as", "mkisofs", "-quiet", "-o", path, "-e", fat.name, "-no-emul-boot", tree],
                       check=True)
    return path


def make_read_only(path: Path, name):
    """Sets the read-only attribute of a file on the disk, which FAT then keeps from being written."""
    subprocess.run(["mattrib", "-i", _volume(path), "+r", f"::{name}"], check=True)


def read_file(path: Path, name) -> bytes:
    return subprocess.run(["mcopy", "-i", _volume(path), f"::{name}", "-"], stdout=subprocess.PIPE, check=True).stdout


def list_files(path: Path, folder="") -> list:
    """The names in a folder of the disk, by default its root."""
    listing = subprocess.run(["mdir", "-b", "-i", _volume(path), f"::/{folder}"], stdout=subprocess.PIPE,
                             text=True).stdout
    return [line.removeprefix(f"::/{folder}/" if folder else "::/") for line in listing.splitlines()]


def copy_all(path: Path, folder: Path) -> bool:
    """Every file and folder of the disk into `folder`, which must exist; False when mtools cannot
    read it, as while the virtual PC writes to it."""
    return subprocess.run(["mcopy", "-s", "-n", "-i", _volume(path), "::*", str(folder)],
                          capture_output=True, check=False).returncode == 0


def check(path: Path) -> str:
    """What fsck.fat finds wrong with the disk's file system, without mending it; empty when it is
    clean."""
    with open(path, "rb") as image, tempfile.NamedTemporaryFile(suffix=".img") as volume:
        image.seek(int(_volume(path).rpartition("@@")[2]))
        shutil.copyfileobj(image, volume)
        volume.flush()
        result = subprocess.run(["fsck.fat", "-n", volume.name], capture_output=True, text=True, check=False)
    return "" if result.returncode == 0 else result.stdout + result.stderr


def attributes(path: Path, name) -> str:
    """The letters of a file's attributes, such as "A" or "R A"."""
    listing = subprocess.run(["mattrib", "-i", _volume(path), f"::{name}"], stdout=subprocess.PIPE,
                             text=True, check=True).stdout
    return listing.split("::")[0].strip()


def _volume(path):
    """How mtools names the file system of the image."""
    with open(path, "rb") as image:
        image.seek(SECTOR)
        return f"{path}@@{PARTITION_START * SECTOR if image.read(8) == b'EFI PART' else 0}"


def _write_partition_table(image, sectors, partition_guid):
    """Returns the partition's size in sectors."""
    last, size = sectors - 1, sectors - 2 * PARTITION_START
    table = _ENTRY.pack(SYSTEM_PARTITION_GUID.bytes_le, partition_guid.bytes_le, PARTITION_START,
                        PARTITION_START + size - 1).ljust(_TABLE_SECTORS * SECTOR, b"\0")
    disk_guid = uuid.uuid5(partition_guid, "disk")

    def header(own, other, table_at, checksum=0):
        return _GPT_HEADER.pack(b"EFI PART", _GPT_REVISION, _GPT_HEADER.size, checksum, own, other,
                                2 + _TABLE_SECTORS, last - _TABLE_SECTORS - 1, disk_guid.bytes_le,
                                table_at, _ENTRY_COUNT, _ENTRY.size, zlib.crc32(table))

    image.write(_PROTECTIVE_MBR.pack(0xEE, 1, last, b"\x55\xaa"))
    for own, other, table_at in ((1, last, 2), (last, 1, last - _TABLE_SECTORS)):
        image.seek(own * SECTOR)
        image.write(header(own, other, table_at, zlib.crc32(header(own, other, table_at))))
        image.seek(table_at * SECTOR)
        image.write(table)
    return size

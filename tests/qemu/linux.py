"""Debian's kernel and a tiny initramfs, fetched from the machine's package sources when first needed."""

import re
import shutil
import subprocess
import tempfile
from pathlib import Path

from scripts import project

CACHE = project.ROOT / "build/linux"
KERNEL_PACKAGE = "linux-image-cloud-amd64"


def _output(*command, **settings):
    return subprocess.run(command, stdout=subprocess.PIPE, check=True, **settings).stdout


def _unpack(package, folder):
    """Unpacks the newest revision that can be had; installing it would make it this machine's own."""
    _output("apt-get", "-qq", "download", package, cwd=folder)
    (archive,) = folder.glob("*.deb")
    _output("dpkg-deb", "--extract", archive, folder)
    archive.unlink()


def _fetch():
    versions = _output("apt-cache", "show", KERNEL_PACKAGE, text=True)
    with tempfile.TemporaryDirectory(dir=CACHE.parent) as scratch:
        folder = Path(scratch)
        _unpack("busybox-static", folder)
        # A source may list a revision that it no longer has.
        for kernel in re.findall(r"^Depends: (linux-image-\S+)", versions, re.MULTILINE):
            try:
                _unpack(kernel, folder)
                break
            except subprocess.CalledProcessError:
                continue
        else:
            raise AssertionError(f"no package source has {KERNEL_PACKAGE}")
        wanted = folder / "wanted"
        wanted.mkdir()
        for name, pattern in (("vmlinuz", "vmlinuz-*"), ("efivarfs.ko", "efivarfs.ko"), ("busybox", "bin/busybox")):
            shutil.copy(next(folder.rglob(pattern)), wanted / name)
        wanted.rename(CACHE)


def _file(name) -> Path:
    if not CACHE.exists():
        _fetch()
    return CACHE / name


def kernel() -> Path:
    return _file("vmlinuz")


def _cpio_entry(name, data=b"", mode=0o100755):
    def padded(part):
        return part + bytes(-len(part) % 4)

    fields = (0, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0)
    return padded(f"070701{''.join(f'{field:08x}' for field in fields)}{name}\0".encode()) + padded(data)


def initramfs(script) -> bytes:
    """Runs the shell script with /sys and the firmware's variables mounted, then switches the machine off."""
    init = f"""#!/busybox sh
        /busybox mkdir /bin /sys; /busybox --install -s /bin
        mount -t sysfs none /sys
        insmod /efivarfs.ko; mount -t efivarfs none /sys/firmware/efi/efivars
        {script}
        poweroff -f
    """
    files = {"init": init.encode(), **{name: _file(name).read_bytes() for name in ("busybox", "efivarfs.ko")}}
    return b"".join(_cpio_entry(*item) for item in files.items()) + _cpio_entry("TRAILER!!!", mode=0)

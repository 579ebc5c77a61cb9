"""Debian's kernel and a tiny initramfs, fetched from the machine's package sources when first needed."""

import re
import shutil
import subprocess
import tempfile
from pathlib import Path

from scripts import project

CACHE = project.ROOT / "build/linux"
KERNEL_PACKAGE = "linux-image-amd64"


def _output(*command, **settings):
    return subprocess.run(command, stdout=subprocess.PIPE, check=True, **settings).stdout


def _extract(package, folder, *patterns):
    """Takes files out of a package; installing a kernel would make it this machine's own."""
    with tempfile.TemporaryDirectory() as scratch:
        _output("apt-get", "-qq", "download", package, cwd=scratch)
        (archive,) = Path(scratch).glob("*.deb")
        with subprocess.Popen(["dpkg-deb", "--fsys-tarfile", archive], stdout=subprocess.PIPE) as content:
            _output("tar", "--extract", "--transform=s|.*/||", "--wildcards", *patterns,
                    stdin=content.stdout, cwd=folder)


def _fetch():
    partial = CACHE.with_suffix(".partial")
    shutil.rmtree(partial, ignore_errors=True)
    partial.mkdir(parents=True)
    _extract("busybox-static", partial, "*/bin/busybox")
    versions = _output("apt-cache", "show", KERNEL_PACKAGE, text=True)
    for package in re.findall(r"^Depends: (linux-image-\S+)", versions, re.MULTILINE):
        try:
            _extract(package, partial, "*/vmlinuz-*", "*/efivarfs.ko")
        except subprocess.CalledProcessError:
            continue  # A source may list a revision that it no longer has.
        next(partial.glob("vmlinuz-*")).rename(partial / "vmlinuz")
        partial.rename(CACHE)
        return
    raise AssertionError(f"no package source has {KERNEL_PACKAGE}")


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
    """Runs the shell script with /sys and the firmware's variables mounted, then idles."""
    init = f"""#!/busybox sh
        /busybox mkdir /bin /sys; /busybox --install -s /bin
        mount -t sysfs none /sys
        insmod /efivarfs.ko; mount -t efivarfs none /sys/firmware/efi/efivars
        {script}
        exec sleep 1d
    """
    files = {"init": init.encode(), **{name: _file(name).read_bytes() for name in ("busybox", "efivarfs.ko")}}
    return b"".join(_cpio_entry(*item) for item in files.items()) + _cpio_entry("TRAILER!!!", mode=0)

"""The virtual PC as QEMU's command line. ./run and the end-to-end tests start the same machine."""

import os
import shutil
from pathlib import Path

STOCK_FIRMWARE = Path("/usr/share/OVMF/OVMF_CODE_4M.fd")
BLANK_VARIABLES = Path("/usr/share/OVMF/OVMF_VARS_4M.fd")
DEFAULT_RESOLUTION = (1024, 768)
SATA_PORTS = 6
USB_STICKS = 7  # the tablet takes the eighth port


def variable_store(state: Path) -> Path:
    """The machine's NVRAM in its state folder; a blank one if there is none yet."""
    store = state / "vars.fd"
    if not store.exists():
        state.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(BLANK_VARIABLES, store)
    return store


def _quoted(path):
    return str(Path(path).resolve()).replace(",", ",,")


def qemu_command(flash, state, resolution=DEFAULT_RESOLUTION, disks=(), usb=(), network=True):
    """Everything but the display. The serial console is written to serial.log in `state`."""
    command = ["qemu-system-x86_64", "-name", "Parlen", "-nodefaults", "-machine", "q35", "-m", "512"]
    if os.access("/dev/kvm", os.R_OK | os.W_OK):
        command += ["-accel", "kvm"]
    command += [
        "-accel", "tcg",
        "-drive", f"if=pflash,format=raw,readonly=on,file={_quoted(flash)}",
        "-drive", f"if=pflash,format=raw,file={_quoted(variable_store(state))}",
        "-device", f"VGA,vgamem_mb=64,edid=on,xres={resolution[0]},yres={resolution[1]}",
        "-device", f"qemu-xhci,p2={USB_STICKS + 1},p3={USB_STICKS + 1}",
        "-device", "usb-tablet",
        "-chardev", f"file,id=console,path={_quoted(state / 'serial.log')}",
        "-serial", "chardev:console",
    ]
    for port, image in enumerate(disks):
        command += ["-drive", f"if=none,id=disk{port},format=raw,file={_quoted(image)}",
                    "-device", f"ide-hd,bus=ide.{port},drive=disk{port}"]
    for index, image in enumerate(usb):
        command += ["-drive", f"if=none,id=usb{index},format=raw,file={_quoted(image)}",
                    "-device", f"usb-storage,id=stick{index},drive=usb{index},removable=on"]
    if network:
        # "restrict" keeps the guest from the host and from every outside network.
        command += ["-netdev", "user,id=net,restrict=on", "-device", "virtio-net-pci,netdev=net,romfile="]
    return command

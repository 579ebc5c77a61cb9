"""The virtual PC as QEMU's command line. ./run and the end-to-end tests start the same machine."""

import os
import shlex
import shutil
import subprocess
import tempfile
from pathlib import Path

STOCK_FIRMWARE = Path("/usr/share/OVMF/OVMF_CODE_4M.fd")
BLANK_VARIABLES = Path("/usr/share/OVMF/OVMF_VARS_4M.fd")
DEFAULT_RESOLUTION = (1024, 768)
SATA_PORTS = 6
USB_STICKS = 14  # the xHCI has 15 ports of each kind, and the tablet takes one
# The board's servers in the virtual PC's network: the update information, the four download
# servers and the driver server. The board is built with the same addresses.
HTTP_SERVERS = {"update": "10.0.2.100", "download0": "10.0.2.101", "download1": "10.0.2.102",
                "download2": "10.0.2.103", "download3": "10.0.2.104", "drivers": "10.0.2.110"}
HTTP_SERVER = Path(__file__).resolve().parent.parent / "tests/qemu/http_server.py"
# The board's mail relay, and our SMTP server that stands in for it.
MAIL_RELAY = "10.0.2.120"
SMTP_SINK = Path(__file__).resolve().parent.parent / "tests/qemu/smtp_sink.py"


def variable_store(state: Path) -> Path:
    """The machine's NVRAM in its state folder; a blank one if there is none yet."""
    store = state / "vars.fd"
    if not store.exists():
        state.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(BLANK_VARIABLES, store)
    return store


FLASH_CHIP_SIZE = 16 << 20


def flash_chips(state: Path, image: Path) -> Path:
    """The board's two flash chips in one file of the state folder: chip A, then chip B. The first
    time, chip A holds the built firmware image and chip B is blank."""
    chips = state / "flash_chips.bin"
    if not chips.exists():
        state.mkdir(parents=True, exist_ok=True)
        first = image.read_bytes() if image.exists() else b""
        chips.write_bytes(first.ljust(FLASH_CHIP_SIZE, b"\xff")[:FLASH_CHIP_SIZE] + b"\xff" * FLASH_CHIP_SIZE)
    return chips


def _kvm_runs_firmware() -> bool:
    """Whether KVM can run firmware from flash. Some nested hosts offer /dev/kvm but cannot execute
    from a flash device: the guest stops at its first instructions. One short try tells, and its
    answer is kept until the host restarts."""
    if not os.access("/dev/kvm", os.R_OK | os.W_OK):
        return False
    boot = Path("/proc/sys/kernel/random/boot_id").read_text().strip()
    answer = Path(tempfile.gettempdir()) / f"parlen-kvm-{os.getuid()}"
    try:
        known, verdict = answer.read_text().split()
        if known == boot:
            return verdict == "yes"
    except (OSError, ValueError):
        pass
    with tempfile.TemporaryDirectory() as folder:
        store = Path(folder) / "vars.fd"
        shutil.copyfile(BLANK_VARIABLES, store)
        try:
            result = subprocess.run(
                ["qemu-system-x86_64", "-nodefaults", "-machine", "q35", "-m", "128", "-accel", "kvm",
                 "-display", "none", "-drive", f"if=pflash,format=raw,readonly=on,file={_quoted(STOCK_FIRMWARE)}",
                 "-drive", f"if=pflash,format=raw,file={_quoted(store)}"],
                capture_output=True, text=True, timeout=3, check=False)
            works = False  # it should still be running
            errors = result.stderr
        except subprocess.TimeoutExpired as running:
            errors = (running.stderr or b"").decode(errors="replace")
            works = "internal error" not in errors
    partial = answer.with_suffix(f".{os.getpid()}")
    partial.write_text(f"{boot} {'yes' if works else 'no'}\n")
    partial.replace(answer)
    return works


def _quoted(path):
    return str(Path(path).resolve()).replace(",", ",,")


def qemu_command(flash, state, resolution=DEFAULT_RESOLUTION, disks=(), usb=(), network=True, served=None,
                 mailbox=None, chips=None, cds=()):
    """Everything but the display. The serial console is written to serial.log in `state`.
    CDs take the SATA ports after the disks.

    With a folder `served`, the board's HTTP servers answer from it (tests/qemu/http_server.py).
    With a folder `mailbox`, the board's mail relay stores the mails there (tests/qemu/smtp_sink.py)."""
    command = ["qemu-system-x86_64", "-name", "Parlen", "-nodefaults", "-machine", "q35", "-m", "512"]
    if _kvm_runs_firmware():
        command += ["-accel", "kvm"]
    command += [
        "-accel", "tcg",
        "-drive", f"if=pflash,format=raw,readonly=on,file={_quoted(flash)}",
        "-drive", f"if=pflash,format=raw,file={_quoted(variable_store(state))}",
        "-device", f"VGA,vgamem_mb=64,edid=on,xres={resolution[0]},yres={resolution[1]}",
        "-device", "qemu-xhci,id=xhci,addr=14.0,p2=15,p3=15",
        "-device", "usb-tablet",
        "-chardev", f"file,id=console,path={_quoted(state / 'serial.log')}",
        "-serial", "chardev:console",
    ]
    if chips:
        # The board finds its flash chips as the memory of a shared-memory device.
        command += ["-object", f"memory-backend-file,id=chips,share=on,size={2 * FLASH_CHIP_SIZE},"
                               f"mem-path={_quoted(chips)}",
                    "-device", "ivshmem-plain,memdev=chips"]
    # The list's places are the SATA ports; None leaves a port empty. The disk on port 2 (SATA3_2)
    # hangs behind the power switch SATA_PWR_1 of the board's Super-I/O GPIO.
    for port, image in enumerate(disks):
        if image is None:
            continue
        command += ["-drive", f"if=none,id=disk{port},format=raw,file={_quoted(image)}",
                    "-device", f"ide-hd,bus=ide.{port},drive=disk{port}"]
    for index, image in enumerate(cds, start=len(disks)):
        command += ["-drive", f"if=none,id=cd{index},format=raw,readonly=on,media=cdrom,file={_quoted(image)}",
                    "-device", f"ide-cd,bus=ide.{index},drive=cd{index}"]
    for index, image in enumerate(usb):
        command += ["-drive", f"if=none,id=usb{index},format=raw,file={_quoted(image)}",
                    "-device", f"usb-storage,id=stick{index},drive=usb{index},removable=on"]
    if network:
        # "restrict" keeps the guest from the host and from every outside network.
        netdev = "user,id=net,restrict=on"
        if served:
            netdev += "".join(_http_forward(name, address, served) for name, address in HTTP_SERVERS.items())
        if mailbox:
            netdev += _forward(MAIL_RELAY, 25, (SMTP_SINK, Path(mailbox).resolve()))
        command += ["-netdev", netdev, "-device", "virtio-net-pci,netdev=net,romfile="]
    return command


def _http_forward(name, address, folder):
    return _forward(address, 80, (HTTP_SERVER, Path(folder).resolve(), name))


def _forward(address, port, server):
    """Each connection to the address and port starts a server of its own on this machine."""
    command = " ".join(shlex.quote(str(part)) for part in ("/usr/bin/python3", "-B", *server))
    return f",guestfwd=tcp:{address}:{port}-cmd:{command.replace(',', ',,')}"

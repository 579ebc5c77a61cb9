"""What the commands at the root share: installing Debian packages, and building presets."""

import argparse
import os
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
JOBS = int(os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or len(os.sched_getaffinity(0)))

BUILD_PACKAGES = [
    "g++", "cmake", "ninja-build", "dpkg-dev", "python3", "python3-fonttools", "python3-pil",
    "python3-polib", "python3-cryptography", "librsvg2-bin", "fonts-dejavu-core", "fonts-liberation2", "fonts-wqy-microhei",
]
MACHINE_PACKAGES = ["ovmf", "qemu-system-x86"]
# What the end-to-end tests make the virtual PC's disks and CDs with.
DISK_PACKAGES = ["dosfstools", "mtools", "xorriso"]
HOST_PACKAGES = [
    "libgtest-dev", "libgif-dev", "libjpeg-dev", "libpixman-1-dev", "libpng-dev", "libstb-dev", "zlib1g-dev",
]


class OptionParser(argparse.ArgumentParser):
    """Answers a wrong option with one line."""

    def __init__(self, description, **settings):
        super().__init__(description=description, allow_abbrev=False, **settings)

    def error(self, message):
        self.exit(2, f"{self.prog}: {message} (see --help)\n")


def run(*command, **settings):
    """Runs a command at the root; if it fails, so do we."""
    status = subprocess.run([str(word) for word in command], cwd=ROOT, check=False, **settings).returncode
    if status != 0:
        sys.exit(f"{Path(sys.argv[0]).name}: {Path(command[0]).name} failed with status {status}")


def install_packages(packages):
    """Installs those that are missing."""
    listing = subprocess.run(["dpkg-query", "--show", "--showformat=${Package} ${db:Status-Status}\n", *packages],
                             capture_output=True, text=True, check=False).stdout.splitlines()
    missing = [package for package in packages if f"{package} installed" not in listing]
    if not missing:
        return
    print(f"Installing Debian packages: {' '.join(missing)}", file=sys.stderr, flush=True)
    apt = ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "-qq", "-oDPkg::Lock::Timeout=600"]
    if os.geteuid() != 0:
        apt.insert(0, "sudo")
    # A source that cannot be reached fails the update, but the packages may come from another.
    subprocess.run([*apt, "update"], stdout=sys.stderr, check=False)
    run(*apt, "install", "--yes", "--no-install-recommends", *missing, stdout=sys.stderr)


def build(preset, *targets) -> Path:
    """Builds a preset, and returns its folder. Progress goes to standard error."""
    folder = ROOT / "build" / preset
    if not (folder / "build.ninja").exists():
        run("cmake", "--preset", preset, "--log-level=WARNING", stdout=sys.stderr)
    run("ninja", "-C", folder, f"-j{JOBS}", *targets, stdout=sys.stderr)
    return folder

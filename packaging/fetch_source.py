"""Unpacks a Debian source package, with Debian's patches, into a cache, and prints its folder.

It uses an apt state of its own, derived from the machine's sources, and so needs no privileges.
"""

import argparse
import fcntl
import os
import re
import subprocess
import tempfile
from pathlib import Path

from common import BuildError, run_packer


def cache_folder():
    return Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "parlen"


def derive_source_lists(target: Path):
    """Copies the machine's package sources with every "deb" turned into "deb-src"."""
    apt = Path("/etc/apt")
    for path in [*apt.glob("sources.list"), *apt.glob("sources.list.d/*")]:
        if path.suffix == ".sources":
            text = re.sub(r"(?m)^Types:.*$", "Types: deb-src", path.read_text())
        elif path.suffix == ".list":
            text = "".join(f"deb-src {rest}\n" for rest in re.findall(r"(?m)^deb\s(.*)", path.read_text()))
        else:
            continue
        (target / path.name).write_text(text)


def fetch(package, destination: Path):
    with tempfile.TemporaryDirectory(dir=destination.parent) as scratch:
        work = Path(scratch)
        for folder in ("sources", "lists/partial", "cache/archives/partial"):
            (work / folder).mkdir(parents=True)
        derive_source_lists(work / "sources")
        state = ["-oDir::Etc::SourceList=/dev/null", f"-oDir::Etc::SourceParts={work}/sources",
                 f"-oDir::State::Lists={work}/lists", f"-oDir::Cache={work}/cache",
                 "-oAcquire::Retries=3"]

        def run(*command):
            return subprocess.run(command, cwd=work, capture_output=True, text=True, check=False)

        # A source without source packages fails the update; the others are still of use.
        last = run("apt-get", *state, "update")
        # Newest first. A mirror may list a revision that it no longer holds.
        listing = run("apt-cache", *state, "madison", package).stdout
        for version in re.findall(r"(?m)^[^|]*\|\s*(\S+)\s*\|.* Sources$", listing):
            last = run("apt-get", *state, "source", "--download-only", f"{package}={version}")
            if last.returncode != 0:
                continue
            last = run("dpkg-source", "-x", f"{package}_{version.split(':')[-1]}.dsc", "unpacked")
            if last.returncode == 0:
                (work / "unpacked").rename(destination)
                return
        raise BuildError(package, f"cannot fetch Debian's source package\n{last.stderr}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("package")
    package = parser.parse_args().package
    destination = cache_folder() / package
    destination.parent.mkdir(parents=True, exist_ok=True)
    with open(destination.parent / ".lock", "w", encoding="ascii") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not destination.exists():
            fetch(package, destination)
    print(destination)


if __name__ == "__main__":
    run_packer(main)

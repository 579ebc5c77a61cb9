"""The sizes of the driver and of its volume, each over the room that a board is asked to give it."""

from scripts import project

MIB = 1 << 20


def main():
    # The driver carries the board's tools too: a board gives it 1.5 MiB.
    for name, file, room in ("driver_size", "setup.efi", 3 * MIB // 2), ("volume_size", "setup.fv", 4 * MIB):
        size = (project.ROOT / "build/firmware" / file).stat().st_size
        print(f"{name} {size / room:.3f} 1 {file}, {size // 1024} KiB, over {room / MIB:g} MiB"
              + (" (over its limit)" if size > room else ""))


if __name__ == "__main__":
    main()

"""The time from power-on to a loader's first words, over that of the unmodified stock firmware."""

import time

from scripts import virtual_pc
from tests.qemu.boot_options import set_timeout
from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import Machine, app

ROUNDS = 3
LIMIT = 1.0


def prepared(machine):
    machine.add_disk({DEFAULT_LOADER: app("loader")})
    set_timeout(machine, 0)
    seconds_to_loader(machine)  # A first boot fills the variable store.
    return machine


def seconds_to_loader(machine):
    start = time.monotonic()
    with machine:
        machine.wait_for_serial("loader: ")
        return time.monotonic() - start


def main():
    machines = prepared(Machine(network=True)), prepared(Machine(network=True, flash=virtual_pc.STOCK_FIRMWARE))
    rounds = [[seconds_to_loader(machine) for machine in machines] for _ in range(ROUNDS)]
    ours, stock = map(min, zip(*rounds))
    print(f"boot {ours / stock:.3f} {LIMIT} against the stock firmware, {ours:.1f} s to {stock:.1f} s"
          + (" (over its limit)" if ours / stock > LIMIT else ""))


if __name__ == "__main__":
    main()

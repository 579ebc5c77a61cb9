"""The time from power-on to a loader's first words, over that of the unmodified stock firmware."""

import time

from scripts import virtual_pc
from tests.qemu.boot_options import set_timeout
from tests.qemu.disks import DEFAULT_LOADER
from tests.qemu.machine import Machine, app

# A boot takes some four seconds, and the machine's other work moves a single one by half a
# second: the best of several rounds compares the two firmwares on their quietest moments.
ROUNDS = 8
LIMIT = 1.0
LOOK_INTERVAL = 0.01


def prepared(machine):
    machine.add_disk({DEFAULT_LOADER: app("loader")})
    set_timeout(machine, 0)
    seconds_to_loader(machine)  # A first boot fills the variable store.
    return machine


def seconds_to_loader(machine):
    start = time.monotonic()
    with machine:
        # The harness's usual ten looks a second would round each boot to a tenth.
        machine.wait_for_serial("loader: ", interval=LOOK_INTERVAL)
        return time.monotonic() - start


def main():
    machines = prepared(Machine(network=True)), prepared(Machine(network=True, flash=virtual_pc.STOCK_FIRMWARE))
    # Each round boots both, and they take turns at going first.
    times = [[], []]
    for round_number in range(ROUNDS):
        for index in (0, 1) if round_number % 2 == 0 else (1, 0):
            times[index].append(seconds_to_loader(machines[index]))
    ours, stock = map(min, times)
    print(f"boot {ours / stock:.3f} {LIMIT} against the stock firmware, {ours:.1f} s to {stock:.1f} s"
          + (" (over its limit)" if ours / stock > LIMIT else ""))


if __name__ == "__main__":
    main()

"""Runs random setup actions over the three screen sizes on several processes: python3 -m scripts.random_use N.

The actions are shared evenly between 800 x 600, 1024 x 768 and 1920 x 1080, and cut into jobs of
a few thousand. Each job is one run of system_tests from its own first seed, so every seed of a
size is visited once and a finding is repeated by its seed and size alone. Most jobs run in the
optimised build; a share runs under AddressSanitizer and UBSan. Logs go to build/random_use.
Interrupted, it stops its jobs and still counts what they did.
"""

import os
import re
import signal
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass

from scripts import project

SIZES = (800, 1024, 1920)
ACTIONS_OF_VISIT = 250  # as the test makes each visit, each from one seed
VISITS_OF_JOB = 20
BUILDS = ("optimised", "sanitize")
# The sanitized jobs' seeds lie this far above the others'.
SANITIZED_SEEDS = 10_000_000


@dataclass
class Job:
    build: str
    size: int
    seed: int
    actions: int

    @property
    def log(self):
        return project.ROOT / "build/random_use" / f"{self.size}-{self.build}-{self.seed}.log"


def plan(actions, sanitized_share, first_seed):
    """Every job of the run, in an order that mixes the sizes and the builds."""
    jobs = []
    for index, size in enumerate(SIZES):
        share = actions // len(SIZES) + (index < actions % len(SIZES))
        sanitized = round(share * sanitized_share)
        for build, count in (("optimised", share - sanitized), ("sanitize", sanitized)):
            seed, group = first_seed + (build == "sanitize") * SANITIZED_SEEDS, []
            while count > 0:
                group.append(Job(build, size, seed, min(count, ACTIONS_OF_VISIT * VISITS_OF_JOB)))
                seed += visits(group[-1])
                count -= group[-1].actions
            jobs += [(place / len(group), job) for place, job in enumerate(group)]
    return [job for _, job in sorted(jobs, key=lambda pair: (pair[0], pair[1].build, pair[1].size))]


def visits(job):
    return -(-job.actions // ACTIONS_OF_VISIT)


def actions_done(log_text):
    """From the test's own lines: its final tally, or else its last seed line."""
    tally = re.findall(r"^actions: (\d+)$", log_text, re.MULTILINE)
    if tally:
        return int(tally[-1])
    started = re.findall(r"^seed \d+ after (\d+) actions$", log_text, re.MULTILINE)
    return int(started[-1]) if started else 0


def failing_seed(log_text):
    seeds = re.findall(r"^seed (\d+) after", log_text, re.MULTILINE)
    return seeds[-1] if seeds else "?"


class Run:
    def __init__(self):
        self.stopping = threading.Event()
        self.children = set()
        self.lock = threading.Lock()

    def job(self, job):
        """True when the job passed; None when it was not run to its end."""
        if self.stopping.is_set():
            return None
        environment = {"PARLEN_SEED": str(job.seed), "PARLEN_ACTIONS": str(job.actions)}
        command = [project.ROOT / "build" / job.build / "system_tests", f"--gtest_filter=*RandomUse*/{job.size}"]
        with job.log.open("w") as output:
            child = subprocess.Popen(command, stdout=output, stderr=subprocess.STDOUT,
                                     env={**os.environ, **environment})
            with self.lock:
                self.children.add(child)
            status = child.wait()
            with self.lock:
                self.children.discard(child)
        if self.stopping.is_set() and status != 0:
            return None
        if status != 0:
            text = job.log.read_text(errors="replace")
            print(f"FINDING at {job.size} ({job.build}): PARLEN_SEED={failing_seed(text)}, see {job.log}", flush=True)
        return status == 0

    def stop(self, *_):
        self.stopping.set()
        with self.lock:
            for child in self.children:
                child.terminate()


def main():
    parser = project.OptionParser(__doc__)
    parser.add_argument("actions", type=int, help="in all, over the three sizes")
    parser.add_argument("--processes", type=int, default=project.JOBS, help="at once (default: all processors)")
    parser.add_argument("--sanitized", type=float, default=0.1, metavar="SHARE",
                        help="of the actions under the sanitizers (default: 0.1)")
    parser.add_argument("--first-seed", type=int, default=SANITIZED_SEEDS, metavar="SEED",
                        help=f"of each size; a later run from another visits other seeds (default: {SANITIZED_SEEDS})")
    options = parser.parse_args()
    if options.actions < 1 or options.processes < 1 or options.first_seed < 0 or not 0 <= options.sanitized <= 1:
        parser.error("the actions, processes and first seed must be positive, and the share between 0 and 1")
    jobs = plan(options.actions, options.sanitized, options.first_seed)
    project.install_packages(project.BUILD_PACKAGES + project.HOST_PACKAGES)
    for build in sorted({job.build for job in jobs}):
        project.build(build, "system_tests")
    (project.ROOT / "build/random_use").mkdir(exist_ok=True)
    for build in BUILDS:
        for size in SIZES:
            mine = [job for job in jobs if job.build == build and job.size == size]
            if mine:
                print(f"{size} {build}: seeds {mine[0].seed} to {mine[-1].seed + visits(mine[-1]) - 1}", flush=True)

    run = Run()
    signal.signal(signal.SIGINT, run.stop)
    signal.signal(signal.SIGTERM, run.stop)
    with ThreadPoolExecutor(options.processes) as pool:
        results = list(pool.map(run.job, jobs))

    counts = {}
    for job in jobs:
        if job.log.exists():
            key = (job.size, job.build)
            counts[key] = counts.get(key, 0) + actions_done(job.log.read_text(errors="replace"))
    for (size, build), count in sorted(counts.items()):
        print(f"{size} {build}: {count} actions")
    print(f"in all: {sum(counts.values())} actions, {results.count(False)} findings"
          + (", stopped before the end" if run.stopping.is_set() else ""))
    if False in results:
        sys.exit(1)


if __name__ == "__main__":
    main()

"""The rules that every C++ source keeps: its format, and which folders it may include."""

import re
import subprocess
import unittest

from scripts.project import ROOT

LAYERS = ["uefi", "platform", "graphics", "boot", "browser", "ui", "post", "board", "tools", "driver"]


def sources(*folders):
    return sorted(path for folder in folders for pattern in ("*.h", "*.cpp") for path in (ROOT / folder).rglob(pattern))


class StyleTest(unittest.TestCase):
    def test_sources_are_formatted(self):
        files = sources("src", "virtual_board", "host", "tests", "benchmarks", "cmake")
        result = subprocess.run(["clang-format-19", "--dry-run", "--Werror", *files],
                                capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 0, result.stderr[:4000])

    def test_a_layer_includes_only_lower_layers(self):
        upward = []
        for level, layer in enumerate(LAYERS):
            allowed = {"resources", *LAYERS[:level + 1]}
            upward += [f"{path.relative_to(ROOT)} includes {folder}/" for path in sources(f"src/{layer}")
                       for folder in re.findall(r'#include "([^/"]+)/', path.read_text()) if folder not in allowed]
        self.assertEqual(upward, [])

"""The commands at the root refuse a mistake with one line, before they install or build anything."""

import subprocess
import unittest

from scripts.project import ROOT


class CommandsTest(unittest.TestCase):
    def test_mistakes(self):
        for words, named in [("run --fast", "--fast"), ("run --disk missing.img", "missing.img"),
                             ("run --resolution 1024", "1024"), ("run --state run", "not a folder"),
                             ("test --fast", "--fast"), ("bench nothing", "nothing")]:
            with self.subTest(words):
                result = subprocess.run(f"./{words}".split(), cwd=ROOT, capture_output=True, text=True, check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertIn(named, result.stderr)

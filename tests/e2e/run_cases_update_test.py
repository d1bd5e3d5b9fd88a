#!/usr/bin/env python3
"""Tests of run_cases.py --update, the one writer of an existing case's
expected output: it writes only the cases named, only the entries that
change, refuses what it cannot record, and what it writes passes.

    python3 tests/e2e/run_cases_update_test.py --binary PATH [--define NAME=VALUE ...]

Works on copies of a few committed case folders in a fresh temporary folder.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
COMMITTED = os.path.normpath(os.path.join(HERE, "..", "cases"))
RUNNER = os.path.join(HERE, "run_cases.py")
COPIED = ["driver/empty_file", "driver/t1_keeps_both_files", "driver/missing_file",
          "switches/h0", "switches/h1", "switches/h10", "line_limit/60000_lines",
          "console/version_long"]
OPTIONS = argparse.Namespace(binary=None, define=[])


def tree(root):
    found = {}
    for dirpath, _, filenames in os.walk(root):
        for fn in filenames:
            path = os.path.join(dirpath, fn)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


class Update(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="discveil-update-")
        self.cases = os.path.join(self.work, "cases")
        for cid in COPIED:
            shutil.copytree(os.path.join(COMMITTED, cid), os.path.join(self.cases, cid))

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def runner(self, *args):
        command = [sys.executable, RUNNER, "--binary", OPTIONS.binary, "--cases", self.cases]
        for define in OPTIONS.define:
            command += ["--define", define]
        done = subprocess.run(command + list(args), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=300)
        return done.returncode, done.stdout.decode("utf-8", "replace")

    def path(self, cid, name):
        return os.path.join(self.cases, cid, name)

    def spoil(self, cid, name, data=b"spoilt\n"):
        os.makedirs(os.path.dirname(self.path(cid, name)), exist_ok=True)
        with open(self.path(cid, name), "wb") as f:
            f.write(data)

    def committed(self, cid):
        return tree(os.path.join(COMMITTED, cid))

    def test_without_names_nothing_is_written(self):
        self.spoil("switches/h0", "expected/JWC_TEMP.TXT")
        before = tree(self.cases)
        status, out = self.runner("--update")
        self.assertEqual(status, 2, out)
        self.assertIn("--update writes only the cases you name", out)
        self.assertEqual(tree(self.cases), before)

    def test_a_substring_is_no_name(self):
        self.spoil("switches/h0", "expected/JWC_TEMP.TXT")
        before = tree(self.cases)
        status, out = self.runner("--update", "h0")
        self.assertEqual(status, 2, out)
        self.assertIn("no case is called h0", out)
        self.assertEqual(tree(self.cases), before)

    def test_only_the_named_case_is_written_and_it_passes(self):
        self.spoil("switches/h0", "expected/JWC_TEMP.TXT")
        self.spoil("switches/h1", "expected/JWC_TEMP.TXT")
        status, out = self.runner("--update", "switches/h0")
        self.assertEqual(status, 0, out)
        self.assertIn("UPDATED switches/h0: rewrote expected/JWC_TEMP.TXT", out)
        self.assertEqual(tree(os.path.join(self.cases, "switches/h0")),
                         self.committed("switches/h0"))
        with open(self.path("switches/h1", "expected/JWC_TEMP.TXT"), "rb") as f:
            self.assertEqual(f.read(), b"spoilt\n")
        status, out = self.runner("switches/h0")
        self.assertEqual(status, 0, out)

    def test_a_glob_names_several_cases(self):
        for cid in ("switches/h0", "switches/h1", "switches/h10"):
            self.spoil(cid, "status", b"9\n")
        status, out = self.runner("--update", "switches/h1*")
        self.assertEqual(status, 0, out)
        self.assertIn("UPDATED switches/h1: rewrote status", out)
        self.assertIn("UPDATED switches/h10: rewrote status", out)
        self.assertNotIn("switches/h0", out)
        with open(self.path("switches/h0", "status"), "rb") as f:
            self.assertEqual(f.read(), b"9\n")

    def test_entries_the_run_does_not_make_are_removed_and_others_kept(self):
        self.spoil("driver/empty_file", "stdout")
        self.spoil("driver/empty_file", "expected/left_over")
        self.spoil("driver/t1_keeps_both_files", "expected/JWC_TEMP.$$$")
        status, out = self.runner("--update", "driver/empty_file", "driver/t1_keeps_both_files")
        self.assertEqual(status, 0, out)
        self.assertIn("UPDATED driver/empty_file: removed expected/left_over, removed stdout",
                      out)
        self.assertIn("UPDATED driver/t1_keeps_both_files: rewrote expected/JWC_TEMP.$$$", out)
        for cid in ("driver/empty_file", "driver/t1_keeps_both_files"):
            self.assertEqual(tree(os.path.join(self.cases, cid)), self.committed(cid))

    def test_an_unchanged_case_is_left_as_it_is(self):
        before = os.stat(self.path("driver/missing_file", "status")).st_mtime_ns
        status, out = self.runner("--update", "driver/missing_file")
        self.assertEqual(status, 0, out)
        self.assertIn("unchanged driver/missing_file", out)
        self.assertEqual(os.stat(self.path("driver/missing_file", "status")).st_mtime_ns, before)
        self.assertEqual(tree(os.path.join(self.cases, "driver/missing_file")),
                         self.committed("driver/missing_file"))

    def test_generated_expectations_are_refused(self):
        before = tree(self.cases)
        status, out = self.runner("--update", "line_limit/60000_lines")
        self.assertEqual(status, 1, out)
        self.assertIn("not updated: generated and special expectations", out)
        self.assertEqual(tree(self.cases), before)

    def test_a_placeholder_needs_its_value(self):
        if not any(d.startswith("VERSION=") for d in OPTIONS.define):
            self.skipTest("needs --define VERSION=...")
        command = [sys.executable, RUNNER, "--binary", OPTIONS.binary, "--cases", self.cases,
                   "--update", "console/version_long"]
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn(b"stands for @VERSION@", done.stdout)
        status, out = self.runner("--update", "console/version_long")
        self.assertEqual(status, 0, out)
        self.assertEqual(tree(os.path.join(self.cases, "console/version_long")),
                         self.committed("console/version_long"))

    def test_an_emulated_run_is_not_recorded(self):
        status, out = self.runner("--update", "switches/h0", "--crlf-streams")
        self.assertEqual(status, 2, out)
        self.assertIn("records the native run", out)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--define", action="append", default=[])
    OPTIONS, rest = parser.parse_known_args(namespace=OPTIONS)
    OPTIONS.binary = os.path.abspath(OPTIONS.binary)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)

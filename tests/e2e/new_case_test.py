#!/usr/bin/env python3
"""Tests of new_case.py: it starts a folder once, with the bytes it is
given, and never touches an existing folder.

    python3 tests/e2e/new_case_test.py [--cases DIR]
"""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import new_case  # noqa: E402
import run_cases  # noqa: E402
import second_implementation_check  # noqa: E402

COMMITTED = new_case.ROOT


class NewCase(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="discveil-new-case-")
        self.cases = os.path.join(self.work, "cases")
        self.input = os.path.join(self.work, "JWC_TEMP.TXT")
        with open(self.input, "wb") as f:
            f.write(b"hq\r\nci 0 0 5\r\nci 20 0 5\r\n")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def run_tool(self, *args):
        return new_case.main(["--cases", self.cases] + list(args))

    def folder(self, cid):
        return run_cases.snapshot(os.path.join(self.cases, *cid.split("/")))

    def test_writes_the_input_args_and_why_it_is_given(self):
        self.run_tool("g/c", "--input", self.input + "=jwc_temp.txt", "--arg=-t1",
                      "--why", "Two circles apart.")
        self.assertEqual(self.folder("g/c"), {
            "input/": None,
            "input/jwc_temp.txt": b"hq\r\nci 0 0 5\r\nci 20 0 5\r\n",
            "args": b"-t1\n",
            "why": b"Two circles apart.\n",
        })

    def test_refuses_an_existing_folder_and_leaves_it_as_it_is(self):
        self.run_tool("g/c", "--input", self.input, "--why", "first")
        before = self.folder("g/c")
        with self.assertRaises(SystemExit):
            self.run_tool("g/c", "--input", self.input, "--why", "second")
        self.assertEqual(self.folder("g/c"), before)

    def test_refuses_a_name_that_is_not_group_and_case(self):
        for bad in ("c", "g/", "g/c/d"):
            with self.assertRaises(SystemExit):
                self.run_tool(bad, "--why", "x")
        self.assertFalse(os.path.exists(self.cases))

    def test_takes_the_expectations_of_the_second_implementation_when_asked(self):
        self.run_tool("g/c", "--input", self.input, "--why", "Two circles apart.",
                      "--from-second-implementation")
        found = self.folder("g/c")
        self.assertEqual(found["status"], b"0\n")
        # Replace mode: 'hq' becomes 'hd', both circles stay whole (apart).
        self.assertEqual(found["expected/JWC_TEMP.TXT"],
                         b"hd\r\nlc20 \r\nlt20 \r\n"
                         b"ci 0.000000000000 0.000000000000 5.000000000000\r\n"
                         b"ci 20.000000000000 0.000000000000 5.000000000000\r\n"
                         b"lg14\r\nly14\r\nlt20\r\nlc20\r\n")
        self.assertIn(b"second_implementation.py", found["why"])
        self.assertEqual(second_implementation_check.main(["--cases", self.cases, "g/c"]), 0)


class CommittedFolders(unittest.TestCase):
    def test_the_committed_folders_are_left_alone(self):
        some = sorted(os.listdir(os.path.join(COMMITTED, "overlap")))[0]
        with self.assertRaises(SystemExit):
            new_case.main(["--cases", COMMITTED, "overlap/" + some, "--why", "x"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cases", default=COMMITTED)
    options, rest = parser.parse_known_args()
    COMMITTED = options.cases
    unittest.main(argv=[sys.argv[0]] + rest)

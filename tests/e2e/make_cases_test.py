#!/usr/bin/env python3
"""Tests of make_cases.py, the importer of the case tables: it writes only the
folders that do not exist, never changes or deletes a folder unless told to
for that named case, and its tables agree with the committed folders.

    python3 tests/e2e/make_cases_test.py [--cases DIR]

Every import goes into a fresh temporary folder; the committed case folders
are only read.
"""

import argparse
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_cases  # noqa: E402

COMMITTED = make_cases.ROOT
TABLE_IDS = sorted(c["group"] + "/" + c["name"] for c in make_cases.CASES)


def importer(*args):
    """Runs make_cases.main with the arguments; returns (status, what it printed)."""
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        try:
            status = make_cases.main(list(args))
        except SystemExit as e:  # argparse refusing the arguments
            status = e.code
    return status, printed.getvalue()


def tree(root):
    """Relative path -> bytes of every file under root."""
    found = {}
    for dirpath, _, filenames in os.walk(root):
        for fn in filenames:
            path = os.path.join(dirpath, fn)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


class Importer(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="discveil-make-cases-")
        self.cases = os.path.join(self.work, "cases")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def folder(self, cid):
        return os.path.join(self.cases, *cid.split("/"))

    def test_tables_give_the_committed_folders_byte_for_byte(self):
        status, out = importer("--cases", self.cases)
        self.assertEqual(status, 0, out)
        self.assertIn("0 folders as their tables say, %d written, 0 differing" % len(TABLE_IDS),
                      out)
        for cid in TABLE_IDS:
            with self.subTest(case=cid):
                self.assertTrue(os.path.isdir(os.path.join(COMMITTED, cid)),
                                "%s is in a table but not committed" % cid)
                self.assertEqual(tree(self.folder(cid)), tree(os.path.join(COMMITTED, cid)))

    def test_a_second_import_changes_nothing(self):
        self.assertEqual(importer("--cases", self.cases)[0], 0)
        before = tree(self.cases)
        status, out = importer("--cases", self.cases)
        self.assertEqual(status, 0, out)
        self.assertIn("%d folders as their tables say, 0 written" % len(TABLE_IDS), out)
        self.assertEqual(tree(self.cases), before)

    def test_an_edited_folder_is_reported_and_kept(self):
        self.assertEqual(importer("--cases", self.cases)[0], 0)
        edited = os.path.join(self.folder("switches/h2"), "expected", "JWC_TEMP.TXT")
        with open(edited, "wb") as f:
            f.write(b"edited by hand\r\n")
        extra = os.path.join(self.folder("switches/h2"), "notes")
        with open(extra, "wb") as f:
            f.write(b"a file of my own\n")
        os.remove(os.path.join(self.folder("switches/h6"), "why"))
        status, out = importer("--cases", self.cases)
        self.assertEqual(status, 1, out)
        self.assertIn("DIFFERS  switches/h2", out)
        self.assertIn("differs  expected/JWC_TEMP.TXT", out)
        self.assertIn("extra    notes", out)
        self.assertIn("DIFFERS  switches/h6", out)
        self.assertIn("missing  why", out)
        self.assertIn("2 differing", out)
        with open(edited, "rb") as f:
            self.assertEqual(f.read(), b"edited by hand\r\n")
        self.assertTrue(os.path.exists(extra))
        self.assertFalse(os.path.exists(os.path.join(self.folder("switches/h6"), "why")))

    def test_overwrite_needs_names_and_touches_only_those(self):
        self.assertEqual(importer("--cases", self.cases)[0], 0)
        for cid in ("switches/h2", "switches/h6"):
            with open(os.path.join(self.folder(cid), "status"), "wb") as f:
                f.write(b"7\n")
        with open(os.path.join(self.folder("switches/h2"), "notes"), "wb") as f:
            f.write(b"a file of my own\n")
        status, out = importer("--cases", self.cases, "--overwrite")
        self.assertEqual(status, 2, out)
        status, out = importer("--cases", self.cases, "--overwrite", "switches/h2")
        self.assertEqual(status, 0, out)
        self.assertIn("OVERWRITTEN switches/h2", out)
        self.assertEqual(tree(self.folder("switches/h2")),
                         tree(os.path.join(COMMITTED, "switches", "h2")))
        with open(os.path.join(self.folder("switches/h6"), "status"), "rb") as f:
            self.assertEqual(f.read(), b"7\n")
        status, out = importer("--cases", self.cases, "--check")
        self.assertEqual(status, 1, out)
        self.assertIn("DIFFERS  switches/h6", out)
        self.assertNotIn("switches/h2", out)

    def test_missing_folders_are_written_and_nothing_else_is_deleted(self):
        self.assertEqual(importer("--cases", self.cases)[0], 0)
        shutil.rmtree(self.folder("driver/empty_file"))
        shutil.rmtree(os.path.join(self.cases, "crossing"))
        own = os.path.join(self.cases, "console", "my_case")
        os.makedirs(os.path.join(own, "input"))
        with open(os.path.join(own, "status"), "wb") as f:
            f.write(b"0\n")
        stray = os.path.join(self.cases, "driver", "written_by_hand")
        os.makedirs(stray)
        with open(os.path.join(stray, "why"), "wb") as f:
            f.write(b"mine\n")
        status, out = importer("--cases", self.cases, "--check")
        self.assertEqual(status, 1, out)
        self.assertIn("missing  driver/empty_file (no folder yet)", out)
        self.assertFalse(os.path.exists(self.folder("driver/empty_file")))
        status, out = importer("--cases", self.cases)
        self.assertEqual(status, 0, out)
        self.assertIn("written  driver/empty_file (new folder)", out)
        self.assertIn("not in the tables, kept as they are: console/ (1), driver/ (1)", out)
        for cid in ["driver/empty_file"] + [c for c in TABLE_IDS if c.startswith("crossing/")]:
            self.assertEqual(tree(self.folder(cid)), tree(os.path.join(COMMITTED, cid)), cid)
        self.assertEqual(tree(own), {"status": b"0\n"})
        self.assertTrue(os.path.isdir(os.path.join(own, "input")))
        self.assertEqual(tree(stray), {"why": b"mine\n"})

    def test_names_limit_the_import(self):
        status, out = importer("--cases", self.cases, "switches/h1*", "driver/empty_file")
        self.assertEqual(status, 0, out)
        self.assertEqual(sorted(os.listdir(os.path.join(self.cases, "switches"))),
                         ["h1", "h10"])
        self.assertEqual(os.listdir(os.path.join(self.cases, "driver")), ["empty_file"])
        status, out = importer("--cases", self.cases, "switches/no_such_case")
        self.assertEqual(status, 2, out)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cases", default=COMMITTED, help="the committed case folders")
    options, rest = parser.parse_known_args()
    COMMITTED = options.cases
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)

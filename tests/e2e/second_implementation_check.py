#!/usr/bin/env python3
"""Runs the second implementation over the golden case folders.

second_implementation.py restates discveil's rules in Python, step by step
and in the same order of double-precision operations. It is not an
independent judge: it was written from the same rules and has changed with
the engine. Its agreement with every case folder it can run still catches a
change that moves the program away from the rules as written, or a folder
edited out of line with them. The judges of the geometry are the 60-digit
arc check (check_sound_cuts.py) and tests/geometry.

The folders are the one truth; nothing here writes to them. A folder is out
of the second implementation's reach when its group works on the console or
on files the rules do not describe (OUT_OF_REACH_GROUPS), or when its setup
makes directories, special files, modes or a file-size limit.

    second_implementation_check.py [--cases DIR] [GROUP/CASE ...]
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_cases  # noqa: E402
import second_implementation  # noqa: E402

OUT_OF_REACH_GROUPS = {
    "console": "help and version texts: the program's own words, not rules",
    "read_only": "an exchange file without write permission",
    "odd_files": "FIFOs, sockets and links in the place of a file",
}


def out_of_reach(case):
    """Why the second implementation cannot run a case; None when it can."""
    group = case.id.split("/")[0]
    if group in OUT_OF_REACH_GROUPS:
        return OUT_OF_REACH_GROUPS[group]
    if case.mkdirs or case.specials or case.chmods or case.expect_specials or case.expect_dirs:
        return "directories or special files"
    if case.rlimit_fsize is not None:
        return "a file-size limit"
    return None


def inputs_of(case):
    files = {}
    root = os.path.join(case.path, "input")
    if os.path.isdir(root):
        for name, data in run_cases.snapshot(root).items():
            files[name] = data
    for name, count, text in case.generate:
        files[name] = files.get(name, b"") + text * count
    return files


def disagreements(case):
    status, out, err, files = second_implementation.model_run(inputs_of(case), case.args())
    found = []
    if status != case.status():
        found.append("status %d, the folder says %d" % (status, case.status()))
    for stream, got in (("stdout", out), ("stderr", err)):
        if got != case.read(stream):
            found.append("%s differs: %r" % (stream, got[:200]))
    want = {k: v for k, v in case.expected_tree().items() if not k.endswith("/")}
    for name in sorted(set(want) | set(files)):
        if name not in files:
            found.append("%s is not left" % name)
        elif name not in want:
            found.append("%s is left too" % name)
        elif files[name] != want[name]:
            found.append("%s differs" % name)
    return found


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cases", default=os.path.join(HERE, "..", "cases"))
    parser.add_argument("names", nargs="*", metavar="GROUP/CASE")
    options = parser.parse_args(argv)
    ran = skipped = 0
    failures = []
    for case in run_cases.find_cases(options.cases, options.names):
        reason = out_of_reach(case)
        if reason:
            skipped += 1
            continue
        ran += 1
        found = disagreements(case)
        if found:
            failures.append(case.id)
            print("DISAGREES %s:" % case.id)
            for line in found:
                print("    " + line)
    print("%d cases agree with the second implementation, %d disagree, %d out of its reach"
          % (ran - len(failures), len(failures), skipped))
    if ran < 100 and not options.names:
        print("fewer than 100 cases run: the check looks in the wrong place")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

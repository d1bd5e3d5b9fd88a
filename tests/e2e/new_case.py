#!/usr/bin/env python3
"""Creates a new golden case folder, once.

The case folders under tests/cases/ are the one truth of the end-to-end
tests; no table elsewhere holds their bytes. This tool only starts a folder
that does not exist yet and never touches an existing one:

    new_case.py GROUP/CASE --input FILE [--input FILE ...] [--arg=ARG ...] --why TEXT
    new_case.py GROUP/CASE ... --from-second-implementation

It writes input/ (each FILE under its own name, or NAME for FILE=NAME),
args and why. The expectations (status, stdout, stderr, expected/) are then
written by hand, worked out from the rules. For a case that goes through the
numeric crossing search, --from-second-implementation writes them as
second_implementation.py computes them, and says so in the why text; check
its figures by hand (crossing angles in closed form, counts, table sizes)
and add those checks to the why text. Either way, run run_cases.py on the
new case before committing it.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import second_implementation  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", "cases"))
DERIVED = ("\nExpected bytes computed with tests/e2e/second_implementation.py (a second "
           "implementation of the rules), not taken from the program.\n")


def case_files(inputs, args, why, derive):
    """Relative path -> bytes of a new folder."""
    files = {"input/" + name: data for name, data in inputs.items()}
    if args:
        files["args"] = "".join(a + "\n" for a in args).encode("utf-8")
    text = why.rstrip("\n") + "\n"
    if derive:
        status, out, err, left = second_implementation.model_run(inputs, args)
        files["status"] = b"%d\n" % status
        if out:
            files["stdout"] = out
        if err:
            files["stderr"] = err
        for name, data in left.items():
            files["expected/" + name] = data
        text += DERIVED
    files["why"] = text.encode("utf-8")
    return files


def create(root, case_id, files):
    """Writes the folder; refuses, writing nothing, when it exists."""
    parts = case_id.split("/")
    if len(parts) != 2 or not all(parts):
        raise SystemExit("new_case: a case is named GROUP/CASE, not %r" % case_id)
    folder = os.path.join(root, *parts)
    if os.path.exists(folder):
        raise SystemExit("new_case: %s exists; the folder is the truth, edit it there "
                         "(run_cases.py --update for a changed expectation)" % case_id)
    for name, data in sorted(files.items()):
        path = os.path.join(folder, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return folder


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("case", metavar="GROUP/CASE")
    parser.add_argument("--input", action="append", default=[], metavar="FILE[=NAME]")
    parser.add_argument("--arg", action="append", default=[])
    parser.add_argument("--why", required=True)
    parser.add_argument("--from-second-implementation", action="store_true")
    parser.add_argument("--cases", default=ROOT)
    options = parser.parse_args(argv)
    inputs = {}
    for given in options.input:
        path, _, name = given.partition("=")
        with open(path, "rb") as f:
            inputs[name or os.path.basename(path)] = f.read()
    files = case_files(inputs, options.arg, options.why, options.from_second_implementation)
    folder = create(options.cases, options.case, files)
    print("created %s: %s" % (options.case, ", ".join(sorted(files))))
    if not options.from_second_implementation:
        print("now write status, stdout, stderr and expected/ in %s from the rules" % folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Golden-case runner for the discveil binary.

Each case is a folder tests/cases/<group>/<case>/ holding:

  input/      files copied into a fresh temporary directory (names as given,
              sub-folders included); optional
  args        command-line arguments, one per line; optional
  setup       directives, one per line ('#' starts a comment); optional:
                rlimit_fsize=N        RLIMIT_FSIZE of the run, SIGXFSZ ignored
                mkdir=NAME            make a directory before the run
                mkfifo=NAME           make a FIFO before the run
                mksocket=NAME         leave a Unix socket's name before the run
                symlink=NAME:TARGET   make a symbolic link before the run
                chmod=NAME:MODE       give an input file the octal permission
                                      bits MODE (444: read-only, on Windows too)
                generate=NAME:COUNT:TEXT
                                      append TEXT, COUNT times, to input file NAME
                expect_generate=NAME:COUNT:TEXT
                                      append TEXT, COUNT times, to the expected
                                      file NAME (after expected/NAME, if any)
                expect_dir=NAME       a directory NAME must be left behind
                expect_special=NAME:KIND[:TARGET]
                                      a FIFO (fifo), a socket (socket) or a
                                      symbolic link to TARGET (symlink) must
                                      be left behind
                timeout=SECONDS       time limit of the run (default 60)
                posix_only            skipped when --emulator is given
              TEXT takes the escapes \\r \\n \\t \\0 \\\\ and \\xHH.
  status      expected exit status (0 when absent), e.g. 0, 1, 255
  stdout      expected standard output bytes (empty when absent)
  stderr      expected standard error bytes (empty when absent); in both,
              @NAME@ stands for the value that --define NAME=VALUE gives
  expected/   every file that must be left in the directory, byte for byte;
              no other file or directory may be left
  why         what the case checks and how its expectation was derived

The folders are the golden truth. With --update NAME... the named cases (names or
globs of <group>/<case>, never all of them by default) take their run's status,
streams and left files as their expectation; nothing else writes an existing
case's expected output.

The run gets a clean environment (LC_ALL=C and PATH, plus what --keep-env
names; with --emulator also the usual Wine variables).
"""

import argparse
import fnmatch
import os
import re
import resource
import shlex
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CASES = os.path.normpath(os.path.join(HERE, "..", "cases"))
WINE_VARIABLES = ("HOME", "WINEPREFIX", "WINEDEBUG", "WINESERVER", "WINELOADER", "WINEARCH",
                  "DISPLAY", "XDG_RUNTIME_DIR", "USER")


def unescape(text):
    """Decodes the escapes of a generate directive into bytes."""
    out = bytearray()
    k = 0
    raw = text.encode("latin-1")
    while k < len(raw):
        c = raw[k]
        if c != 0x5C or k + 1 == len(raw):
            out.append(c)
            k += 1
            continue
        n = chr(raw[k + 1])
        if n == "x":
            out.append(int(raw[k + 2:k + 4].decode(), 16))
            k += 4
            continue
        out += {"r": b"\r", "n": b"\n", "t": b"\t", "0": b"\0", "\\": b"\\"}[n]
        k += 2
    return bytes(out)


class Case:
    def __init__(self, path, group, name):
        self.path = path
        self.id = group + "/" + name
        self.rlimit_fsize = None
        self.mkdirs = []
        self.chmods = []
        self.specials = []         # (name, kind, target) made before the run
        self.expect_specials = []  # (name, kind, target) that must be left
        self.generate = []
        self.expect_generate = []
        self.expect_dirs = []
        self.timeout = 60.0
        self.posix_only = False
        self.changes = []          # what --update wrote or removed
        setup = os.path.join(path, "setup")
        if os.path.exists(setup):
            with open(setup, encoding="latin-1") as f:
                for line in f:
                    self._directive(line.rstrip("\n"))

    def _directive(self, line):
        line = line.strip() if not line.startswith(("generate=", "expect_generate=")) else line
        if not line or line.startswith("#"):
            return
        key, _, value = line.partition("=")
        if key == "rlimit_fsize":
            self.rlimit_fsize = int(value)
        elif key == "mkdir":
            self.mkdirs.append(value)
        elif key in ("mkfifo", "mksocket"):
            self.specials.append((value, key[2:], None))
        elif key == "symlink":
            name, target = value.split(":", 1)
            self.specials.append((name, "symlink", target))
        elif key == "expect_special":
            name, kind, target = (value.split(":", 2) + [None])[:3]
            if kind not in ("fifo", "socket", "symlink") or (kind == "symlink") != bool(target):
                raise ValueError("%s: bad expect_special %r" % (self.id, value))
            self.expect_specials.append((name, kind, target))
        elif key == "chmod":
            name, mode = value.rsplit(":", 1)
            self.chmods.append((name, int(mode, 8)))
        elif key in ("generate", "expect_generate"):
            name, count, text = value.split(":", 2)
            getattr(self, key).append((name, int(count), unescape(text)))
        elif key == "expect_dir":
            self.expect_dirs.append(value)
        elif key == "timeout":
            self.timeout = float(value)
        elif key == "posix_only":
            self.posix_only = True
        else:
            raise ValueError("%s: unknown setup directive %r" % (self.id, line))

    def read(self, name, default=b""):
        p = os.path.join(self.path, name)
        if not os.path.exists(p):
            return default
        with open(p, "rb") as f:
            return f.read()

    def args(self):
        p = os.path.join(self.path, "args")
        if not os.path.exists(p):
            return []
        with open(p, "rb") as f:
            data = f.read()
        lines = data.split(b"\n")
        if lines and lines[-1] == b"":
            lines.pop()
        return [os.fsdecode(a) for a in lines]

    def status(self):
        return int(self.read("status", b"0").strip() or b"0")

    def expected_tree(self):
        """Relative path -> bytes for files, None for directories."""
        tree = {}
        root = os.path.join(self.path, "expected")
        if os.path.isdir(root):
            tree.update(snapshot(root))
        for name, count, text in self.expect_generate:
            tree[name] = (tree.get(name) or b"") + text * count
        for name in self.expect_dirs:
            tree[name.rstrip("/") + "/"] = None
        for name, kind, target in self.expect_specials:
            tree[name] = (kind, target)
        for key in list(tree):
            parts = key.rstrip("/").split("/")[:-1]
            for k in range(1, len(parts) + 1):
                tree["/".join(parts[:k]) + "/"] = None
        return tree


def special(path):
    """(kind, link target) of an entry that is neither a regular file nor a
    directory, None for those two; never opens it."""
    mode = os.lstat(path).st_mode
    if stat.S_ISLNK(mode):
        return ("symlink", os.readlink(path))
    if stat.S_ISFIFO(mode):
        return ("fifo", None)
    if stat.S_ISSOCK(mode):
        return ("socket", None)
    if stat.S_ISREG(mode) or stat.S_ISDIR(mode):
        return None
    return ("other", None)


def snapshot(root):
    """Relative path -> bytes for files, None for directories, (kind, target)
    for FIFOs, sockets and symbolic links (which are not followed)."""
    tree = {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        prefix = "" if rel == "." else rel.replace(os.sep, "/") + "/"
        for d in list(dirnames):
            kind = special(os.path.join(dirpath, d))
            if kind:
                tree[prefix + d] = kind
                dirnames.remove(d)
            else:
                tree[prefix + d + "/"] = None
        for fn in filenames:
            path = os.path.join(dirpath, fn)
            kind = special(path)
            if kind:
                tree[prefix + fn] = kind
                continue
            with open(path, "rb") as f:
                tree[prefix + fn] = f.read()
    return tree


def prepare(case, work):
    src = os.path.join(case.path, "input")
    if os.path.isdir(src):
        for entry in sorted(os.listdir(src)):
            s = os.path.join(src, entry)
            if os.path.isdir(s):
                shutil.copytree(s, os.path.join(work, entry))
            else:
                shutil.copyfile(s, os.path.join(work, entry))
    for name in case.mkdirs:
        os.makedirs(os.path.join(work, name), exist_ok=True)
    for name, count, text in case.generate:
        with open(os.path.join(work, name), "ab") as f:
            f.write(text * count)
    for name, kind, target in case.specials:
        path = os.path.join(work, name)
        if kind == "fifo":
            os.mkfifo(path)
        elif kind == "socket":
            bound = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            bound.bind(path)
            bound.close()  # the name stays, with nothing listening behind it
        else:
            os.symlink(target, path)
    for name, mode in case.chmods:
        os.chmod(os.path.join(work, name), mode)


def environment(options):
    env = {"LC_ALL": "C", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    keep = list(options.keep_env)
    if options.emulator:
        keep += WINE_VARIABLES
    for name in keep:
        if name in os.environ:
            env[name] = os.environ[name]
    return env


def run_binary(case, work, options):
    command = shlex.split(options.emulator) if options.emulator else []
    command += [options.binary] + case.args()

    def limits():
        if case.rlimit_fsize is not None:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (case.rlimit_fsize, case.rlimit_fsize))

    try:
        done = subprocess.run(command, cwd=work, env=environment(options),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=case.timeout, preexec_fn=limits)
    except subprocess.TimeoutExpired:
        return None
    status = done.returncode
    if status < 0:
        status = 128 - status  # killed by a signal: report like a shell
    return status, done.stdout, done.stderr


def describe_difference(expected, actual):
    if isinstance(expected, tuple) or isinstance(actual, tuple):
        return "expected %r, got %r" % (expected if isinstance(expected, tuple) else "a file",
                                        actual if isinstance(actual, tuple) else "a file")
    if expected is None or actual is None:
        return "expected %s, got %s" % ("a directory" if expected is None else "a file",
                                         "a directory" if actual is None else "a file")
    k = 0
    while k < min(len(expected), len(actual)) and expected[k] == actual[k]:
        k += 1
    line = expected.count(b"\n", 0, k) + 1
    return ("%d bytes expected, %d got; first difference at byte %d (line %d)\n"
            "      expected: %r\n      actual:   %r"
            % (len(expected), len(actual), k, line, expected[max(0, k - 40):k + 40],
               actual[max(0, k - 40):k + 40]))


def crlf_to_lf(data):
    return data.replace(b"\r\n", b"\n")


def substitute(data, defines):
    """Puts the values of --define in place of their @NAME@ in expected bytes."""
    for name, value in defines.items():
        data = data.replace(b"@" + name + b"@", value)
    return data


def unsubstitute(data, defines):
    for name, value in defines.items():
        data = data.replace(value, b"@" + name + b"@")
    return data


def check(case, options):
    """Returns a list of failure descriptions (empty: passed)."""
    work = tempfile.mkdtemp(prefix="discveil-case-")
    try:
        prepare(case, work)
        outcome = run_binary(case, work, options)
        if outcome is None:
            return ["timed out after %g s" % case.timeout]
        status, out, err = outcome
        left = snapshot(work)
        if options.update:
            return update(case, status, unsubstitute(out, options.defines),
                          unsubstitute(err, options.defines), left, options.defines)
        failures = []
        if status != case.status():
            failures.append("exit status: expected %d, got %d" % (case.status(), status))
        for name, actual in (("stdout", out), ("stderr", err)):
            expected = substitute(case.read(name), options.defines)
            if options.crlf_streams:
                actual = crlf_to_lf(actual)
            if expected != actual:
                failures.append("%s: %s" % (name, describe_difference(expected, actual)))
        expected_tree = case.expected_tree()
        for key in sorted(set(expected_tree) | set(left)):
            if key not in left:
                failures.append("missing from the directory: %s" % key)
            elif key not in expected_tree:
                failures.append("unexpected entry left: %s" % key)
            elif expected_tree[key] != left[key]:
                failures.append("%s: %s" % (key, describe_difference(expected_tree[key],
                                                                     left[key])))
        return failures
    finally:
        shutil.rmtree(work, ignore_errors=True)


def update(case, status, out, err, left, defines):
    """Writes the run's status, streams and left files as the case's expectation, touching
    only the entries that change, and lists them in case.changes; returns what could not be
    recorded (empty: done)."""
    if case.expect_generate or case.expect_specials:
        return ["not updated: generated and special expectations (expect_generate, "
                "expect_special) are written by hand"]
    for name in ("stdout", "stderr"):
        for placeholder in re.findall(rb"@([A-Za-z_][A-Za-z0-9_]*)@", case.read(name)):
            if placeholder not in defines:
                return ["not updated: its %s stands for @%s@; give --define %s=VALUE so that "
                        "the value is written back as @%s@"
                        % ((name,) + (placeholder.decode(),) * 3)]
    wanted = {"status": b"%d\n" % status}
    for name, data in (("stdout", out), ("stderr", err)):
        if data:
            wanted[name] = data
    unrecorded = []
    for key, data in sorted(left.items()):
        if isinstance(data, tuple):
            unrecorded.append("not updated: a %s is left at %s (expect_special in setup "
                              "records it)" % (data[0], key))
        elif data is not None:
            wanted["expected/" + key] = data
        elif key.rstrip("/") not in case.expect_dirs and \
                not any(k.startswith(key) and d is not None for k, d in left.items()):
            # git keeps no empty directory: only an expect_dir line can record it
            unrecorded.append("not updated: an empty directory is left at %s (expect_dir in "
                              "setup records it)" % key.rstrip("/"))
    if unrecorded:
        return unrecorded

    current = {}
    for name in ("status", "stdout", "stderr"):
        p = os.path.join(case.path, name)
        if os.path.exists(p):
            with open(p, "rb") as f:
                current[name] = f.read()
    root = os.path.join(case.path, "expected")
    if os.path.isdir(root):
        for key, data in snapshot(root).items():
            if data is not None:
                current["expected/" + key] = data
    case.changes = []
    for name in sorted(set(wanted) | set(current)):
        p = os.path.join(case.path, name)
        if name not in wanted:
            os.remove(p)
            case.changes.append("removed " + name)
        elif current.get(name) != wanted[name]:
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "wb") as f:
                f.write(wanted[name])
            case.changes.append(("rewrote " if name in current else "wrote ") + name)
    if os.path.isdir(root):
        for dirpath, _, _ in os.walk(root, topdown=False):
            if not os.listdir(dirpath):
                os.rmdir(dirpath)
    return []


def find_cases(root, patterns, exact=False):
    """The cases whose '<group>/<case>' matches one of the patterns (a glob, or with exact
    False also a substring), all of them when there is none."""
    cases = []
    for group in sorted(os.listdir(root)):
        gpath = os.path.join(root, group)
        if not os.path.isdir(gpath):
            continue
        for name in sorted(os.listdir(gpath)):
            cpath = os.path.join(gpath, name)
            if not os.path.isdir(cpath):
                continue
            cid = group + "/" + name
            if patterns and not any(fnmatch.fnmatchcase(cid, p) or (not exact and p in cid)
                                    for p in patterns):
                continue
            cases.append(Case(cpath, group, name))
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("filters", nargs="*",
                        help="glob or substring of <group>/<case>, e.g. 'driver/*'")
    parser.add_argument("--binary", required=True, help="the discveil executable")
    parser.add_argument("--cases", default=DEFAULT_CASES, help="folder of case groups")
    parser.add_argument("--emulator", default="",
                        help="command put before the binary, e.g. a Wine wrapper")
    parser.add_argument("--crlf-streams", action="store_true",
                        help="turn CR LF into LF on stdout and stderr before comparing")
    parser.add_argument("--keep-env", action="append", default=[],
                        help="environment variable to pass through (repeatable)")
    parser.add_argument("--define", action="append", default=[], metavar="NAME=VALUE",
                        help="value of @NAME@ in expected streams, e.g. VERSION=1.0.0")
    parser.add_argument("--update", action="store_true",
                        help="write the named cases' expectations from their runs: names or "
                             "globs of <group>/<case> are required and each must match a case "
                             "(no substrings); check every change against the rules before "
                             "committing it")
    parser.add_argument("--verbose", action="store_true", help="list passing cases too")
    options = parser.parse_args()
    options.binary = os.path.abspath(options.binary)
    options.defines = {}
    for define in options.define:
        name, equals, value = define.partition("=")
        if not equals or not name:
            parser.error("--define wants NAME=VALUE, not %r" % define)
        options.defines[os.fsencode(name)] = os.fsencode(value)

    if options.update:
        if not options.filters:
            parser.error("--update writes only the cases you name: give <group>/<case> "
                         "names or globs, e.g. 'switches/h2' or 'switches/h*'")
        if options.emulator or options.crlf_streams:
            parser.error("--update records the native run: leave out --emulator and "
                         "--crlf-streams")
        unmatched = [p for p in options.filters
                     if not find_cases(options.cases, [p], exact=True)]
        if unmatched:
            parser.error("no case is called %s" % ", ".join(unmatched))
    cases = find_cases(options.cases, options.filters, exact=options.update)
    if not cases:
        print("no case matches %s" % " ".join(options.filters))
        print("0 passed, 1 failed")
        return 1
    passed = failed = skipped = 0
    for case in cases:
        if case.posix_only and options.emulator:
            skipped += 1
            if options.verbose:
                print("SKIP %s (posix_only)" % case.id)
            continue
        failures = check(case, options)
        if options.update and not failures:
            # The new expectation must hold for a second run as it holds for the first.
            options.update = False
            failures = ["the run after the update: " + f for f in check(case, options)]
            options.update = True
        if failures:
            failed += 1
            print("FAIL %s" % case.id)
            for f in failures:
                print("    " + f)
        elif options.update:
            passed += 1
            if case.changes:
                print("UPDATED %s: %s" % (case.id, ", ".join(case.changes)))
            else:
                print("unchanged %s" % case.id)
        else:
            passed += 1
            if options.verbose:
                print("ok   %s" % case.id)
    if skipped:
        print("%d skipped (posix_only, emulated run)" % skipped)
    print("%d passed, %d failed" % (passed, failed))
    if options.update and any(case.changes for case in cases):
        print("review the rewritten expectations against the rules (git diff tests/cases) and "
              "say in each case's why file how they follow from them")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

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

The run gets a clean environment (LC_ALL=C and PATH, plus what --keep-env
names; with --emulator also the usual Wine variables).
"""

import argparse
import fnmatch
import os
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
            update(case, status, unsubstitute(out, options.defines),
                   unsubstitute(err, options.defines), left)
            return []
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


def update(case, status, out, err, left):
    """Rewrites the expectations from the run: for review only."""
    if case.expect_generate or case.expect_specials:
        print("  (not updated: %s has generated or special expectations)" % case.id)
        return
    with open(os.path.join(case.path, "status"), "w") as f:
        f.write("%d\n" % status)
    for name, data in (("stdout", out), ("stderr", err)):
        p = os.path.join(case.path, name)
        if data:
            with open(p, "wb") as f:
                f.write(data)
        elif os.path.exists(p):
            os.remove(p)
    root = os.path.join(case.path, "expected")
    shutil.rmtree(root, ignore_errors=True)
    for key, data in left.items():
        if data is None:
            continue
        p = os.path.join(root, key)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)


def find_cases(root, patterns):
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
            if patterns and not any(fnmatch.fnmatchcase(cid, p) or p in cid for p in patterns):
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
                        help="rewrite the expectations from the runs (review before committing)")
    parser.add_argument("--verbose", action="store_true", help="list passing cases too")
    options = parser.parse_args()
    options.binary = os.path.abspath(options.binary)
    options.defines = {}
    for define in options.define:
        name, equals, value = define.partition("=")
        if not equals or not name:
            parser.error("--define wants NAME=VALUE, not %r" % define)
        options.defines[os.fsencode(name)] = os.fsencode(value)

    cases = find_cases(options.cases, options.filters)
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
        if failures:
            failed += 1
            print("FAIL %s" % case.id)
            for f in failures:
                print("    " + f)
        else:
            passed += 1
            if options.verbose or options.update:
                print("%s %s" % ("UPDATED" if options.update else "ok  ", case.id))
    if skipped:
        print("%d skipped (posix_only, emulated run)" % skipped)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

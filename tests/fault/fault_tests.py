#!/usr/bin/env python3
"""Fault injection against the real discveil binary.

Each case runs the program in fresh temporary directories and checks what it
leaves on disk when the process is killed, when the disk refuses writes,
when names are taken by directories, FIFOs, sockets or links to devices,
when the exchange file is read-only, on numbers at the edges with every
switch form, on inputs far beyond the line limit, when the exchange file
is cut short while the program reads it, when runs start together in one
directory, with links in the work file's place, when fsync fails, with
standard descriptors closed and with too little memory.

    fault_tests.py --binary PATH [--sanitized] CASE

CASE is one of: kill9, write-limit, directories, odd-files, permissions,
edge-values, oversized, shrinking, concurrent, links, fsync, closed-streams,
memory.
Figures are printed as lines beginning with "figure:". Exit status 0 when
every check of the case held.
"""
import argparse
import hashlib
import os
import random
import re
import resource
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time

EXCHANGE = "JWC_TEMP.TXT"
WORK = "JWC_TEMP.$$$"
LOCK = "JWC_TEMP.LCK"
# The file a run writes its result into before it renames it into place.
OWN_FILE = re.compile(r"^JWC_TEMP\.\d+-\d+\.\$\$\$$")
LINE_LIMIT = 50000
PIECE = 254
OVERFLOW = (b"he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5B\x83\x6F\x81\x5B    MAX=50000\r\n")
LIMIT_PREFIX = (b"h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0"
                b"\x93\x78\x82\xF0\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(")
CANNOT_WRITE = b"Cannot write file: JWC_TEMP.$$$ \n"
ILLEGAL = b"\n illegal Option.\n"


class Failure(Exception):
    pass


class Case:
    """Counts checks and failures; keeps the directory of a failed run."""

    def __init__(self, name):
        self.name = name
        self.passed = 0
        self.failed = 0
        self.root = tempfile.mkdtemp(prefix="discveil-fault-%s-" % name)
        self.keep = False

    def check(self, condition, message):
        if condition:
            self.passed += 1
        else:
            self.failed += 1
            self.keep = True
            print("FAIL: %s" % message, flush=True)
        return condition

    def fresh_dir(self, label):
        return tempfile.mkdtemp(prefix=label + "-", dir=self.root)

    def finish(self):
        if self.keep:
            print("directories kept for inspection under %s" % self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)
        print("%s: %d passed, %d failed" % (self.name, self.passed, self.failed))
        return 0 if self.failed == 0 else 1


def figure(text):
    print("figure: " + text, flush=True)


def crlf(lines):
    return b"".join(line + b"\r\n" for line in lines)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def run(binary, args, cwd, timeout=60, preexec=None):
    """Runs the program; returns (status, stdout, stderr). Raises on a hang."""
    try:
        p = subprocess.run([binary] + list(args), cwd=cwd, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=timeout, preexec_fn=preexec)
    except subprocess.TimeoutExpired:
        raise Failure("no answer within %d s: %s %s in %s" % (timeout, binary, args, cwd))
    return p.returncode, p.stdout, p.stderr


def entries(directory):
    return sorted(os.listdir(directory))


def leftovers(directory):
    """What a killed run may leave besides the exchange and work files: its
    own unfinished file and the lock file. Returns (own files, lock, others)."""
    own = [n for n in entries(directory) if OWN_FILE.match(n)]
    others = [n for n in entries(directory) if n not in (EXCHANGE, WORK, LOCK) and n not in own]
    return own, LOCK in entries(directory), others


def crossing_circles(count, step=3.0, y=0.0, radius=5.0):
    return [b"ci %g %g %g" % (k * step, y, radius) for k in range(count)]


# ---------------------------------------------------------------- kill -9

def large_input(lines):
    """Circles that cross, then echo lines of 253 characters (one piece each)."""
    records = [b"hq", b"lc3", b"lt2"] + crossing_circles(8) + crossing_circles(6, y=2.0)
    records += [b"ci 0 0 4 30 120 1 0"]
    for k in range(lines - len(records)):
        records.append((b"echo %07d " % k).ljust(253, b"x"))
    return crlf(records)


def case_kill9(binary, options):
    case = Case("kill9")
    iterations = int(os.environ.get("FAULT_KILL_ITERATIONS", "400"))
    data = large_input(int(os.environ.get("FAULT_KILL_LINES", "30000")))

    # The complete result of an undisturbed run.
    reference = case.fresh_dir("reference")
    write(os.path.join(reference, EXCHANGE), data)
    started = time.monotonic()
    status, _, err = run(binary, [], reference)
    duration = time.monotonic() - started
    result = read(os.path.join(reference, EXCHANGE))
    case.check(status == 0 and err == b"", "undisturbed run: status %d, %r" % (status, err[:200]))
    case.check(result != data, "the result must differ from the input")
    case.check(entries(reference) == [EXCHANGE], "undisturbed run leaves %s" % entries(reference))
    figure("kill9: input %d bytes, result %d bytes, undisturbed run %.3f s"
           % (len(data), len(result), duration))

    rng = random.Random(int(os.environ.get("FAULT_SEED", "9")))
    deadline = time.monotonic() + float(os.environ.get("FAULT_KILL_SECONDS", "600"))
    kill_battery(case, binary, [], data, result, duration, iterations, rng, deadline)

    # At level 1 the report is renamed onto the work file: the exchange file
    # always keeps its input, and the work file is absent or the whole report.
    reference = case.fresh_dir("reference-t1")
    write(os.path.join(reference, EXCHANGE), data)
    started = time.monotonic()
    status, _, err = run(binary, ["-t1"], reference)
    duration = time.monotonic() - started
    report = read(os.path.join(reference, WORK))
    case.check(status == 0 and err == b"", "undisturbed run -t1: status %d, %r" % (status, err))
    kill_battery(case, binary, ["-t1"], data, report, duration, iterations // 4, rng, deadline)
    return case.finish()


def kill_battery(case, binary, args, data, result, duration, iterations, rng, deadline):
    """Kills runs at random moments; at level 0 the exchange file must be the
    input or the result, at level 1 the input with the work file absent or
    the whole report."""
    traced = bool(args)
    label = " ".join(args) or "t0"
    outcomes = {"input": 0, "result": 0, "finished before the kill": 0}
    stale_own_files = stale_locks = 0
    directory = case.fresh_dir("killed")
    exchange = os.path.join(directory, EXCHANGE)
    work = os.path.join(directory, WORK)
    done = 0
    for iteration in range(iterations):
        if time.monotonic() > deadline:
            break
        for name in entries(directory):
            os.remove(os.path.join(directory, name))
        write(exchange, data)
        # Half the kills anywhere in the run, half near its end, where the
        # work file is closed and renamed into place.
        delay = rng.uniform(0, duration * 1.15) if iteration % 2 else \
            rng.uniform(duration * 0.75, duration * 1.1)
        process = subprocess.Popen([binary] + args, cwd=directory, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        finished = process.poll() is not None
        if not finished:
            process.send_signal(signal.SIGKILL)
        status = process.wait()
        done += 1
        left = read(exchange) if os.path.isfile(exchange) else None
        produced = (read(work) if os.path.isfile(work) else None) if traced else left
        where = "%s iteration %d" % (label, iteration)
        if traced:
            case.check(left == data, "%s: the exchange file changed" % where)
        if finished:
            outcomes["finished before the kill"] += 1
            case.check(status == 0 and produced == result,
                       "%s: run ended by itself with status %d, %s %s"
                       % (where, status, WORK if traced else EXCHANGE,
                          "the result" if produced == result else "wrong"))
        elif produced == (None if traced else data):
            outcomes["input"] += 1
        elif produced == result:
            outcomes["result"] += 1
        else:
            case.check(False, "%s: killed after %.4f s, %s is %s"
                       % (where, delay, WORK if traced else EXCHANGE,
                          "missing" if produced is None
                          else "neither input nor result (%d bytes)" % len(produced)))
            continue
        own, lock, others = leftovers(directory)
        case.check(others == [] and len(own) <= 1,
                   "%s: unexpected files %s" % (where, entries(directory)))
        stale_own_files += len(own)
        stale_locks += lock
        # A run after the kill repairs nothing by hand and still gives the
        # result: a stale lock file or unfinished file does not stand in its way.
        if iteration % 40 == 0 and produced == (None if traced else data):
            status, _, _ = run(binary, args, directory)
            again = read(work if traced else exchange)
            case.check(status == 0 and again == result,
                       "%s: the run after the kill did not give the result" % where)
            case.check(leftovers(directory)[0] == own,
                       "%s: the run after the kill touched the unfinished file" % where)
    case.check(done >= min(iterations, 100 if traced else 200),
               "%s: only %d kill iterations within the time bound" % (label, done))
    case.check(outcomes["input"] > 0 and outcomes["result"] + outcomes["finished before the kill"] > 0,
               "%s: the kills must land both before and after the rename: %s" % (label, outcomes))
    figure("kill9 %s: %d iterations; %s afterwards: %d times %s, %d times the "
           "result (killed after the rename), %d runs finished first; left behind: %d unfinished "
           "files of the run's own, %d lock files"
           % (label, done, WORK if traced else "exchange file", outcomes["input"],
              "absent" if traced else "the input", outcomes["result"],
              outcomes["finished before the kill"], stale_own_files, stale_locks))


# ---------------------------------------------------------------- shrinking

def case_shrinking(binary, options):
    """The exchange file cut short by another program while the run reads it."""
    case = Case("shrinking")
    iterations = int(os.environ.get("FAULT_SHRINK_ITERATIONS", "150"))
    data = large_input(LINE_LIMIT)

    reference = case.fresh_dir("reference")
    write(os.path.join(reference, EXCHANGE), data)
    started = time.monotonic()
    status, _, err = run(binary, [], reference)
    duration = time.monotonic() - started
    result = read(os.path.join(reference, EXCHANGE))
    case.check(status == 0 and err == b"", "undisturbed run: status %d, %r" % (status, err[:200]))

    rng = random.Random(int(os.environ.get("FAULT_SEED", "11")))
    page = os.sysconf("SC_PAGE_SIZE")
    outcomes = {"result": 0, "result of the cut file": 0, "cannot read": 0}
    cut_results = {}

    def result_of(size):
        """The result of an undisturbed run on the input cut to `size` bytes."""
        if size not in cut_results:
            folder = case.fresh_dir("cut-%d" % size)
            write(os.path.join(folder, EXCHANGE), data[:size])
            run(binary, [], folder)
            cut_results[size] = read(os.path.join(folder, EXCHANGE))
        return cut_results[size]

    directory = case.fresh_dir("shrunk")
    exchange = os.path.join(directory, EXCHANGE)
    for iteration in range(iterations):
        for name in entries(directory):
            os.remove(os.path.join(directory, name))
        write(exchange, data)
        inode = os.stat(exchange).st_ino
        # Cut to nothing, to whole pages, or within a page; always the input
        # itself, through a descriptor, even once a result has replaced it.
        size = rng.choice([0, page, 37 * page + 1000, len(data) // 2, len(data) - 100])
        shrinker = os.open(exchange, os.O_WRONLY)
        try:
            process = subprocess.Popen([binary], cwd=directory, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            time.sleep(rng.uniform(0, duration))
            os.ftruncate(shrinker, size)
            _, err = process.communicate(timeout=60)
        finally:
            os.close(shrinker)
        status = process.returncode
        where = "iteration %d (cut to %d bytes)" % (iteration, size)
        if not case.check(status in (0, 1), "%s: status %d (a signal is negative)" % (where, status)):
            continue
        if status == 0:
            # Cut before the run opened it, the file is read as cut.
            left = read(exchange)
            outcomes["result" if left == result else "result of the cut file"] += 1
            case.check(err == b"" and left in (result, result_of(size)),
                       "%s: status 0 but %s" % (where, err[:200] if err else
                                                "neither the result nor that of the cut file"))
        else:
            outcomes["cannot read"] += 1
            case.check(err == b"Cannot read file: JWC_TEMP.TXT \n", "%s: stderr %r" % (where, err[:200]))
            case.check(os.stat(exchange).st_ino == inode and os.path.getsize(exchange) == size,
                       "%s: the exchange file is not the input as it was cut" % where)
            case.check(entries(directory) == [EXCHANGE], "%s: left %s" % (where, entries(directory)))
    case.check(outcomes["cannot read"] > 0, "no cut landed while the file was read: %s" % outcomes)
    figure("shrinking: %d runs on %d bytes (an undisturbed run %.3f s), the exchange file cut "
           "short at a random moment: %d gave the whole result, %d the result of the cut file "
           "(cut before it was opened), %d ended as unreadable"
           % (iterations, len(data), duration, outcomes["result"], outcomes["result of the cut file"],
              outcomes["cannot read"]))
    return case.finish()


# ---------------------------------------------------------------- RLIMIT_FSIZE

def limited(size):
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return apply


def write_limit_sizes(result_size):
    sizes = set(range(0, 9)) | {16, 100, 253, 254, 255, 256, 4095, 4096, 4097}
    sizes |= {65535, 65536, 65537, 131071, 131072, 131073}
    sizes |= {result_size - k for k in range(1, 4)}
    sizes |= {result_size * k // 64 for k in range(1, 64)}
    return sorted(s for s in sizes if 0 <= s < result_size)


def case_write_limit(binary, options):
    case = Case("write-limit")
    records = [b"hq", b"lc2"] + crossing_circles(10) + [b"cn0 2 2 1 3"]
    records += [(b"line %06d " % k).ljust(120, b"y") for k in range(3000)]
    data = crlf(records)
    tried = 0
    for level in ("", "-t1"):
        args = [level] if level else []
        reference = case.fresh_dir("reference")
        write(os.path.join(reference, EXCHANGE), data)
        status, _, _ = run(binary, args, reference)
        produced = os.path.join(reference, WORK if level else EXCHANGE)
        result = read(produced)
        size = len(result)
        case.check(status == 0, "reference run %s: status %d" % (args, status))
        sizes = write_limit_sizes(size)
        if level:
            sizes = sizes[::3]
        for limit in sizes:
            directory = case.fresh_dir("limit-%d" % limit)
            exchange = os.path.join(directory, EXCHANGE)
            write(exchange, data)
            status, _, err = run(binary, args, directory, preexec=limited(limit))
            tried += 1
            case.check(status != 0, "limit %d %s: status 0" % (limit, args))
            case.check(status == 1, "limit %d %s: status %d, expected 1" % (limit, args, status))
            case.check(CANNOT_WRITE in err, "limit %d %s: stderr %r" % (limit, args, err[:200]))
            case.check(read(exchange) == data, "limit %d %s: exchange file changed" % (limit, args))
            # Nothing but the files of the protocol is left: at level 1 the
            # report as far as it got, renamed onto the work file; at level 0
            # the input alone.
            if level:
                work = os.path.join(directory, WORK)
                case.check(os.path.isfile(work) and read(work) == result[:limit],
                           "limit %d %s: the work file is not the first %d bytes of the report"
                           % (limit, args, limit))
            case.check(entries(directory) == (sorted([EXCHANGE, WORK]) if level else [EXCHANGE]),
                       "limit %d %s: left %s" % (limit, args, entries(directory)))
        # At the result's own size and above the run succeeds: the limit is
        # what made the runs above fail.
        for limit in (size, size + 1, 2 * size):
            directory = case.fresh_dir("enough-%d" % limit)
            write(os.path.join(directory, EXCHANGE), data)
            status, _, err = run(binary, args, directory, preexec=limited(limit))
            tried += 1
            case.check(status == 0 and read(os.path.join(directory, WORK if level else EXCHANGE))
                       == result, "limit %d %s (enough): status %d %r" % (limit, args, status, err))
        figure("write-limit %s: result %d bytes, %d failing sizes from %d to %d tried"
               % (level or "t0", size, len(sizes), sizes[0], sizes[-1]))
    # The overflow message cannot be written either.
    directory = case.fresh_dir("overflow")
    exchange = os.path.join(directory, EXCHANGE)
    write(exchange, b"\r\n" * (LINE_LIMIT + 1))
    status, _, err = run(binary, [], directory, preexec=limited(0))
    tried += 1
    case.check(status == 1 and CANNOT_WRITE in err,
               "overflow with no room: status %d %r" % (status, err))
    case.check(read(exchange) == b"\r\n" * (LINE_LIMIT + 1), "overflow: exchange file changed")
    figure("write-limit: %d limited runs in all" % tried)
    return case.finish()


# ---------------------------------------------------------------- directories

def tree(path):
    """Every file under path with its bytes, to tell that nothing was lost."""
    found = {}
    for base, _, files in os.walk(path):
        for name in files:
            full = os.path.join(base, name)
            found[os.path.relpath(full, path)] = read(full)
    return found


def case_directories(binary, options):
    case = Case("directories")
    data = crlf([b"hq", b"ci 0 0 5", b"ci 3 0 5", b"keep me"])
    for args in ([], ["-t1"]):
        # The exchange file is a directory.
        directory = case.fresh_dir("exchange-dir")
        os.mkdir(os.path.join(directory, EXCHANGE))
        write(os.path.join(directory, EXCHANGE, "inside"), data)
        status, _, err = run(binary, args, directory)
        case.check(status != 0, "exchange directory %s: status 0" % args)
        case.check(b"JWC_TEMP.TXT" in err and err.startswith(b"Cannot "),
                   "exchange directory %s: message %r" % (args, err))
        case.check(tree(os.path.join(directory, EXCHANGE)) == {"inside": data},
                   "exchange directory %s: its contents changed" % args)
        case.check(entries(directory) == [EXCHANGE],
                   "exchange directory %s: left %s" % (args, entries(directory)))

        # The work file's name is taken by a directory.
        directory = case.fresh_dir("work-dir")
        write(os.path.join(directory, EXCHANGE), data)
        os.mkdir(os.path.join(directory, WORK))
        write(os.path.join(directory, WORK, "inside"), b"unrelated")
        status, _, err = run(binary, args, directory)
        case.check(status != 0, "work directory %s: status 0" % args)
        case.check(err == b"Cannot open file: JWC_TEMP.$$$ \n",
                   "work directory %s: message %r" % (args, err))
        case.check(read(os.path.join(directory, EXCHANGE)) == data,
                   "work directory %s: exchange file changed" % args)
        case.check(tree(os.path.join(directory, WORK)) == {"inside": b"unrelated"},
                   "work directory %s: its contents changed" % args)

        # The work file's name is a symbolic link to an unrelated file: the
        # run must not write through it.
        directory = case.fresh_dir("work-link")
        write(os.path.join(directory, EXCHANGE), data)
        write(os.path.join(directory, "victim.txt"), b"unrelated")
        os.symlink("victim.txt", os.path.join(directory, WORK))
        status, _, err = run(binary, args, directory)
        case.check(status != 0, "work link %s: status 0" % args)
        case.check(err == b"Cannot open file: JWC_TEMP.$$$ \n",
                   "work link %s: message %r" % (args, err))
        case.check(read(os.path.join(directory, EXCHANGE)) == data,
                   "work link %s: exchange file changed" % args)
        case.check(read(os.path.join(directory, "victim.txt")) == b"unrelated",
                   "work link %s: the linked file was written" % args)
        case.check(os.path.islink(os.path.join(directory, WORK)),
                   "work link %s: the link was replaced" % args)

    # The only candidate for the exchange file, in lower case, is a directory.
    directory = case.fresh_dir("lower-dir")
    os.mkdir(os.path.join(directory, "jwc_temp.txt"))
    write(os.path.join(directory, "jwc_temp.txt", "inside"), data)
    status, _, err = run(binary, [], directory)
    case.check(status != 0 and err.startswith(b"Cannot ") and b"JWC_TEMP.TXT" in err,
               "lower-case directory: status %d %r" % (status, err))
    names = entries(directory)
    case.check(len(names) == 1 and tree(os.path.join(directory, names[0])) == {"inside": data},
               "lower-case directory: contents lost, left %s" % names)
    figure("directories: exchange file as a directory and work-file name taken by a directory, "
           "at trace levels 0 and 1; lower-case directory left as %s" % names)
    return case.finish()


# ---------------------------------------------------------------- odd files

CANNOT_OPEN_EXCHANGE = b"Cannot open file: JWC_TEMP.TXT \n"
CANNOT_OPEN_WORK = b"Cannot open file: JWC_TEMP.$$$ \n"
ODD_FILE_SECONDS = 1.0


def state(directory):
    """What a run could change: every entry's type, permission bits, link
    target and, for regular files, bytes; directories with their contents."""
    found = {}
    for base, dirs, files in os.walk(directory):
        for name in dirs + files:
            full = os.path.join(base, name)
            info = os.lstat(full)
            entry = [stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode)]
            if stat.S_ISLNK(info.st_mode):
                entry.append(os.readlink(full))
            elif stat.S_ISREG(info.st_mode):
                entry.append(read(full))
            found[os.path.relpath(full, directory)] = tuple(entry)
    return found


class Peer:
    """The other end of a FIFO, opened in a thread: a writer that offers
    bytes to a reader, or a reader that keeps whatever a writer sends."""

    def __init__(self, path, writes):
        self.path, self.writes, self.received = path, writes, b""
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()
        time.sleep(0.05)  # let it reach its blocking open

    def _run(self):
        try:
            if self.writes:
                with open(self.path, "wb", buffering=0) as f:
                    f.write(b"ci 0 0 5\r\n" * 100)
            else:
                with open(self.path, "rb", buffering=0) as f:
                    self.received = f.read()
        except OSError:
            pass

    def release(self):
        """Unblocks the thread's open if the program never opened the FIFO."""
        try:
            descriptor = os.open(self.path, (os.O_WRONLY if not self.writes else os.O_RDONLY)
                                 | os.O_NONBLOCK)
            os.close(descriptor)
        except OSError:
            pass
        self.thread.join(timeout=5)


def make_odd(kind, directory, name):
    """Puts a non-regular file of the given kind under `name`; returns what
    has to be kept alive (a bound socket) or None."""
    path = os.path.join(directory, name)
    if kind in ("fifo", "fifo-with-peer"):
        os.mkfifo(path)
    elif kind == "socket":
        bound = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        bound.bind(path)
        bound.listen(1)
        return bound
    elif kind == "link-to-dev-zero":
        os.symlink("/dev/zero", path)
    elif kind == "link-to-fifo":
        os.mkfifo(os.path.join(directory, "a-fifo"))
        os.symlink("a-fifo", path)
    elif kind == "directory":
        os.mkdir(path)
        write(os.path.join(path, "inside"), b"unrelated")
    else:
        raise ValueError(kind)
    return None


def case_odd_files(binary, options):
    case = Case("odd-files")
    data = crlf([b"hq", b"ci 0 0 5", b"ci 3 0 5", b"keep me"])
    slowest = 0.0
    runs = 0
    # (role, name the odd file takes, kinds, expected message)
    layouts = [
        ("exchange file", EXCHANGE, ["fifo", "fifo-with-peer", "socket", "link-to-dev-zero",
                                     "link-to-fifo", "directory"], CANNOT_OPEN_EXCHANGE),
        ("lower-case exchange file", "jwc_temp.txt", ["fifo", "socket", "link-to-dev-zero"],
         CANNOT_OPEN_EXCHANGE),
        ("work file", WORK, ["fifo", "fifo-with-peer", "socket", "link-to-dev-zero",
                             "directory"], CANNOT_OPEN_WORK),
    ]
    for role, name, kinds, message in layouts:
        for kind in kinds:
            for args in ([], ["-t1"]):
                label = "%s as %s %s" % (kind, role, args)
                directory = case.fresh_dir(kind)
                if role == "work file":
                    write(os.path.join(directory, EXCHANGE), data)
                keep = make_odd(kind, directory, name)
                # The peer reads what a writer would put into the FIFO, or
                # writes what a reader would take from it.
                peer = Peer(os.path.join(directory, name), role != "work file") \
                    if kind == "fifo-with-peer" else None
                before = state(directory)
                started = time.monotonic()
                try:
                    status, out, err = run(binary, args, directory, timeout=10)
                except Failure as hang:
                    case.check(False, "%s: %s" % (label, hang))
                    continue
                finally:
                    seconds = time.monotonic() - started
                    if peer:
                        peer.release()
                    if keep:
                        keep.close()
                runs += 1
                slowest = max(slowest, seconds)
                case.check(seconds < ODD_FILE_SECONDS, "%s: refused after %.3f s" % (label, seconds))
                case.check(status == 255, "%s: status %d, expected 255" % (label, status))
                case.check(err == message, "%s: stderr %r" % (label, err))
                case.check(out == b"", "%s: stdout %r" % (label, out[:200]))
                case.check(state(directory) == before, "%s: the directory changed: %s -> %s"
                           % (label, sorted(before), sorted(state(directory))))
                if peer and role == "work file":
                    case.check(peer.received == b"", "%s: %d bytes went into the FIFO"
                               % (label, len(peer.received)))
    figure("odd-files: %d runs (FIFO with and without a peer, socket, link to /dev/zero or "
           "a FIFO, directory; as exchange file, lower-case exchange file and work file; "
           "levels 0 and 1), each refused with status 255; slowest refusal %.4f s"
           % (runs, slowest))
    return case.finish()


# ---------------------------------------------------------------- permissions

def as_user(uid, gid, mask):
    def apply():
        os.umask(mask)
        if uid is not None:
            os.setgid(gid)
            os.setuid(uid)
    return apply


def case_permissions(binary, options):
    case = Case("permissions")
    data = crlf([b"hq", b"lc4", b"ci 0 0 5", b"ci 3 0 5", b"keep me"])
    reference = case.fresh_dir("reference")
    write(os.path.join(reference, EXCHANGE), data)
    status, _, _ = run(binary, [], reference)
    result = read(os.path.join(reference, EXCHANGE))
    case.check(status == 0 and result != data, "reference run: status %d" % status)

    # Who runs the program: this user, and when that is root, also an
    # ordinary user, for whom the permission bits are no formality.
    runners = [("this user (uid %d)" % os.getuid(), None, None, binary)]
    if os.getuid() == 0:
        import pwd
        try:
            nobody = pwd.getpwnam("nobody")
            # The ordinary user runs a copy of the program from a folder it may enter: the
            # build may lie under one it may not (a clone in a folder made by mktemp -d).
            os.chmod(case.root, 0o755)
            theirs = os.path.join(case.root, os.path.basename(binary))
            shutil.copy2(binary, theirs)
            runners.append(("nobody", nobody.pw_uid, nobody.pw_gid, theirs))
        except KeyError:
            pass
    figure("permissions: run as %s" % ", ".join(r[0] for r in runners))

    read_only = [0o444, 0o440, 0o400, 0o555, 0o404]
    writable = [0o600, 0o640, 0o644, 0o664, 0o666, 0o606, 0o660, 0o700, 0o751, 0o644 | 0o020,
                0o464, 0o446]
    for who, uid, gid, program in runners:
        for mode in read_only:
            if uid is not None and not mode & 0o004:
                continue  # another user needs read permission for others
            for mask in (0o022, 0o077):
                label = "%s, read-only exchange file %03o, umask %03o" % (who, mode, mask)
                directory = case.fresh_dir("read-only")
                os.chmod(directory, 0o777)
                exchange = os.path.join(directory, EXCHANGE)
                write(exchange, data)
                os.chmod(exchange, mode)
                status, _, err = run(program, [], directory, preexec=as_user(uid, gid, mask))
                case.check(status == 255, "%s: status %d, expected 255" % (label, status))
                case.check(err == CANNOT_OPEN_EXCHANGE, "%s: stderr %r" % (label, err))
                case.check(read(exchange) == data, "%s: exchange file changed" % label)
                case.check(stat.S_IMODE(os.stat(exchange).st_mode) == mode,
                           "%s: exchange file's mode changed" % label)
                work = os.path.join(directory, WORK)
                case.check(os.path.isfile(work) and read(work) == result,
                           "%s: the work file does not hold the result" % label)
                case.check(entries(directory) == sorted([EXCHANGE, WORK]),
                           "%s: left %s" % (label, entries(directory)))
        for mode in writable:
            if uid is not None and not (mode & 0o006 == 0o006):
                continue  # another user needs read and write permission for others
            for mask in (0o022, 0o077, 0o000):
                label = "%s, exchange file %03o, umask %03o" % (who, mode, mask)
                directory = case.fresh_dir("replace")
                os.chmod(directory, 0o777)
                exchange = os.path.join(directory, EXCHANGE)
                write(exchange, data)
                os.chmod(exchange, mode)
                status, _, err = run(program, [], directory, preexec=as_user(uid, gid, mask))
                case.check(status == 0 and err == b"", "%s: status %d %r" % (label, status, err))
                case.check(read(exchange) == result, "%s: exchange file is not the result" % label)
                got = stat.S_IMODE(os.stat(exchange).st_mode)
                case.check(got == mode, "%s: the result has mode %03o" % (label, got))
                case.check(entries(directory) == [EXCHANGE], "%s: left %s"
                           % (label, entries(directory)))
    # At trace level 1 nothing is replaced, so a read-only exchange file is
    # no obstacle: the run succeeds and leaves it alone.
    directory = case.fresh_dir("read-only-t1")
    exchange = os.path.join(directory, EXCHANGE)
    write(exchange, data)
    os.chmod(exchange, 0o444)
    status, _, err = run(binary, ["-t1"], directory)
    case.check(status == 0 and err == b"" and read(exchange) == data,
               "read-only at level 1: status %d %r" % (status, err))
    figure("permissions: %d read-only modes refused with status 255 and the result kept in the "
           "work file; %d writable modes replaced with their mode kept, under umasks 022, 077 "
           "and 000" % (len(read_only), len(writable)))
    return case.finish()


# ---------------------------------------------------------------- edge values

EDGE_NUMBERS = [b"nan", b"-nan", b"inf", b"-inf", b"1e308", b"-1e308", b"1e999", b"0", b"-0",
                b"1e-320", b"-5", b"0x1p-3", b"0x1.fffffffffffffp1023", b"2.5"]


def edge_inputs():
    rng = random.Random(3)
    normal = crossing_circles(3)
    yield "radii", crlf([b"hq", b"lc1"] + normal
                        + [b"ci 1 1 " + n for n in EDGE_NUMBERS] + [b"ci 2 0 5"])
    yield "centres", crlf(normal + [b"ci %s %s 5" % (a, b) for a, b in
                                    zip(EDGE_NUMBERS, reversed(EDGE_NUMBERS))])
    seven = []
    for _ in range(14):
        fields = [rng.choice(EDGE_NUMBERS + [b"1", b"3", b"90", b"360", b"720"]) for _ in range(7)]
        seven.append(b"ci " + b" ".join(fields))
    yield "seven-value", crlf([b"ci 0 0 5 0 0 1 0"] + seven)
    yield "mixed", crlf([b"hq", b"hs", b"# c", b"z", b"bz", b"cn0 nan inf -0 7", b"cn-3",
                         b"lg-1", b"ly99999999999", b"lt", b"lc2147483648"]
                        + [b"ci %s 0 %s" % (n, n) for n in EDGE_NUMBERS[:8]] + [b"tail"])


SWITCH_FORMS = [
    [], ["-h0"], ["-h2"], ["-h6"], ["-h-2"], ["-h"], ["-hx"], ["-h99999999999999999999"],
    ["-a"], ["-a5"], ["-A5"], ["-ax"], ["-a-2.5"], ["-anan"], ["-ainf"], ["-a-inf"],
    ["-a1e308"], ["-a1e999"], ["-h0", "-anan"], ["-h0", "-a-inf"], ["-h0", "-a1e308"],
    ["-c"], ["-c1"], ["-c3"], ["-c-1"], ["-c0"], ["-c99999999999"], ["-C1", "-h0"],
    ["-t"], ["-t0"], ["-t1"], ["-t2"], ["-t3"], ["-t12"], ["-t9"], ["-tx"], ["-T1"],
    ["/h0"], ["/t2"], ["/A-1"], ["-b"], ["-d1"], ["-e"], ["-m"], ["-s"], ["-w9"], ["-B5", "-W"],
    ["-x"], ["-f"], ["-z"], ["-1"], ["-"], ["/"], ["--"], [""], ["file.txt"], ["-\xe9"],
    ["-t3", "-h0", "-x", "-a1", "-c1"], ["-t1", "-h0", "-c1"], ["-t2", "-h0"],
]


def illegal_count(args):
    count = 0
    for a in args:
        if a[:1] in ("-", "/"):
            letter = a[1:2].lower()
            if letter not in tuple("abcdehmstw") or letter == "":
                count += 1
    return count


PROGRAM_LINE = re.compile(
    rb"^(hd|lc-?\d+ |lt-?\d+ |lg[0-9a-f]+|ly[0-9a-f]+|lt-?\d+|lc-?\d+|cn-?\d+"
    rb"|cn0 (-?\d+\.\d\d|-?nan|-?inf) (-?\d+\.\d\d|-?nan|-?inf) (-?\d+\.\d\d|-?nan|-?inf) -?\d+"
    rb"|ci( (-?\d+\.\d{12}|-?nan|-?inf)){3}"
    rb"|ci( (-?\d+\.\d{12}|-?nan|-?inf)){5}( (-?\d+\.\d{6}|-?nan|-?inf)){2})$")


def well_formed(case, label, data, result, traced):
    """Every line ends with CR LF; lines are echoes in input order or program records."""
    if not case.check(result.endswith(b"\r\n"), "%s: result does not end with CR LF" % label):
        return
    lines = result[:-2].split(b"\r\n")
    case.check(all(b"\n" not in line and b"\r" not in line for line in lines),
               "%s: a bare LF or CR in the result" % label)
    inputs = data[:-2].split(b"\r\n") if data else []
    position = 0
    for line in lines:
        if line.startswith(LIMIT_PREFIX) or (traced and line.startswith(b"#")):
            continue
        if position < len(inputs) and line == inputs[position]:
            position += 1
            continue
        if line in inputs[position:]:
            position = inputs.index(line, position) + 1
            continue
        if not case.check(PROGRAM_LINE.match(line) is not None,
                          "%s: line neither echoed nor a program record: %r" % (label, line[:120])):
            return
    case.check(len(lines) >= 6 and re.match(rb"^lg[0-9a-f]+$", lines[-4]) and
               re.match(rb"^ly[0-9a-f]+$", lines[-3]) and re.match(rb"^lt-?\d+$", lines[-2]) and
               re.match(rb"^lc-?\d+$", lines[-1]), "%s: epilogue missing" % label)


def case_edge_values(binary, options):
    case = Case("edge-values")
    runs = 0
    for name, data in edge_inputs():
        for args in SWITCH_FORMS:
            label = "%s %s" % (name, args)
            directory = case.fresh_dir("edge")
            exchange = os.path.join(directory, EXCHANGE)
            write(exchange, data)
            status, out, err = run(binary, args, directory, timeout=60)
            runs += 1
            case.check(status == 0, "%s: status %d, stderr %r" % (label, status, err[:300]))
            case.check(err == ILLEGAL * illegal_count(args), "%s: stderr %r" % (label, err[:300]))
            traced = os.path.isfile(os.path.join(directory, WORK))
            if traced:
                case.check(read(exchange) == data, "%s: exchange file changed when traced" % label)
                result = read(os.path.join(directory, WORK))
            else:
                result = read(exchange)
            well_formed(case, label, data, result, traced)
            case.check(all(line == b"" or line.startswith(b"#") for line in out.split(b"\n")),
                       "%s: standard output holds more than trace lines: %r" % (label, out[:200]))
            shutil.rmtree(directory)
    figure("edge-values: %d runs (%d inputs x %d switch forms), each bounded by 60 s"
           % (runs, len(list(edge_inputs())), len(SWITCH_FORMS)))
    return case.finish()


# ---------------------------------------------------------------- oversized

def peak_memory(binary, directory):
    """Runs the program once; returns (status, stderr, peak resident KiB, seconds, how measured).

    The peak comes from /usr/bin/time -v (package time); without it, from the
    kernel's resource usage of the child, which is the figure time reports."""
    report = directory + ".time"
    errors = directory + ".stderr"
    timer = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None
    argv = [timer, "-v", "-o", report, binary] if timer else [binary]
    started = time.monotonic()
    with open(errors, "wb") as err_file, open(os.devnull, "rb") as nothing:
        process = subprocess.Popen(argv, cwd=directory, stdin=nothing, stdout=subprocess.DEVNULL,
                                   stderr=err_file)
        _, wait_status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(wait_status)
    seconds = time.monotonic() - started
    err = read(errors)
    if timer:
        text = open(report).read()
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text)
        peak = int(match.group(1)) if match else -1
        status_match = re.search(r"Exit status: (\d+)", text)
        status = int(status_match.group(1)) if status_match else -1
        return status, err, peak, seconds, "/usr/bin/time -v"
    return process.returncode, err, usage.ru_maxrss, seconds, "getrusage (no /usr/bin/time)"


def bytes_read(binary, directory):
    """Runs the program once; returns (status, bytes it read).

    The count is rchar of /proc/PID/io, taken once the process has ended but
    before it is reaped: every read() it made, the loader's few included."""
    process = subprocess.Popen([binary], cwd=directory, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOWAIT)
    with open("/proc/%d/io" % process.pid) as f:
        match = re.search(r"^rchar: (\d+)$", f.read(), re.M)
    status = process.wait()
    return status, int(match.group(1)) if match else -1


def case_oversized(binary, options):
    case = Case("oversized")
    needed = (LINE_LIMIT + 1) * PIECE           # what the count can need at most
    # The program streams its input: a small multiple of one read buffer,
    # far below the 12.7 MB that the line count may read. Sanitizers add
    # their own overhead.
    memory_bound_kib = (128 if options.sanitized else 32) * 1024

    # The largest input the limit lets through, for comparison.
    directory = case.fresh_dir("largest-accepted")
    write(os.path.join(directory, EXCHANGE), large_input(LINE_LIMIT))
    status, err, peak, seconds, source = peak_memory(binary, directory)
    case.check(status == 0 and err == b"", "largest accepted input: status %d %r" % (status, err))
    case.check(0 < peak <= memory_bound_kib, "largest accepted input: peak %d KiB" % peak)
    figure("oversized: for comparison, %d lines of 253 characters (accepted, processed, replaced): "
           "status %d in %.3f s, peak resident %d KiB (%s)"
           % (LINE_LIMIT, status, seconds, peak, source))

    million = crlf([b"ci %d 0 5" % (k % 997) if k % 7 == 0 else b"ln%07d" % k
                    for k in range(1000000)])
    directory = case.fresh_dir("million")
    exchange = os.path.join(directory, EXCHANGE)
    write(exchange, million)
    before = digest(exchange)
    status, err, peak, seconds, source = peak_memory(binary, directory)
    case.check(status == 1, "million lines: status %d, expected 1" % status)
    case.check(err == b"", "million lines: stderr %r" % err[:200])
    case.check(read(os.path.join(directory, WORK)) == OVERFLOW,
               "million lines: work file is not the overflow message alone")
    case.check(digest(exchange) == before, "million lines: exchange file changed")
    case.check(0 < peak <= memory_bound_kib, "million lines: peak %d KiB" % peak)
    figure("oversized: 1,000,000 lines (%d bytes): status %d in %.3f s, peak resident %d KiB (%s)"
           % (len(million), status, seconds, peak, source))

    size = 400 * 1024 * 1024
    directory = case.fresh_dir("no-line-feed")
    exchange = os.path.join(directory, EXCHANGE)
    with open(exchange, "wb") as f:                # sparse: NUL bytes, no disk used
        f.truncate(size)
    status, err, peak, seconds, source = peak_memory(binary, directory)
    case.check(status == 1, "no line feed: status %d, expected 1" % status)
    case.check(err == b"", "no line feed: stderr %r" % err[:200])
    case.check(read(os.path.join(directory, WORK)) == OVERFLOW,
               "no line feed: work file is not the overflow message alone")
    case.check(os.path.getsize(exchange) == size and os.stat(exchange).st_blocks == 0,
               "no line feed: exchange file changed")
    case.check(0 < peak <= memory_bound_kib, "no line feed: peak %d KiB" % peak)
    figure("oversized: %d MiB without a line feed: status %d in %.3f s, peak resident %d KiB (%s)"
           % (size >> 20, status, seconds, peak, source))

    # How much the program reads before it refuses the same two inputs.
    slack = 1 << 20
    directory = case.fresh_dir("read-million")
    write(os.path.join(directory, EXCHANGE), million)
    status, taken = bytes_read(binary, directory)
    case.check(status == 1, "million lines, bytes read: status %d" % status)
    longest = max(len(line) for line in million[:1 << 16].split(b"\n")) + 1
    case.check(0 < taken <= (LINE_LIMIT + 1) * longest + slack,
               "million lines: %d bytes read" % taken)
    figure("oversized: 1,000,000 lines: %d bytes read before the refusal "
           "(50001 lines of this file are at most %d bytes)" % (taken, (LINE_LIMIT + 1) * longest))

    directory = case.fresh_dir("read-no-line-feed")
    with open(os.path.join(directory, EXCHANGE), "wb") as f:
        f.truncate(size)
    status, taken = bytes_read(binary, directory)
    case.check(status == 1, "no line feed, bytes read: status %d" % status)
    case.check(0 < taken <= needed + slack, "no line feed: %d bytes read" % taken)
    figure("oversized: %d MiB without a line feed: %d bytes read before the refusal "
           "(50001 pieces of 254 characters are %d bytes)" % (size >> 20, taken, needed))
    return case.finish()


# ---------------------------------------------------------------- concurrent runs

def sequential(binary, args_list, data):
    """The exchange file after runs with these arguments one after the other,
    each at level 0 in a fresh directory on the file the last one left."""
    directory = tempfile.mkdtemp(prefix="discveil-sequential-")
    try:
        exchange = os.path.join(directory, EXCHANGE)
        write(exchange, data)
        for args in args_list:
            status, _, err = run(binary, args, directory)
            if status != 0:
                raise Failure("reference run %s: status %d %r" % (args, status, err[:200]))
        return read(exchange)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def start(binary, args, directory):
    return subprocess.Popen([binary] + args, cwd=directory, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def case_concurrent(binary, options):
    """Pairs of runs started together in one directory. A run waits for the
    other to finish, so the exchange file is always a whole input or a whole
    result, and when a run ends with 0 the file holds its result (or, if the
    other run has finished too, the other's result made from it)."""
    case = Case("concurrent")
    pairs = int(os.environ.get("FAULT_PAIRS", "200"))
    data = large_input(int(os.environ.get("FAULT_PAIR_LINES", "10000")))
    plain, offset = [], ["-h0"]
    # The exchange file after the runs with these switches, one after the other.
    after = {}
    started = time.monotonic()
    for order in ([plain], [offset], [plain, plain], [plain, offset], [offset, plain]):
        after[tuple(" ".join(a) for a in order)] = sequential(binary, order, data)
    single = (time.monotonic() - started) / 8  # eight runs above
    rng = random.Random(int(os.environ.get("FAULT_SEED", "17")))
    case.check(len(set(after.values())) == len(after) and data not in after.values(),
               "the reference results must differ from each other and from the input")
    kinds = ["same", "killed", "offset", "one killed at random"]
    finishing = {"started first": 0, "started second": 0}
    killed_after_rename = killed_before = 0
    slowest = 0.0
    for pair in range(pairs):
        kind = kinds[pair % len(kinds)]
        directory = case.fresh_dir("pair-%d" % pair)
        exchange = os.path.join(directory, EXCHANGE)
        write(exchange, data)
        switches = [plain, offset if kind == "offset" else plain]
        started = time.monotonic()
        if kind == "same" and (pair // 4) % 2:
            # The first started is held up at once, most likely before it
            # takes the lock, so that the second usually ends first.
            processes = [start(binary, switches[0], directory)]
            processes[0].send_signal(signal.SIGSTOP)
            processes.append(start(binary, switches[1], directory))
            time.sleep(rng.uniform(0, 2 * single))
            processes[0].send_signal(signal.SIGCONT)
        else:
            processes = [start(binary, args, directory) for args in switches]
        if kind == "one killed at random":
            # Killed while it waits, while it holds the lock or after its
            # rename: the other run goes on (over a stale lock file) and
            # ends with 0; the exchange file holds the survivor's result of
            # the input or of the killed run's result.
            victim, survivor = processes[(pair // 4) % 2], processes[1 - (pair // 4) % 2]
            time.sleep(rng.uniform(0, 2.5 * single))
            if victim.poll() is None:
                victim.send_signal(signal.SIGKILL)
            victim.wait()
            status = survivor.wait()
            err = survivor.stderr.read()
            where = "pair %d (%s)" % (pair, kind)
            case.check(status == 0 and err == b"",
                       "%s: the survivor gave status %d %r" % (where, status, err[:200]))
            last = read(exchange)
            case.check(last in (after[("",)], after[("", "")]),
                       "%s: the exchange file is %s" % (where, describe(last, data)))
            own, _, others = leftovers(directory)
            case.check(others == [] and len(own) <= 1, "%s: left %s" % (where, entries(directory)))
            for p in processes:
                p.stderr.close()
            shutil.rmtree(directory, ignore_errors=True)
            continue
        # The run that ends first took the directory first; the exchange file
        # must hold its result now, or the other's made from it if that one
        # has replaced it meanwhile.
        pid, wait_status = os.wait()
        first = 0 if pid == processes[0].pid else 1
        now = read(exchange)
        other = processes[1 - first]
        status = os.waitstatus_to_exitcode(wait_status)
        processes[first].returncode = status
        # X ended first, Y is the other. A run may end after the other has
        # already taken over (a run's exit, with a sanitizer's leak check,
        # takes a while), so the order of the ends need not be the order
        # of the runs. The file must hold X's result of the input (and
        # later Y's result of that), X's result of Y's, or Y's of X's.
        x, y = " ".join(switches[first]), " ".join(switches[1 - first])
        x_alone, x_after_y, y_after_x = after[(x,)], after[(y, x)], after[(x, y)]
        where = "pair %d (%s)" % (pair, kind)
        case.check(status == 0, "%s: the first run to end gave status %d" % (where, status))
        case.check(now in (x_alone, x_after_y, y_after_x),
                   "%s: when the first run ended the exchange file is %s"
                   % (where, describe(now, data)))
        finishing["started first" if first == 0 else "started second"] += 1
        # Where the file must end up, given what it held at X's end.
        final = y_after_x if now in (x_alone, y_after_x) else x_after_y
        if kind == "killed":
            if other.poll() is None:
                other.send_signal(signal.SIGKILL)
            other.wait()
            last = read(exchange)
            if last == now:
                killed_before += 1
            else:
                killed_after_rename += 1
            case.check(last in (now, final), "%s: after the kill the exchange file is %s"
                       % (where, describe(last, data)))
            own, _, others = leftovers(directory)
            case.check(others == [] and len(own) <= 1, "%s: left %s" % (where, entries(directory)))
        else:
            other_status = other.wait()
            err = other.stderr.read()
            case.check(other_status == 0 and err == b"",
                       "%s: the second run gave status %d %r" % (where, other_status, err[:200]))
            case.check(read(exchange) == final, "%s: in the end the exchange file is %s"
                       % (where, describe(read(exchange), data)))
            case.check(entries(directory) == [EXCHANGE], "%s: left %s" % (where, entries(directory)))
        for p in processes:
            p.stderr.close()
        slowest = max(slowest, time.monotonic() - started)
        shutil.rmtree(directory, ignore_errors=True)
    case.check(finishing["started first"] > 0 and finishing["started second"] > 0,
               "both orders of finishing must occur: %s" % finishing)
    figure("concurrent: %d pairs on %d bytes, one run %.3f s (same switches, second killed when "
           "the first ended, second in offset mode, one killed at random); first to end: %s; "
           "the run killed at the other's end had changed the file %d times, not %d times; "
           "slowest pair %.3f s" % (pairs, len(data), single, finishing, killed_after_rename,
                                    killed_before, slowest))

    # A run that holds the lock for ever makes the next one give up.
    directory = case.fresh_dir("held")
    exchange = os.path.join(directory, EXCHANGE)
    write(exchange, data)
    import fcntl
    holder = os.open(os.path.join(directory, LOCK), os.O_RDONLY | os.O_CREAT, 0o644)
    fcntl.flock(holder, fcntl.LOCK_EX)
    started = time.monotonic()
    status, _, err = run(binary, [], directory, timeout=120)
    waited = time.monotonic() - started
    os.close(holder)
    case.check(status == 255 and err == CANNOT_OPEN_EXCHANGE,
               "lock held by another: status %d %r" % (status, err))
    case.check(read(exchange) == data and entries(directory) == sorted([EXCHANGE, LOCK]),
               "lock held by another: left %s" % entries(directory))
    case.check(5 <= waited <= 60, "lock held by another: gave up after %.1f s" % waited)
    figure("concurrent: with the lock held by another process the run gave up after %.1f s"
           % waited)

    # A file system without locks (flock failing with ENOLCK): the run does
    # its work unlocked and leaves no lock file.
    import errno
    import platform
    if platform.machine() in FLOCK:
        for args in ([], ["-t1"]):
            directory = case.fresh_dir("no-locks")
            exchange = os.path.join(directory, EXCHANGE)
            write(exchange, data)
            number = FLOCK[platform.machine()]
            status, _, err = run(binary, args, directory,
                                 preexec=failing_calls((number, number), errno.ENOLCK))
            produced = os.path.join(directory, WORK if args else EXCHANGE)
            case.check(status == 0 and err == b"" and read(produced) != data,
                       "no locks %s: status %d %r" % (args, status, err))
            case.check(entries(directory) == (sorted([EXCHANGE, WORK]) if args else [EXCHANGE]),
                       "no locks %s: left %s" % (args, entries(directory)))
        figure("concurrent: without locks on the file system the run went on unlocked")
    return case.finish()


def describe(content, data):
    if content == data:
        return "the input"
    return "neither the input nor a result (%d bytes)" % len(content)


# ---------------------------------------------------------------- links

def case_links(binary, options):
    """A hard or symbolic link in the work file's place, to a file outside
    the directory or to the exchange file itself. The run never opens what
    is there: a hard link is replaced by a rename (at levels above 0 and for
    the overflow) or left alone; a symbolic link is refused. The linked
    file's contents never change."""
    case = Case("links")
    data = crlf([b"hq", b"ci 0 0 5", b"ci 3 0 5", b"keep me"] * 40)
    over = b"\r\n" * (LINE_LIMIT + 1)
    victim_bytes = b"outside, unrelated\r\n"
    reference = {}
    for args in ([], ["-t1"]):
        directory = case.fresh_dir("reference")
        write(os.path.join(directory, EXCHANGE), data)
        run(binary, args, directory)
        reference[tuple(args)] = read(os.path.join(directory, WORK if args else EXCHANGE))
    # (label, arguments, input, RLIMIT_FSIZE or None)
    situations = [("t0", [], data, None), ("t1", ["-t1"], data, None),
                  ("write error t0", [], data, 100), ("write error t1", ["-t1"], data, 100),
                  ("overflow", [], over, None), ("overflow t1", ["-t1"], over, None)]
    runs = 0
    for link in ("hard", "symbolic"):
        for target in ("outside", "exchange"):
            for label, args, given, fsize in situations:
                where = "%s link to the %s file, %s" % (link, target, label)
                base = case.fresh_dir("links")
                directory = os.path.join(base, "work")
                os.mkdir(directory)
                exchange = os.path.join(directory, EXCHANGE)
                work = os.path.join(directory, WORK)
                write(exchange, given)
                # A second name for the linked file, outside the directory,
                # tells whether its contents changed.
                victim = os.path.join(base, "victim")
                if target == "outside":
                    write(victim, victim_bytes)
                else:
                    os.link(exchange, victim)
                victim_before = read(victim)
                linked_to = victim if target == "outside" else exchange
                if link == "hard":
                    os.link(linked_to, work)
                else:
                    os.symlink(linked_to, work)
                status, _, err = run(binary, args, directory,
                                     preexec=limited(fsize) if fsize else None)
                runs += 1
                case.check(read(victim) == victim_before, "%s: the linked file changed" % where)
                if link == "symbolic":
                    case.check(status == 255 and err == CANNOT_OPEN_WORK,
                               "%s: status %d %r" % (where, status, err))
                    case.check(os.path.islink(work) and read(exchange) == given,
                               "%s: the link or the exchange file changed" % where)
                    continue
                if fsize:
                    expected_status, expected_err = 1, CANNOT_WRITE
                elif given is over:
                    expected_status, expected_err = 1, b""
                else:
                    expected_status, expected_err = 0, b""
                case.check(status == expected_status and err == expected_err,
                           "%s: status %d %r" % (where, status, err))
                linked = os.path.lexists(work) and os.path.samefile(work, victim)
                if given is over:
                    case.check(not linked and read(work) == OVERFLOW,
                               "%s: the work file is not a new file with the overflow" % where)
                    case.check(read(exchange) == over, "%s: the exchange file changed" % where)
                elif fsize and not args:
                    case.check(linked and read(exchange) == given,
                               "%s: the link was touched or the input lost" % where)
                elif fsize:
                    case.check(not linked and read(work) == reference[("-t1",)][:fsize],
                               "%s: the work file is not what the size limit let through" % where)
                    case.check(read(exchange) == given, "%s: the input was lost" % where)
                elif args:
                    case.check(not linked and read(work) == reference[("-t1",)],
                               "%s: the work file is not a new file with the report" % where)
                    case.check(read(exchange) == given, "%s: the input was lost" % where)
                else:
                    # The result is in place, and the work file's name, as
                    # always at level 0, is gone: only the name was removed.
                    case.check(read(exchange) == reference[()] and not os.path.lexists(work),
                               "%s: the result is not in place or the work file is left" % where)
                case.check(set(entries(directory)) <= {EXCHANGE, WORK},
                           "%s: left %s" % (where, entries(directory)))

    # Links in the lock file's place: the lock file is never written, so a
    # hard link to another file changes nothing in it; a symbolic link is refused.
    for link in ("hard", "symbolic"):
        base = case.fresh_dir("lock-link")
        directory = os.path.join(base, "work")
        os.mkdir(directory)
        write(os.path.join(directory, EXCHANGE), data)
        victim = os.path.join(base, "victim")
        write(victim, victim_bytes)
        (os.link if link == "hard" else os.symlink)(victim, os.path.join(directory, LOCK))
        status, _, err = run(binary, [], directory)
        runs += 1
        case.check(read(victim) == victim_bytes, "%s link as lock file: victim changed" % link)
        if link == "hard":
            case.check(status == 0 and read(os.path.join(directory, EXCHANGE)) == reference[()],
                       "hard link as lock file: status %d %r" % (status, err))
        else:
            case.check(status == 255 and err == CANNOT_OPEN_EXCHANGE and
                       read(os.path.join(directory, EXCHANGE)) == data,
                       "symbolic link as lock file: status %d %r" % (status, err))
    figure("links: %d runs with a hard or symbolic link to an outside file or to the exchange "
           "file in the work file's place (levels 0 and 1, write errors, the overflow) and in "
           "the lock file's place; no linked file changed" % runs)
    return case.finish()


# ---------------------------------------------------------------- fsync

SYSCALLS = {"x86_64": (74, 75), "aarch64": (82, 83)}  # fsync, fdatasync
FLOCK = {"x86_64": 73, "aarch64": 32}


def failing_sync(error):
    """fsync and fdatasync fail with `error` (see failing_calls)."""
    import platform
    return failing_calls(SYSCALLS[platform.machine()], error)


def failing_calls(numbers, error):
    """Installs (in the child, before the program starts) a seccomp filter
    under which the system calls `numbers` (two of them) fail with `error`:
    the kernel answers for them, so it works on a static binary too."""
    import ctypes

    def apply():
        libc = ctypes.CDLL(None, use_errno=True)
        load_number, jump_equal, give = 0x20, 0x15, 0x06
        program = [(load_number, 0, 0, 0),
                   (jump_equal, 1, 0, numbers[0]), (jump_equal, 0, 1, numbers[1]),
                   (give, 0, 0, 0x00050000 | (error & 0xFFFF)),  # SECCOMP_RET_ERRNO
                   (give, 0, 0, 0x7FFF0000)]                      # SECCOMP_RET_ALLOW

        class Instruction(ctypes.Structure):
            _fields_ = [("code", ctypes.c_ushort), ("jt", ctypes.c_ubyte),
                        ("jf", ctypes.c_ubyte), ("k", ctypes.c_uint)]

        class Program(ctypes.Structure):
            _fields_ = [("len", ctypes.c_ushort), ("filter", ctypes.POINTER(Instruction))]
        table = (Instruction * len(program))(*[Instruction(*i) for i in program])
        if libc.prctl(38, 1, 0, 0, 0) != 0:                          # PR_SET_NO_NEW_PRIVS
            raise OSError(ctypes.get_errno(), "no_new_privs")
        if libc.prctl(22, 2, ctypes.byref(Program(len(program), table)), 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "seccomp filter")      # PR_SET_SECCOMP
    return apply


def traced_syncs(binary, args, directory):
    """The fsync and rename calls of a run, with the paths of their
    descriptors, as strace shows them; None without strace."""
    strace = shutil.which("strace")
    if strace is None:
        return None
    log = directory + ".strace"
    # The leak checker of a sanitized binary does not work under ptrace.
    env = dict(os.environ, ASAN_OPTIONS=":".join(
        filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"])))
    p = subprocess.run([strace, "-f", "-y", "-qq", "-o", log, "-e",
                        "trace=fsync,fdatasync,rename,renameat,renameat2", binary] + args,
                       cwd=directory, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, env=env)
    if p.returncode != 0 or not os.path.isfile(log):
        return None  # ptrace not allowed here
    calls = []
    for line in open(log, errors="replace"):
        match = re.search(r"(fsync|fdatasync|rename\w*)\((\d+<([^>]*)>)?", line)
        if match:
            calls.append((match.group(1), match.group(3)))
    return calls


def case_fsync(binary, options):
    """fsync failing (EIO, ENOSPC, EDQUOT) is a write error: status 1, the
    exchange file keeps its input. A run that succeeds synced its result
    before the rename and the directory after it."""
    import errno
    import platform
    case = Case("fsync")
    if platform.machine() not in SYSCALLS:
        figure("fsync: not run on %s (syscall numbers unknown)" % platform.machine())
        return case.finish()
    data = crlf([b"hq", b"lc2"] + crossing_circles(6) + [b"tail"])
    runs = 0
    order = "not traced (no strace, or ptrace not allowed)"
    for args in ([], ["-t1"]):
        for error in (errno.EIO, errno.ENOSPC, errno.EDQUOT):
            where = "fsync failing with %s %s" % (errno.errorcode[error], args)
            directory = case.fresh_dir("failing")
            exchange = os.path.join(directory, EXCHANGE)
            write(exchange, data)
            status, _, err = run(binary, args, directory, preexec=failing_sync(error))
            runs += 1
            case.check(status == 1 and err == CANNOT_WRITE, "%s: status %d %r" % (where, status, err))
            case.check(read(exchange) == data, "%s: the exchange file changed" % where)
            # At level 1 the run's report stays as the work file, as after any
            # write error; at level 0 nothing but the input is left.
            case.check(entries(directory) == (sorted([EXCHANGE, WORK]) if args else [EXCHANGE]),
                       "%s: left %s" % (where, entries(directory)))
        # The same filter letting everything through: the run succeeds, so
        # the failures above came from the injected error.
        directory = case.fresh_dir("passing")
        write(os.path.join(directory, EXCHANGE), data)
        status, _, err = run(binary, args, directory, preexec=failing_sync(0))
        runs += 1
        case.check(status == 0 and err == b"", "%s no error: status %d %r" % (args, status, err))
        # Order of the calls: the result synced, renamed, then the directory.
        directory = case.fresh_dir("order")
        write(os.path.join(directory, EXCHANGE), data)
        calls = traced_syncs(binary, args, directory)
        if calls is not None:
            runs += 1
            target = os.path.join(directory, WORK if args else EXCHANGE)
            synced = [k for k, (name, path) in enumerate(calls)
                      if name in ("fsync", "fdatasync") and path and OWN_FILE.match(
                          os.path.basename(path))]
            renamed = [k for k, (name, _) in enumerate(calls) if name.startswith("rename")]
            directory_synced = [k for k, (name, path) in enumerate(calls)
                                if name in ("fsync", "fdatasync") and path and
                                os.path.realpath(path) == os.path.realpath(directory)]
            case.check(synced and renamed and directory_synced and
                       synced[0] < renamed[-1] < directory_synced[-1],
                       "%s: calls %s" % (args, calls))
            case.check(os.path.isfile(target), "%s: no result under strace" % args)
            order = "own file synced, renamed, directory synced (strace)"
    figure("fsync: %d runs; EIO, ENOSPC and EDQUOT from fsync give status 1 with the input "
           "kept, at levels 0 and 1; order: %s" % (runs, order))
    return case.finish()


# ---------------------------------------------------------------- closed streams

def closing(descriptors, then=None):
    def apply():
        for d in descriptors:
            os.close(d)
        if then:
            then()
    return apply


def case_closed_streams(binary, options):
    """Descriptors 0 to 2 closed in every combination: the run gives the
    same files as with all three open (no file takes a standard number)."""
    case = Case("closed-streams")
    data = crlf([b"hq", b"lc2"] + crossing_circles(5) + [b"# comment", b"tail"])
    runs = 0
    for args in ([], ["-t1"], ["-t2"], ["-t3"]):
        directory = case.fresh_dir("open")
        write(os.path.join(directory, EXCHANGE), data)
        status, _, _ = run(binary, args, directory)
        expected = tree(directory)
        case.check(status == 0, "%s all open: status %d" % (args, status))
        for mask in range(1, 8):
            closed = [d for d in range(3) if mask & (1 << d)]
            where = "%s with %s closed" % (args, closed)
            directory = case.fresh_dir("closed")
            write(os.path.join(directory, EXCHANGE), data)
            p = subprocess.run([binary] + args, cwd=directory, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=closing(closed), timeout=60)
            runs += 1
            case.check(p.returncode == 0, "%s: status %d" % (where, p.returncode))
            case.check(tree(directory) == expected, "%s: the files differ" % where)
    # A failure with standard error closed still ends with its status and
    # creates nothing.
    directory = case.fresh_dir("missing")
    p = subprocess.run([binary], cwd=directory, preexec_fn=closing([0, 1, 2]), timeout=60)
    runs += 1
    case.check(p.returncode == 255 and entries(directory) == [],
               "missing exchange file, all closed: status %d, left %s"
               % (p.returncode, entries(directory)))
    figure("closed-streams: %d runs, descriptors 0-2 closed in all 7 combinations at levels "
           "0 to 3, files equal to those of a run with all open" % runs)
    return case.finish()


# ---------------------------------------------------------------- memory

def case_memory(binary, options):
    """Too little address space: status 1 and the program's own message, the
    input kept and nothing left behind."""
    case = Case("memory")
    if options.sanitized:
        # The sanitizers reserve terabytes of address space up front.
        figure("memory: not run on a sanitized binary")
        return case.finish()
    data = large_input(LINE_LIMIT)
    tried = refused = 0
    for mib in (5, 8, 12):
        directory = case.fresh_dir("memory-%d" % mib)
        exchange = os.path.join(directory, EXCHANGE)
        write(exchange, data)

        def limit(size=mib << 20):
            resource.setrlimit(resource.RLIMIT_AS, (size, size))
        for args in ([], ["-t1"]):
            status, _, err = run(binary, args, directory, preexec=limit)
            tried += 1
            where = "%d MiB of address space %s" % (mib, args)
            if status == 0:
                continue  # enough after all; the smaller limits must refuse
            refused += 1
            case.check(status == 1 and err == b"Not enough memory \n",
                       "%s: status %d %r" % (where, status, err[:300]))
            case.check(read(exchange) == data and entries(directory) == [EXCHANGE],
                       "%s: left %s" % (where, entries(directory)))
    case.check(refused >= 2, "no run ran out of memory: %d of %d" % (refused, tried))
    figure("memory: %d of %d runs under 5, 8 and 12 MiB of address space ran out, each with "
           "status 1, its message and the input kept" % (refused, tried))
    return case.finish()


CASES = {
    "kill9": case_kill9,
    "write-limit": case_write_limit,
    "directories": case_directories,
    "odd-files": case_odd_files,
    "permissions": case_permissions,
    "edge-values": case_edge_values,
    "oversized": case_oversized,
    "shrinking": case_shrinking,
    "concurrent": case_concurrent,
    "links": case_links,
    "fsync": case_fsync,
    "closed-streams": case_closed_streams,
    "memory": case_memory,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--sanitized", action="store_true",
                        help="the binary carries sanitizers: allow their memory overhead")
    parser.add_argument("case", choices=sorted(CASES))
    options = parser.parse_args()
    options.binary = os.path.abspath(options.binary)
    if not os.access(options.binary, os.X_OK):
        print("not an executable: %s" % options.binary)
        return 2
    try:
        return CASES[options.case](options.binary, options)
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1


if __name__ == "__main__":
    sys.exit(main())

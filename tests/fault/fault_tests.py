#!/usr/bin/env python3
"""Fault injection against the real discveil binary.

Each case runs the program in fresh temporary directories and checks what it
leaves on disk when the process is killed, when the disk refuses writes,
when names are taken by directories, FIFOs, sockets or links to devices,
when the exchange file is read-only, on numbers at the edges with every
switch form, on inputs far beyond the line limit, and when the exchange file
is cut short while the program reads it.

    fault_tests.py --binary PATH [--sanitized] CASE

CASE is one of: kill9, write-limit, directories, odd-files, permissions,
edge-values, oversized, shrinking.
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
    outcomes = {"input": 0, "result": 0, "finished before the kill": 0}
    partial_work_files = 0
    directory = case.fresh_dir("killed")
    exchange = os.path.join(directory, EXCHANGE)
    deadline = time.monotonic() + float(os.environ.get("FAULT_KILL_SECONDS", "600"))
    done = 0
    for iteration in range(iterations):
        if time.monotonic() > deadline:
            break
        for name in entries(directory):
            os.remove(os.path.join(directory, name))
        write(exchange, data)
        # Half the kills anywhere in the run, half near its end, where the
        # work file is closed and the exchange file replaced.
        delay = rng.uniform(0, duration * 1.15) if iteration % 2 else \
            rng.uniform(duration * 0.75, duration * 1.1)
        process = subprocess.Popen([binary], cwd=directory, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        finished = process.poll() is not None
        if not finished:
            process.send_signal(signal.SIGKILL)
        status = process.wait()
        done += 1
        left = read(exchange) if os.path.isfile(exchange) else None
        if finished:
            outcomes["finished before the kill"] += 1
            case.check(status == 0 and left == result,
                       "iteration %d: run ended by itself with status %d, exchange file %s"
                       % (iteration, status, "the result" if left == result else "wrong"))
        elif left == data:
            outcomes["input"] += 1
        elif left == result:
            outcomes["result"] += 1
        else:
            case.check(False, "iteration %d: killed after %.4f s, exchange file is %s"
                       % (iteration, delay, "missing" if left is None
                          else "neither input nor result (%d bytes)" % len(left)))
            continue
        names = entries(directory)
        case.check(set(names) <= {EXCHANGE, WORK},
                   "iteration %d: unexpected files %s" % (iteration, names))
        if WORK in names:
            partial_work_files += 1
        # A run after the kill repairs nothing by hand and still gives the result.
        if iteration % 40 == 0 and left == data:
            status, _, _ = run(binary, [], directory)
            case.check(status == 0 and read(exchange) == result,
                       "iteration %d: the run after the kill did not give the result" % iteration)
    case.check(done >= min(iterations, 200), "only %d kill iterations within the time bound" % done)
    case.check(outcomes["input"] > 0 and outcomes["result"] + outcomes["finished before the kill"] > 0,
               "the kills must land both before and after the replacement: %s" % outcomes)
    figure("kill9: %d iterations; exchange file afterwards: %d times the input, %d times the "
           "result (killed after the rename), %d runs finished first; %d partial work files left"
           % (done, outcomes["input"], outcomes["result"], outcomes["finished before the kill"],
              partial_work_files))
    return case.finish()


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


CASES = {
    "kill9": case_kill9,
    "write-limit": case_write_limit,
    "directories": case_directories,
    "odd-files": case_odd_files,
    "permissions": case_permissions,
    "edge-values": case_edge_values,
    "oversized": case_oversized,
    "shrinking": case_shrinking,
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

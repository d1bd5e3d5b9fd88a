#!/usr/bin/env python3
"""The Windows release zip, used the way its user guide says, under Wine.

    zip_test.py --zip build/windows/discveil-<version>-win64.zip

It unpacks the zip into a fresh directory and checks the listing and the
text files (CR LF line ends, UTF-8 with a byte-order mark for the guides,
code page 932 for the batch files). It then runs Wine as a Japanese Windows
(a ja_JP.UTF-8 locale made for the run: code page 932 in the console) and
installs the folder where a Japanese user might: C:\\Users\\田中 太郎\\図面 2027\\
discveil, a path with blanks and kanji, with a %TEMP% that holds a blank.
There it types the command lines of the guides' section "3. Try it" into
Wine's cmd, exactly as they stand in the guides (the English and the
Japanese guide must list the same lines), with C:\\discveil read as that
folder, as the guides tell the user to. The result must be what the rules
give for the sample (tests/e2e/second_implementation.py, an implementation of the rules of
its own, computes it), the result lines the guides show must be in it, the
pictures must be the one beside the guides, and discveil-check.bat must
keep its copy, open its picture and print its summary. Last, every batch
file is run as the CAD program runs it where discveil fails (no exchange
file, a read-only one, more than 50000 lines): the window must wait for a
key with the message, show the work file's first line on status 1, and
pass the exit status on.

Needs wine; WINEPREFIX as scripts/ci/windows-stage.sh sets it (the prefix of
build/windows by default). Exit status 0 when every check held.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(TOP, "tests", "e2e"))
import second_implementation  # noqa: E402

WINE_RUN = os.path.join(TOP, "cmake", "wine-run.sh")
SAMPLE = os.path.join(TOP, "examples", "JWC_TEMP.TXT")
PACKAGING = os.path.join(TOP, "packaging")
BOM = b"\xef\xbb\xbf"
SVG = "{http://www.w3.org/2000/svg}"

FOLDER = "discveil/"
BATCH_FILES = ("discveil.bat", "discveil-check.bat", "discveil-all.bat")
LISTING = {
    "discveil.exe", "discveil-view.exe", "README-ja.txt", "README-en.txt",
    "before-after.svg", "CHANGELOG.txt", "LICENSE.txt", "sample/JWC_TEMP.TXT",
} | set(BATCH_FILES)
GUIDES = ("README-en.txt", "README-ja.txt")
# (file, starts with a byte-order mark, encoding)
TEXT_FILES = [("README-en.txt", True, "utf-8"), ("README-ja.txt", True, "utf-8"),
              ("CHANGELOG.txt", True, "utf-8"), ("LICENSE.txt", False, "ascii")] + \
             [(name, False, "cp932") for name in BATCH_FILES]
# The guides' example of a copy of the batch file that the user makes.
USER_COPIES = {"discveil-offset.bat"}

# Where a Japanese user might unpack the zip, and that user's %TEMP%: blanks
# and kanji in both (Wine's C:\users is the Unix folder drive_c/users).
USER = "田中 太郎"
INSTALL = "C:\\users\\%s\\図面 2027\\discveil" % USER
TEMP = "C:\\users\\%s\\AppData\\Local\\Temp" % USER
CHECK_COPY = "discveil-before.txt"
CHECK_PICTURE = "discveil-preview.svg"
# What discveil-check.bat opens its picture with: an association of .svg
# made for the run, which writes the name it is given into OPENED.
OPENED = "C:\\discveil-opened.txt"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def read(path):
    with open(path, "rb") as f:
        return f.read()


def crlf_only(data):
    """Every line end is CR LF, and the text ends with one."""
    return data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b"") \
        and b"\r" not in data.replace(b"\r\n", b"")


def unpack(zip_path, into):
    with zipfile.ZipFile(zip_path) as z:
        names = z.namelist()
        check(all(n.startswith(FOLDER) for n in names),
              "everything in the zip lies in %s: %s" % (FOLDER, names))
        files = {n[len(FOLDER):] for n in names if not n.endswith("/")}
        check(files == LISTING, "the zip holds %s, expected %s"
              % (sorted(files), sorted(LISTING)))
        z.extractall(into)
        for info in z.infolist():
            print("  %9d  %s" % (info.file_size, info.filename))
    return os.path.join(into, FOLDER.rstrip("/"))


def section(text, number):
    """The lines of the guide's section `number` (after its underline)."""
    lines = text.split("\r\n")
    start = None
    for k, line in enumerate(lines):
        if re.match(r"^%d\. \S" % number, line) and k + 1 < len(lines) \
                and re.match(r"^-{3,}$", lines[k + 1]):
            start = k + 2
        elif start is not None and re.match(r"^%d\. \S" % (number + 1), line):
            return lines[start:k]
    return lines[start:] if start is not None else []


def try_it_steps(guide_text):
    """The command lines of section 3: indented by exactly four blanks."""
    return [line[4:] for line in section(guide_text, 3)
            if line.startswith("    ") and not line.startswith("     ")]


def shown_result_lines(guide_text):
    """The result lines that section 3 shows: indented by six blanks."""
    return [line[6:] for line in section(guide_text, 3)
            if line.startswith("      ci ")]


class Japanese:
    """Wine's environment as a Japanese Windows: a ja_JP.UTF-8 locale, made
    for the run with localedef, gives code page 932 in the console."""

    def __init__(self, scratch):
        self.env = dict(os.environ)
        self.env.pop("LC_ALL", None)
        locales = os.path.join(scratch, "locales")
        os.makedirs(locales, exist_ok=True)
        made = subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8",
                               os.path.join(locales, "ja_JP.UTF-8")], capture_output=True)
        self.ready = made.returncode == 0
        check(self.ready, "cannot make a ja_JP.UTF-8 locale for Wine: %r" % made.stderr)
        self.env.update({"LOCPATH": locales, "LANG": "ja_JP.UTF-8"})

    def run(self, args, cwd, keys=None, timeout=120):
        done = subprocess.run([WINE_RUN] + args, cwd=cwd, env=self.env, capture_output=True,
                              stdin=keys if keys is not None else subprocess.DEVNULL,
                              timeout=timeout)
        return done.returncode, done.stdout, done.stderr

    def start(self, args, cwd):
        return subprocess.Popen([WINE_RUN] + args, cwd=cwd, env=self.env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def unix_path(self, windows_path, cwd):
        _, out, _ = self.run(["winepath", "-u", windows_path], cwd)
        return out.decode("utf-8").strip()


def console_text(out, err):
    """What the window showed: cmd writes in the console's code page."""
    return (out + err).decode("cp932", "replace").replace("\r\n", "\n")


def check_batch_file(folder, name):
    """A batch file is cmd's bytes: code page 932, exactly the source's text,
    and no double-byte character whose second byte cmd would take for one of
    its own signs."""
    data = read(os.path.join(folder, name))
    source = read(os.path.join(PACKAGING, name)).decode("utf-8").replace("\r\n", "\n")
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as e:
        check(False, "%s is not in code page 932: %s" % (name, e))
        return
    check(text.replace("\r\n", "\n") == source,
          "%s is not packaging/%s in code page 932" % (name, name))
    k = 0
    while k < len(data):
        if data[k] >= 0x80 and not 0xA1 <= data[k] <= 0xDF:
            check(k + 1 < len(data) and chr(data[k + 1]) not in "%^&|<>\"",
                  "%s: the second byte of %r at %d is a sign of cmd's"
                  % (name, data[k:k + 2].decode("cp932", "replace"), k))
            k += 2
        else:
            k += 1


def check_text_files(folder, version):
    for name, bom, encoding in TEXT_FILES:
        data = read(os.path.join(folder, name))
        check(data.startswith(BOM) == bom,
              "%s %s a UTF-8 byte-order mark" % (name, "lacks" if bom else "starts with"))
        body = data[len(BOM):] if bom else data
        check(crlf_only(body), "%s: not every line ends with CR LF" % name)
        try:
            text = body.decode(encoding)
        except UnicodeDecodeError as e:
            check(False, "%s is not %s: %s" % (name, encoding, e))
            continue
        check("@VERSION@" not in text, "%s: version left unfilled" % name)
    for name in BATCH_FILES:
        check_batch_file(folder, name)
    for name in GUIDES:
        text = read(os.path.join(folder, name))[len(BOM):].decode("utf-8")
        check(text.startswith("discveil %s " % version),
              "%s does not begin with the version %s: %r" % (name, version, text[:40]))
        for path in re.findall(r"C:\\discveil\\([\w.\\-]+)", text):
            relative = path.rstrip(".").replace("\\", "/")
            if relative in USER_COPIES:
                continue
            check(os.path.exists(os.path.join(folder, relative)),
                  "%s names C:\\discveil\\%s, which the zip does not hold" % (name, path))
        # Every command line the guide shows quotes its paths.
        for line in text.split("\r\n"):
            command = line.strip()
            if not command.startswith(("copy ", "mkdir ", "cd ", '"', "start ", "notepad ")):
                continue
            unquoted = re.sub(r'"[^"]*"', "", command)
            check("\\" not in unquoted and "%TEMP%" not in unquoted,
                  "%s: a path without quotes in the command %r" % (name, command))
    ja = read(os.path.join(folder, "README-ja.txt"))[len(BOM):].decode("utf-8")
    for words in ("円の包絡処理の限度を越えました(N)", "要素数オーバー    MAX=50000", "インストール",
                  "外部コマンド", CHECK_COPY, CHECK_PICTURE, "Shift_JIS", "元に戻す"):
        check(words in ja, "README-ja.txt lacks %r" % words)
    en = read(os.path.join(folder, "README-en.txt"))[len(BOM):].decode("utf-8")
    for words in ("circle occlusion limit exceeded (N)", "element count over MAX=50000",
                  CHECK_COPY, CHECK_PICTURE, "Shift_JIS", "Undoing"):
        check(words in en, "README-en.txt lacks %r" % words)
    check(read(os.path.join(folder, "sample", "JWC_TEMP.TXT")) == read(SAMPLE),
          "sample\\JWC_TEMP.TXT is not the bundled example")


def drawing_groups(root, prefix=""):
    """Each drawing group of a discveil-view picture: its attributes and its
    children's tags, attributes and text, by id without the prefix."""
    groups = {}
    for g in root.iter(SVG + "g"):
        gid = g.get("id") or ""
        if not gid.startswith(prefix):
            continue
        attributes = {k: v for k, v in g.attrib.items() if k != "id"}
        children = [(c.tag, dict(c.attrib), (c.text or "").strip()) for c in g]
        groups[gid[len(prefix):]] = (attributes, children)
    return groups


def batch_switches(folder, name="discveil.bat"):
    """The switches on the batch file's discveil.exe line."""
    text = read(os.path.join(folder, name)).decode("cp932")
    lines = [x for x in text.split("\r\n") if x.startswith('"%~dp0discveil.exe"')]
    check(len(lines) == 1, "%s has %d discveil.exe lines" % (name, len(lines)))
    return lines[0].split()[1:] if lines else []


class Association:
    """.svg files opened by a command that writes the file's name into
    OPENED, for the run; removed afterwards. Left out when the prefix has
    an association for .svg already."""

    def __init__(self, wine, scratch, drive_c):
        self.wine, self.scratch = wine, scratch
        self.opened = os.path.join(drive_c, "discveil-opened.txt")
        status, _, _ = wine.run(["reg", "query", "HKEY_CLASSES_ROOT\\.svg"], scratch)
        self.made = status != 0
        if self.made:
            self._regedit('[HKEY_CLASSES_ROOT\\.svg]\r\n@="discveil.testpicture"\r\n\r\n'
                          '[HKEY_CLASSES_ROOT\\discveil.testpicture\\shell\\open\\command]\r\n'
                          '@="C:\\\\windows\\\\system32\\\\cmd.exe /c echo %1> '
                          + OPENED.replace("\\", "\\\\") + '"\r\n')
        else:
            print("  (the prefix opens .svg files already: the picture's opening is not checked)")

    def _regedit(self, body):
        path = os.path.join(self.scratch, "association.reg")
        with open(path, "wb") as f:
            f.write(("REGEDIT4\r\n\r\n" + body).encode("ascii"))
        self.wine.run(["regedit", "/s", path], self.scratch)

    def forget(self):
        if os.path.exists(self.opened):
            os.remove(self.opened)

    def opened_name(self):
        """The name the last opening was given, or None; it may come a moment
        after the batch file ended, since start does not wait."""
        for _ in range(50):
            if os.path.exists(self.opened):
                text = read(self.opened).decode("cp932", "replace").strip()
                if text:
                    return text
            time.sleep(0.1)
        return None

    def remove(self):
        self.forget()
        if self.made:
            self._regedit("[-HKEY_CLASSES_ROOT\\.svg]\r\n\r\n"
                          "[-HKEY_CLASSES_ROOT\\discveil.testpicture]\r\n")


def typed_keys(steps, temp):
    """What the user types: %TEMP% as it is for that user (not a step of the
    guide: the user's own environment), the steps, an Enter where a batch
    file waits for a key, and "exit"."""
    lines = ['set "TEMP=%s"' % temp]
    for step in steps:
        lines.append(step)
        if "discveil-check.bat" in step:
            lines.append("")  # the key the window waits for
    return "".join(line + "\r\n" for line in lines + ["exit"]).encode("cp932")


def follow_the_guide(wine, folder, association):
    en = read(os.path.join(folder, "README-en.txt"))[len(BOM):].decode("utf-8")
    ja = read(os.path.join(folder, "README-ja.txt"))[len(BOM):].decode("utf-8")
    steps = try_it_steps(en)
    check(len(steps) >= 4, "section 3 of README-en.txt lists %d command lines" % len(steps))
    check(try_it_steps(ja) == steps, "the guides' try-it lines differ:\n  %s\n  %s"
          % (steps, try_it_steps(ja)))
    check(any("discveil-check.bat" in step for step in steps),
          "section 3 does not try discveil-check.bat")
    shown = shown_result_lines(en)
    check(shown and shown_result_lines(ja) == shown,
          "the guides show different result lines: %s / %s" % (shown, shown_result_lines(ja)))

    # The folder the steps work in: made fresh by the first step.
    temp = wine.unix_path(TEMP + "\\discveil-try", folder)
    check(temp.startswith("/"), "cannot find %s\\discveil-try: %r" % (TEMP, temp))
    shutil.rmtree(temp, ignore_errors=True)

    # As the guide says: C:\discveil read as the folder it was unpacked into.
    steps = [step.replace("C:\\discveil", INSTALL) for step in steps]
    print("try it, as typed into cmd (%%TEMP%% is %s):" % TEMP)
    for step in steps:
        print("  > " + step)
    # Typed lines reach cmd from a file: Wine's cmd takes only the first
    # line of what a pipe holds at once.
    typed = os.path.join(os.path.dirname(folder), "typed.txt")
    with open(typed, "wb") as f:
        f.write(typed_keys(steps, TEMP))
    association.forget()
    started = time.monotonic()
    with open(typed, "rb") as keys:
        status, out, err = wine.run(["cmd"], os.path.dirname(folder), keys=keys)
    print("  (cmd ended with status %d after %.1f s)" % (status, time.monotonic() - started))
    console = console_text(out, err)
    print("  the window showed:")
    for line in console.split("\n"):
        if line.strip():
            print("  | " + line)
    check("ended with status" not in console and "Cannot" not in console
          and "構文" not in console and "syntax" not in console.lower(),
          "the run reported a failure:\n" + console)

    left = sorted(os.listdir(temp)) if os.path.isdir(temp) else []
    expected = sorted(["JWC_TEMP.TXT", "before.txt", "preview.svg", CHECK_COPY, CHECK_PICTURE])
    check(left == expected, "the try-it folder holds %s, expected %s" % (left, expected))
    if left != expected:
        return
    sample = read(SAMPLE)
    check(read(os.path.join(temp, "before.txt")) == sample, "before.txt is not the sample")
    check(read(os.path.join(temp, CHECK_COPY)) == sample,
          "%s is not the exchange file as it was before the run" % CHECK_COPY)

    expected_status, _, _, files = second_implementation.model_run({"JWC_TEMP.TXT": sample},
                                                   batch_switches(folder))
    check(batch_switches(folder, "discveil-check.bat") == batch_switches(folder),
          "discveil-check.bat runs discveil.exe with other switches than discveil.bat")
    check(batch_switches(folder, "discveil-all.bat") == ["--all"] + batch_switches(folder),
          "discveil-all.bat is not discveil.bat with --all: %s"
          % batch_switches(folder, "discveil-all.bat"))
    result = read(os.path.join(temp, "JWC_TEMP.TXT"))
    check(expected_status == 0 and result == files["JWC_TEMP.TXT"],
          "JWC_TEMP.TXT is not the result the rules give for the sample:\n%r\n%r"
          % (result, files.get("JWC_TEMP.TXT")))
    lines = result.decode("latin-1").split("\r\n")
    for line in shown:
        check(line in lines, "the guides show a result line that the run did not give: " + line)
    for words in ('"ci 100 0 10 30 150 1 0"', '" 0 -30 120 -30"'):
        check(words.strip('"') in lines, "the guides say %s comes back unchanged" % words)
    check(lines[0] == "hd", "the guides say hq becomes hd; the first line is %r" % lines[0])

    picture = ET.parse(os.path.join(folder, "before-after.svg")).getroot()
    shipped = drawing_groups(picture, "after-")
    segment = re.compile(r"^ -?[\d.]+ -?[\d.]+ -?[\d.]+ -?[\d.]+$")
    drawable = sum(1 for x in lines if x.startswith("ci ") or segment.match(x))
    for name in ("preview.svg", CHECK_PICTURE):
        mine = drawing_groups(ET.parse(os.path.join(temp, name)).getroot())
        check(sorted(mine) == ["input", "legend", "result"] and mine == shipped,
              "%s is not the right half of before-after.svg" % name)
        solid = len(mine.get("result", ({}, []))[1])
        check(solid == drawable, "%s draws %d solid shapes for the result's %d records"
              % (name, solid, drawable))

    # The sample: four closed circles in, one left whole (the small circle
    # over the pipes), so three were cut; no limit is near.
    for words in ("circles cut (or hidden whole): 3", "切断した円（全部隠れた円を含む）: 3",
                  "limit: not reached", "限度: 達していません", "exit status 0",
                  TEMP + "\\discveil-try\\" + CHECK_PICTURE):
        check(words in console, "discveil-check.bat's summary lacks %r" % words)
    if association.made:
        check(association.opened_name() == TEMP + "\\discveil-try\\" + CHECK_PICTURE,
              "discveil-check.bat opened %r, not its picture" % association.opened_name())


def sixteen_circles():
    """16 closed circles far apart: the 16th is refused by the limit."""
    records = "".join("ci %d 0 1\r\n" % (10 * k) for k in range(16))
    return ("hq\r\n" + records).encode("ascii")


OVERFLOW = "he  要素数オーバー    MAX=50000"
FAILURES = [
    # (label, files, read-only, status, words the window must show)
    ("no JWC_TEMP.TXT", {}, False, 255, ["Cannot open file: JWC_TEMP.TXT",
                                          "終了コード -1", "ended with status -1"]),
    ("read-only JWC_TEMP.TXT", {"JWC_TEMP.TXT": None}, True, 255,
     ["Cannot open file: JWC_TEMP.TXT", "終了コード -1", "ended with status -1"]),
    ("more than 50000 lines", {"JWC_TEMP.TXT": b"\r\n" * 50001}, False, 1,
     ["終了コード 1", "ended with status 1", "first line of the work file JWC_TEMP.$$$",
      "  " + OVERFLOW]),
]


def failures_of(batch_name):
    """FAILURES as they are for one batch file: discveil-all.bat (--all)
    takes 1000000 lines and refuses one more."""
    if batch_name != "discveil-all.bat":
        return FAILURES
    return FAILURES[:2] + [
        ("more than 1000000 lines", {"JWC_TEMP.TXT": b"\r\n" * 1000001}, False, 1,
         ["終了コード 1", "ended with status 1", "first line of the work file JWC_TEMP.$$$",
          "  " + OVERFLOW.replace("MAX=50000", "MAX=1000000")]),
    ]


def fresh_work_folder(wine, scratch_windows, label, files, read_only):
    """A new folder under the user's %TEMP% holding `files` (None: the sample)."""
    work = wine.unix_path(scratch_windows, os.sep)
    work = tempfile.mkdtemp(prefix="ジョブ " + re.sub(r"\W+", "-", label) + " ", dir=work)
    for name, data in files.items():
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(read(SAMPLE) if data is None else data)
        if read_only:
            os.chmod(path, 0o444)  # Wine shows a file without write permission as read-only
    return work


def run_waiting(wine, batch, work):
    """Runs the batch file where the CAD program would; it must wait for a
    key. Returns (waited, status, window text)."""
    process = wine.start(["cmd", "/c", batch], work)
    time.sleep(3)
    waiting = process.poll() is None
    out, err = process.communicate(b"\r\n", timeout=60)
    return waiting, process.returncode, console_text(out, err)


def batch_files_when_discveil_fails(wine, folder, association):
    """Every batch file run as the CAD program runs it, where discveil fails."""
    for batch_name in BATCH_FILES:
        batch = INSTALL + "\\" + batch_name
        for label, files, read_only, status, words in failures_of(batch_name):
            work = fresh_work_folder(wine, TEMP, label, files, read_only)
            before = {n: read(os.path.join(work, n)) for n in os.listdir(work)}
            waited, got, console = run_waiting(wine, batch, work)
            what = "%s, %s" % (batch_name, label)
            check(waited, "%s: the window did not wait for a key" % what)
            check(got == status, "%s: status %d passed on, expected %d" % (what, got, status))
            for w in words:
                check(w in console, "%s: the window lacks %r:\n%s" % (what, w, console))
            check(("first line of the work file" in console) == (status == 1),
                  "%s: the work file's first line shown only on status 1:\n%s" % (what, console))
            if "JWC_TEMP.TXT" in before:
                check(read(os.path.join(work, "JWC_TEMP.TXT")) == before["JWC_TEMP.TXT"],
                      "%s: JWC_TEMP.TXT changed" % what)
            if batch_name == "discveil-check.bat" and "JWC_TEMP.TXT" in before:
                check(read(os.path.join(work, CHECK_COPY)) == before["JWC_TEMP.TXT"],
                      "%s: %s is not the input" % (what, CHECK_COPY))
                check(not os.path.exists(os.path.join(work, CHECK_PICTURE)),
                      "%s: a picture was drawn of a run that failed" % what)
            if read_only and batch_name == "discveil-check.bat":
                # The copy of a read-only file must not stop the next copy:
                # copy carries the attribute over, and Windows refuses to
                # replace a read-only file (Wine shows it as a file without
                # write permission, but lets root replace it all the same).
                check(os.stat(os.path.join(work, CHECK_COPY)).st_mode & 0o200,
                      "%s: %s is read-only" % (what, CHECK_COPY))
                waited, got, console = run_waiting(wine, batch, work)
                check(got == status and "Could not keep the copy" not in console,
                      "%s, run twice: status %d:\n%s" % (what, got, console))
            print("  %s: waited for a key: %s; status %d; window: %r"
                  % (what, waited, got, " ".join(console.split())))

    # discveil.bat on success: no waiting, status 0.
    work = fresh_work_folder(wine, TEMP, "works", {"JWC_TEMP.TXT": None}, False)
    started = time.monotonic()
    status, out, err = wine.run(["cmd", "/c", INSTALL + "\\discveil.bat"], work, timeout=30)
    check(status == 0 and out.strip() == b"" and err.strip() == b"",
          "discveil.bat, success: status %d, window %r %r" % (status, out, err))
    print("  discveil.bat, success: status %d after %.1f s, nothing shown"
          % (status, time.monotonic() - started))

    # discveil-check.bat on success with a limit reached: waits, says so,
    # draws, and the result is what the rules give.
    work = fresh_work_folder(wine, TEMP, "limit", {"JWC_TEMP.TXT": sixteen_circles()}, False)
    association.forget()
    waited, status, console = run_waiting(wine, INSTALL + "\\discveil-check.bat", work)
    _, _, _, files = second_implementation.model_run({"JWC_TEMP.TXT": sixteen_circles()},
                                     batch_switches(folder, "discveil-check.bat"))
    check(waited and status == 0, "discveil-check.bat, limit: waited %s, status %d"
          % (waited, status))
    check(read(os.path.join(work, "JWC_TEMP.TXT")) == files["JWC_TEMP.TXT"],
          "discveil-check.bat, limit: the result is not what the rules give")
    # 16 circles apart from each other: none is cut, the 16th is refused.
    for words in ("circles cut (or hidden whole): 0", "limit reached: 1 circles left",
                  "限度に達しました: 円 1 個"):
        check(words in console, "discveil-check.bat, limit: the window lacks %r:\n%s"
              % (words, console))
    check(os.path.exists(os.path.join(work, CHECK_PICTURE)),
          "discveil-check.bat, limit: no picture")
    print("  discveil-check.bat, limit: waited %s; status %d; window: %r"
          % (waited, status, " ".join(console.split())))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zip", required=True)
    options = parser.parse_args()
    os.environ.setdefault("WINEDEBUG", "-all")
    os.environ.setdefault("WINEPREFIX", os.path.join(TOP, "build", "windows", "wineprefix"))
    drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
    if not os.path.isdir(drive_c):
        print("zip_test: no Wine prefix at %s (scripts/ci/windows-stage.sh makes it)"
              % os.environ["WINEPREFIX"])
        return 1
    # The user's folder under C:\users, made by this test and removed by it.
    home = os.path.join(drive_c, "users", USER)
    if os.path.lexists(home):
        print("zip_test: %s exists and is not this test's; not touching it" % home)
        return 1

    scratch = tempfile.mkdtemp(prefix="discveil-zip-test-")
    association = None
    try:
        print("unpacked into %s:" % scratch)
        folder = unpack(options.zip, scratch)
        if failures:
            return 1
        wine = Japanese(scratch)
        if not wine.ready:
            return 1
        drawings = os.path.join(home, "図面 2027")
        os.makedirs(drawings)
        os.makedirs(os.path.join(home, "AppData", "Local", "Temp"))
        os.symlink(folder, os.path.join(drawings, "discveil"))
        _, out, _ = wine.run([INSTALL + "\\discveil.exe", "--version"], scratch)
        version = out.decode().strip().split(" ")[-1]
        check(re.match(r"^\d+\.\d+\.\d+$", version) is not None, "version %r" % out)
        check(os.path.basename(options.zip) == "discveil-%s-win64.zip" % version,
              "the zip's name does not carry the version %s" % version)
        check_text_files(folder, version)
        association = Association(wine, scratch, drive_c)
        follow_the_guide(wine, folder, association)
        print("the batch files when discveil fails, and discveil-check.bat at a limit:")
        batch_files_when_discveil_fails(wine, folder, association)
    finally:
        if association is not None:
            association.remove()
        if os.path.lexists(home):
            for root, dirs, files in os.walk(home):
                for name in files:
                    os.chmod(os.path.join(root, name), 0o644)
            shutil.rmtree(home, ignore_errors=True)
        if failures:
            print("kept for inspection: %s" % scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)
    print("zip_test: %s" % ("passed" if not failures else "%d checks FAILED" % len(failures)))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())

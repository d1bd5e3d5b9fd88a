#!/usr/bin/env python3
"""The Windows release zip, used the way its user guide says, under Wine.

    zip_test.py --zip build/windows/discveil-<version>-win64.zip

It unpacks the zip into a fresh directory, checks the listing and the text
files (CR LF line ends, UTF-8 with a byte-order mark for the guides), makes
that directory Wine's C:\\discveil, and then types the command lines of the
guides' section "3. Try it" into Wine's cmd, exactly as they stand in the
guides (the English and the Japanese guide must list the same lines). The
result must be what the rules give for the sample (tests/e2e/model.py, an
implementation of the rules of its own, computes it), the result lines the
guides show must be in it, and the picture must be the one beside the
guides. Last, the batch file must keep the window open with the message
when discveil fails, and pass the exit status on.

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
import model  # noqa: E402

WINE_RUN = os.path.join(TOP, "cmake", "wine-run.sh")
SAMPLE = os.path.join(TOP, "examples", "JWC_TEMP.TXT")
BOM = b"\xef\xbb\xbf"
SVG = "{http://www.w3.org/2000/svg}"

FOLDER = "discveil/"
LISTING = {
    "discveil.exe", "discveil-view.exe", "discveil.bat", "discveil-all.bat", "README-ja.txt",
    "README-en.txt",
    "before-after.svg", "CHANGELOG.txt", "LICENSE.txt", "sample/JWC_TEMP.TXT",
}
GUIDES = ("README-en.txt", "README-ja.txt")
# (file, starts with a byte-order mark, pure ASCII)
TEXT_FILES = [("README-en.txt", True, False), ("README-ja.txt", True, False),
              ("CHANGELOG.txt", True, False), ("LICENSE.txt", False, True),
              ("discveil.bat", False, True), ("discveil-all.bat", False, True)]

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


def wine(args, cwd, timeout=120):
    done = subprocess.run([WINE_RUN] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=timeout)
    return done.returncode, done.stdout, done.stderr


def windows_to_unix(path, cwd):
    _, out, _ = wine(["winepath", "-u", path], cwd)
    return out.decode().strip()


def check_text_files(folder, version):
    for name, bom, ascii_only in TEXT_FILES:
        data = read(os.path.join(folder, name))
        check(data.startswith(BOM) == bom,
              "%s %s a UTF-8 byte-order mark" % (name, "lacks" if bom else "starts with"))
        body = data[len(BOM):] if bom else data
        check(crlf_only(body), "%s: not every line ends with CR LF" % name)
        try:
            text = body.decode("ascii" if ascii_only else "utf-8")
        except UnicodeDecodeError as e:
            check(False, "%s is not %s: %s" % (name, "ASCII" if ascii_only else "UTF-8", e))
            continue
        check("@VERSION@" not in text, "%s: version left unfilled" % name)
    for name in GUIDES:
        text = read(os.path.join(folder, name))[len(BOM):].decode("utf-8")
        check(text.startswith("discveil %s " % version),
              "%s does not begin with the version %s: %r" % (name, version, text[:40]))
        for path in re.findall(r"C:\\discveil\\([\w.\\-]+)", text):
            relative = path.rstrip(".").replace("\\", "/")
            if relative.endswith(".bat") and relative.startswith("discveil-"):
                continue  # the guide's example of a copy the user makes
            check(os.path.exists(os.path.join(folder, relative)),
                  "%s names C:\\discveil\\%s, which the zip does not hold" % (name, path))
    ja = read(os.path.join(folder, "README-ja.txt"))[len(BOM):].decode("utf-8")
    for words in ("円の包絡処理の限度を越えました(N)", "要素数オーバー    MAX=50000", "インストール",
                  "外部コマンド"):
        check(words in ja, "README-ja.txt lacks %r" % words)
    en = read(os.path.join(folder, "README-en.txt"))[len(BOM):].decode("utf-8")
    for words in ("circle occlusion limit exceeded (N)", "element count over MAX=50000"):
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
    text = read(os.path.join(folder, name)).decode("ascii")
    lines = [x for x in text.split("\r\n") if x.startswith('"%~dp0discveil.exe"')]
    check(len(lines) == 1, "%s has %d discveil.exe lines" % (name, len(lines)))
    return lines[0].split()[1:] if lines else []


def follow_the_guide(folder, version):
    en = read(os.path.join(folder, "README-en.txt"))[len(BOM):].decode("utf-8")
    ja = read(os.path.join(folder, "README-ja.txt"))[len(BOM):].decode("utf-8")
    steps = try_it_steps(en)
    check(len(steps) >= 4, "section 3 of README-en.txt lists %d command lines" % len(steps))
    check(try_it_steps(ja) == steps, "the guides' try-it lines differ:\n  %s\n  %s"
          % (steps, try_it_steps(ja)))
    shown = shown_result_lines(en)
    check(shown and shown_result_lines(ja) == shown,
          "the guides show different result lines: %s / %s" % (shown, shown_result_lines(ja)))

    # The folder the steps work in: made fresh by the first step.
    _, out, _ = wine(["cmd", "/c", "echo", "%TEMP%"], folder)
    temp = windows_to_unix(out.decode().strip() + "\\discveil-try", folder)
    check(temp.startswith("/"), "cannot find %%TEMP%%\\discveil-try: %r" % temp)
    shutil.rmtree(temp, ignore_errors=True)

    print("try it, as typed into cmd:")
    for step in steps:
        print("  > " + step)
    # Typed lines reach cmd from a file: Wine's cmd takes only the first
    # line of what a pipe holds at once.
    typed = os.path.join(os.path.dirname(folder), "typed.txt")
    with open(typed, "wb") as f:
        f.write(("".join(step + "\r\n" for step in steps) + "exit\r\n").encode("ascii"))
    started = time.monotonic()
    with open(typed, "rb") as keys:
        done = subprocess.run([WINE_RUN, "cmd"], cwd=folder, stdin=keys, capture_output=True,
                              timeout=120)
    status, out, err = done.returncode, done.stdout, done.stderr
    print("  (cmd ended with status %d after %.1f s)" % (status, time.monotonic() - started))
    console = (out + err).decode("utf-8", "replace")
    check("ended with status" not in console and "Cannot" not in console,
          "the run reported a failure:\n" + console)

    left = sorted(os.listdir(temp)) if os.path.isdir(temp) else []
    check(left == ["JWC_TEMP.TXT", "before.txt", "preview.svg"],
          "the try-it folder holds %s" % left)
    if left != ["JWC_TEMP.TXT", "before.txt", "preview.svg"]:
        print(console)
        return
    sample = read(SAMPLE)
    check(read(os.path.join(temp, "before.txt")) == sample, "before.txt is not the sample")

    expected_status, _, _, files = model.model_run({"JWC_TEMP.TXT": sample},
                                                   batch_switches(folder))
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

    preview = ET.parse(os.path.join(temp, "preview.svg")).getroot()
    picture = ET.parse(os.path.join(folder, "before-after.svg")).getroot()
    mine, shipped = drawing_groups(preview), drawing_groups(picture, "after-")
    check(sorted(mine) == ["input", "legend", "result"] and mine == shipped,
          "preview.svg is not the right half of before-after.svg")
    segment = re.compile(r"^ -?[\d.]+ -?[\d.]+ -?[\d.]+ -?[\d.]+$")
    drawable = sum(1 for x in lines if x.startswith("ci ") or segment.match(x))
    solid = len(mine.get("result", ({}, []))[1])
    check(solid == drawable, "preview.svg draws %d solid shapes for the result's %d records"
          % (solid, drawable))


def batch_keeps_the_window_open(folder, scratch):
    """discveil.bat run as the CAD program runs it, where discveil fails."""
    for label, files, status in (
            ("no JWC_TEMP.TXT", {}, 255),
            ("more than 50000 lines", {"JWC_TEMP.TXT": b"\r\n" * 50001}, 1)):
        work = tempfile.mkdtemp(prefix="fails-", dir=scratch)
        for name, data in files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        process = subprocess.Popen([WINE_RUN, "cmd", "/c", "C:\\discveil\\discveil.bat"],
                                   cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        time.sleep(3)
        waiting = process.poll() is None
        check(waiting, "%s: the window did not wait for a key" % label)
        out, err = process.communicate(b"\r\n", timeout=60)
        console = (out + err).decode("utf-8", "replace")
        check(process.returncode == status, "%s: status %d passed on, expected %d"
              % (label, process.returncode, status))
        check("ended with status" in console and "Press any key" in console,
              "%s: the window shows no message: %r" % (label, console))
        check(("Cannot open file: JWC_TEMP.TXT" in console) == (status == 255),
              "%s: discveil's own message: %r" % (label, console))
        print("  %s: waited for a key: %s; status %d; window: %r"
              % (label, waiting, process.returncode, " ".join(console.split())))

    # Success: no waiting, status 0.
    work = tempfile.mkdtemp(prefix="works-", dir=scratch)
    shutil.copyfile(SAMPLE, os.path.join(work, "JWC_TEMP.TXT"))
    started = time.monotonic()
    status, out, err = wine(["cmd", "/c", "C:\\discveil\\discveil.bat"], work, timeout=30)
    check(status == 0 and out.strip() == b"" and err.strip() == b"",
          "success: status %d, window %r %r" % (status, out, err))
    print("  success: status %d after %.1f s, nothing shown" % (status, time.monotonic() - started))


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
    # C:\discveil is the fresh folder of this run, by a link that only this
    # test makes and removes.
    installed = os.path.join(drive_c, "discveil")
    if os.path.lexists(installed) and not os.path.islink(installed):
        print("zip_test: %s exists and is not this test's link; not touching it" % installed)
        return 1

    scratch = tempfile.mkdtemp(prefix="discveil-zip-test-")
    try:
        print("unpacked into %s:" % scratch)
        folder = unpack(options.zip, scratch)
        if failures:
            return 1
        if os.path.islink(installed):
            os.remove(installed)
        os.symlink(folder, installed)
        _, out, _ = wine(["C:\\discveil\\discveil.exe", "--version"], scratch)
        version = out.decode().strip().split(" ")[-1]
        check(re.match(r"^\d+\.\d+\.\d+$", version) is not None, "version %r" % out)
        check(os.path.basename(options.zip) == "discveil-%s-win64.zip" % version,
              "the zip's name does not carry the version %s" % version)
        check_text_files(folder, version)
        follow_the_guide(folder, version)
        check(batch_switches(folder, "discveil-all.bat") == ["--all"] + batch_switches(folder),
              "discveil-all.bat is not discveil.bat with --all: %s"
              % batch_switches(folder, "discveil-all.bat"))
        print("the batch file when discveil fails:")
        batch_keeps_the_window_open(folder, scratch)
    finally:
        if os.path.islink(installed):
            os.remove(installed)
        if failures:
            print("kept for inspection: %s" % scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)
    print("zip_test: %s" % ("passed" if not failures else "%d checks FAILED" % len(failures)))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())

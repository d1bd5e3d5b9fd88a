#!/usr/bin/env python3
"""Draws the two pictures of the bundled example with the built programs.

  examples/preview.svg          what the quick start draws: the example's
                                input dashed under discveil's result
  packaging/before-after.svg    the picture beside the Windows user guide:
                                the input alone (before) and the same
                                overlay (after), side by side

    make-pictures.py --discveil BIN --view BIN [--check]

Both come from examples/JWC_TEMP.TXT, run through discveil and drawn by
discveil-view exactly as the quick start and the guide's "try it" steps do.
With --check nothing is written: the status is 1 when a committed picture
is not what the programs draw now (then run without --check and commit).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EXAMPLE = os.path.join(TOP, "examples", "JWC_TEMP.TXT")
PREVIEW = os.path.join(TOP, "examples", "preview.svg")
BEFORE_AFTER = os.path.join(TOP, "packaging", "before-after.svg")
SVG_NS = "http://www.w3.org/2000/svg"

PANEL_W, PANEL_H = 440, 330      # each drawing, scaled from discveil-view's 800x600
MARGIN, TOP_BAND, BOTTOM_BAND = 20, 44, 34
CAPTION_SIZE = 13
FONT = "'Yu Gothic UI', Meiryo, 'MS PGothic', sans-serif"


def run(command, cwd):
    done = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True)
    if done.returncode != 0:
        sys.exit("make-pictures: %s failed with status %d: %s"
                 % (" ".join(command), done.returncode, done.stderr.decode(errors="replace")))


def prefixed_ids(svg, prefix):
    """The drawing's ids with a prefix, so that two drawings in one document
    keep their ids apart."""
    for name in ("input", "result", "legend"):
        svg = svg.replace('id="%s"' % name, 'id="%s-%s"' % (prefix, name))
    return svg


def panel(svg, prefix, x, y):
    """One drawing of discveil-view as a nested, scaled <svg> element."""
    body = svg.split("?>", 1)[1].strip() if svg.startswith("<?xml") else svg.strip()
    head, rest = body.split(">", 1)
    if 'width="800" height="600"' not in head:
        sys.exit("make-pictures: unexpected page in %r" % head)
    head = head.replace('xmlns="%s" ' % SVG_NS, "")
    head = head.replace('width="800" height="600"',
                        'x="%d" y="%d" width="%d" height="%d"' % (x, y, PANEL_W, PANEL_H))
    return prefixed_ids(head + ">" + rest, prefix)


def compose(before, after):
    width = 3 * MARGIN + 2 * PANEL_W
    height = TOP_BAND + PANEL_H + BOTTOM_BAND
    left, right = MARGIN, 2 * MARGIN + PANEL_W
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="%s" width="%d" height="%d" viewBox="0 0 %d %d">'
           % (SVG_NS, width, height, width, height),
           "<title>discveil: before and after / 処理前と処理後</title>",
           '<rect x="0" y="0" width="%d" height="%d" fill="#ffffff"/>' % (width, height),
           '<g font-family="%s" fill="#222222">' % FONT,
           '<text x="%d" y="30" font-size="18">処理前 before</text>' % left,
           '<text x="%d" y="30" font-size="18">処理後 after</text>' % right,
           '<text x="%d" y="%d" font-size="%d">処理後: 青の実線は見えて残る線、灰色の破線だけの所は'
           '隠れた線 / after: blue, solid: what stays visible; grey, dashed only: what was hidden'
           '</text>' % (left, TOP_BAND + PANEL_H + 24, CAPTION_SIZE),
           "</g>",
           panel(before, "before", left, TOP_BAND),
           panel(after, "after", right, TOP_BAND),
           '<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#bbbbbb"/>'
           % (left, TOP_BAND, PANEL_W, PANEL_H),
           '<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#bbbbbb"/>'
           % (right, TOP_BAND, PANEL_W, PANEL_H),
           "</svg>", ""]
    text = "\n".join(out)
    ET.fromstring(text.encode("utf-8"))  # well-formed, or stop here
    return text.encode("utf-8")


def draw(discveil, view):
    """Returns {path: bytes} of both pictures."""
    work = tempfile.mkdtemp(prefix="discveil-pictures-")
    try:
        # The quick start: input.txt is the kept copy of the exchange file.
        shutil.copyfile(EXAMPLE, os.path.join(work, "JWC_TEMP.TXT"))
        shutil.copyfile(EXAMPLE, os.path.join(work, "input.txt"))
        run([discveil], work)
        run([view, "input.txt", "JWC_TEMP.TXT", "-o", "preview.svg"], work)
        with open(os.path.join(work, "preview.svg"), "rb") as f:
            preview = f.read()
        # The guide's "try it": before.txt is the kept copy.
        os.rename(os.path.join(work, "input.txt"), os.path.join(work, "before.txt"))
        run([view, "before.txt", "-o", "before.svg"], work)
        run([view, "before.txt", "JWC_TEMP.TXT", "-o", "after.svg"], work)
        with open(os.path.join(work, "before.svg"), encoding="utf-8") as f:
            before = f.read()
        with open(os.path.join(work, "after.svg"), encoding="utf-8") as f:
            after = f.read()
        return {PREVIEW: preview, BEFORE_AFTER: compose(before, after)}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--discveil", required=True)
    parser.add_argument("--view", required=True)
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed pictures instead of writing them")
    options = parser.parse_args()
    pictures = draw(os.path.abspath(options.discveil), os.path.abspath(options.view))
    stale = []
    for path, data in pictures.items():
        if options.check:
            try:
                with open(path, "rb") as f:
                    current = f.read() == data
            except OSError:
                current = False
            if not current:
                stale.append(os.path.relpath(path, TOP))
        else:
            with open(path, "wb") as f:
                f.write(data)
            print("make-pictures: wrote %s" % os.path.relpath(path, TOP))
    if stale:
        print("make-pictures: not what the programs draw now: %s\n"
              "  run scripts/tools/make-pictures.py --discveil ... --view ... and commit the pictures"
              % ", ".join(stale))
        return 1
    if options.check:
        print("make-pictures: both pictures are current")
    return 0


if __name__ == "__main__":
    sys.exit(main())

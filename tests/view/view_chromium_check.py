#!/usr/bin/env python3
"""Renders discveil-view's pictures in headless Chromium and checks pixels.

Two equal circles, A at (0, 0) and B at (10, 0), radius 10: B hides the
part of A between parameter angles -60 and 60, so the result keeps A as the
arc from 60 to 300 and B whole. In the picture of input and result:

- along the kept arc of A, and on B, the solid result colour is drawn;
- along the hidden arc of A (inside B) there is no solid colour, but the
  faint grey of the dashed input shows at many places;
- in an empty place the page is white.

The picture of the input alone draws that same hidden arc solid, so the
difference comes from the result.

Exits 77 (skipped) when Chromium is not installed.
Usage: view_chromium_check.py --work DIR -- COMMAND...
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import view_common as vc  # noqa: E402

SKIP = 77
WIDTH, HEIGHT = 400, 300


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def read_png(path):
    """Decodes an 8-bit RGB or RGBA PNG into rows of (r, g, b) tuples."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"unsupported PNG: depth {depth}, colour type {colour}, interlace {interlace}")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        ftype = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if ftype == 1:
                line[x] = (line[x] + a) & 255
            elif ftype == 2:
                line[x] = (line[x] + b) & 255
            elif ftype == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif ftype == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, bpp)])
        prev = line
    return width, height, rows


def is_solid(px):
    """The result's dark blue, allowing for anti-aliasing."""
    r, g, b = px
    return b - r > 50 and r < 170


def is_grey(px):
    """The dashed input's grey, allowing for anti-aliasing."""
    r, g, b = px
    return max(r, g, b) - min(r, g, b) < 16 and r < 225


def near(rows, x, y, test, radius=2):
    xi, yi = int(round(x)), int(round(y))
    for yy in range(yi - radius, yi + radius + 1):
        for xx in range(xi - radius, xi + radius + 1):
            if 0 <= yy < len(rows) and 0 <= xx < len(rows[0]) and test(rows[yy][xx]):
                return True
    return False


def screenshot(chromium, svg, png, work):
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    args = [chromium, "--headless", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--hide-scrollbars", "--force-device-scale-factor=1",
            f"--user-data-dir={profile}", f"--screenshot={png}", f"--window-size={WIDTH},{HEIGHT}"]
    if os.geteuid() == 0:
        args.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    args.append("file://" + os.path.abspath(svg))
    if os.path.exists(png):
        os.remove(png)
    try:
        proc = subprocess.run(args, capture_output=True, timeout=90, stdin=subprocess.DEVNULL)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    if proc.returncode != 0 or not os.path.exists(png):
        raise RuntimeError(f"chromium failed ({proc.returncode}): {proc.stderr.decode('utf-8', 'replace')[-2000:]}")


def main():
    a = vc.parse_args(__doc__)
    chromium = find_chromium()
    if chromium is None:
        print("SKIP: chromium is not installed (scripts/install/install-deps-view.sh installs it)")
        return SKIP
    w = a.work
    vc.write(os.path.join(w, "in.txt"), "hq\nci 0 0 10\nci 10 0 10\n")
    vc.write(os.path.join(w, "out.txt"), "hd\nlc1 \nlt1 \nci 0 0 10 60 300 1 0\nci 10 0 10\n")
    size = f"{WIDTH}x{HEIGHT}"
    overlay_svg, alone_svg = os.path.join(w, "overlay.svg"), os.path.join(w, "alone.svg")
    for args in ([os.path.join(w, "in.txt"), os.path.join(w, "out.txt"), "-o", overlay_svg, "--size", size],
                 [os.path.join(w, "in.txt"), "-o", alone_svg, "--size", size]):
        rc, _, err = vc.run_view(a.command, args)
        if rc != 0:
            print(f"FAIL: discveil-view exited {rc}: {err}")
            return 1
    overlay_png, alone_png = os.path.join(w, "overlay.png"), os.path.join(w, "alone.png")
    screenshot(chromium, overlay_svg, overlay_png, w)
    screenshot(chromium, alone_svg, alone_png, w)

    # Extent of both circles: x -10..20, y -10..10.
    m = vc.PageMap(-10, -10, 20, 10, WIDTH, HEIGHT)
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)
            print("FAIL:", what)

    width, height, rows = read_png(overlay_png)
    check((width, height) == (WIDTH, HEIGHT), f"screenshot is {width}x{height}")

    def on_a(t):
        return m(vc.curve_point(0, 0, 10, 1, 0, t))

    kept = [on_a(t) for t in range(80, 281, 5)]
    hidden = [on_a(t) for t in range(-40, 41, 2)]
    on_b = [m(vc.curve_point(10, 0, 10, 1, 0, t)) for t in range(-150, 151, 10)]
    solid_kept = sum(near(rows, x, y, is_solid) for x, y in kept)
    check(solid_kept == len(kept), f"kept arc of A solid at {solid_kept} of {len(kept)} places")
    solid_b = sum(near(rows, x, y, is_solid) for x, y in on_b)
    check(solid_b == len(on_b), f"circle B solid at {solid_b} of {len(on_b)} places")
    solid_hidden = sum(near(rows, x, y, is_solid, radius=1) for x, y in hidden)
    check(solid_hidden == 0, f"hidden arc of A solid at {solid_hidden} places, expected none")
    grey_hidden = sum(near(rows, x, y, is_grey) for x, y in hidden)
    check(grey_hidden >= len(hidden) // 2, f"hidden arc of A shows dashed grey at {grey_hidden} of {len(hidden)} places")
    # Inside A, away from every curve (A's centre), the page is white.
    cx, cy = m((-3, -3))
    check(all(min(rows[int(cy) + dy][int(cx) + dx]) > 245 for dy in (-2, 0, 2) for dx in (-2, 0, 2)),
          "the page is white away from the curves")

    # The input alone: A is whole and solid, the same hidden arc included.
    _, _, alone = read_png(alone_png)
    solid_alone = sum(near(alone, x, y, is_solid) for x, y in hidden)
    check(solid_alone == len(hidden), f"without RESULT the arc is solid at {solid_alone} of {len(hidden)} places")

    if failures:
        print(f"view_chromium_check: {len(failures)} check(s) failed; pictures in {w}")
        return 1
    print(f"view_chromium_check: all checks passed; pictures in {w}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (RuntimeError, ValueError, subprocess.TimeoutExpired) as e:
        print("FAIL:", e)
        sys.exit(1)

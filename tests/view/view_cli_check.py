#!/usr/bin/env python3
"""Runs discveil-view on small exchange files and checks what it does.

- The SVG it writes is well-formed (xml.etree parses it), holds the input
  group (and the result group over it), one path per drawable record, and
  arcs whose end points and pieces match the curve formula computed here.
- Bad input (missing or unreadable files, no -o, nothing to draw, an output
  that would overwrite the input, garbage bytes) gives a message on standard
  error and a non-zero status, never a crash and never a stray output file.

Usage: view_cli_check.py --work DIR -- COMMAND...
"""

import math
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import view_common as vc  # noqa: E402

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def close(a, b, tol=2e-3):
    return abs(a - b) <= tol


# The frame of line segments fixes the drawing's extent to [-100, 100]^2.
FRAME = " -100 -100 100 -100\n 100 -100 100 100\n 100 100 -100 100\n -100 100 -100 -100\n"

# (record, cx, cy, r, start, sweep, flat, tilt): what each record stands for.
ARCS = [
    ("ci 10 -20 30", 10, -20, 30, 0, 360, 1, 0),
    ("ci -5 5 40 0 0 0.5 30", -5, 5, 40, 0, 360, 0.5, 30),
    ("ci 0 0 50 30 120 1 0", 0, 0, 50, 30, 90, 1, 0),
    ("ci 0 0 50 -60 60 1 0", 0, 0, 50, -60, 120, 1, 0),
    ("ci 0 0 50 300 60 1 0", 0, 0, 50, 300, 120, 1, 0),
    ("ci 0 0 50 10 350 1 0", 0, 0, 50, 10, 340, 1, 0),
    ("ci 10 10 50 200 100 0.4 35", 10, 10, 50, 200, 260, 0.4, 35),
]


def own_angle(page_pt, m, cx, cy, r, flat, tilt):
    """Parameter angle (degrees) and ellipse residual of a page point."""
    x = (page_pt[0] - m.ox) / m.s - cx
    y = (m.oy - page_pt[1]) / m.s - cy
    a = math.radians(tilt)
    u = x * math.cos(a) + y * math.sin(a)
    v = -x * math.sin(a) + y * math.cos(a)
    residual = math.hypot(u / r, v / (flat * r)) - 1
    return math.degrees(math.atan2(v / (flat * r), u / r)), residual


def check_arc_path(name, d, m, cx, cy, r, start, sweep, flat, tilt):
    cmds = vc.path_commands(d)
    check(cmds and cmds[0][0] == "M", f"{name}: path starts with M: {d}")
    if not cmds or cmds[0][0] != "M":
        return
    full = sweep == 360
    check((cmds[-1][0] == "Z") == full, f"{name}: closed curve ends with Z, an arc does not")
    first = m(vc.curve_point(cx, cy, r, flat, tilt, start))
    last = m(vc.curve_point(cx, cy, r, flat, tilt, start + sweep))
    check(close(cmds[0][1][0], first[0]) and close(cmds[0][1][1], first[1]),
          f"{name}: start point {cmds[0][1]} expected {first}")
    arcs = [c for c in cmds[1:] if c[0] == "A"]
    check(len(arcs) == len([c for c in cmds[1:] if c[0] != "Z"]), f"{name}: only arc commands after M")
    check(len(arcs) >= 1, f"{name}: at least one arc command")
    if not arcs:
        return
    end = arcs[-1][1][5:7]
    check(close(end[0], last[0]) and close(end[1], last[1]), f"{name}: end point {end} expected {last}")
    prev_t, _ = own_angle(cmds[0][1], m, cx, cy, r, flat, tilt)
    total = 0.0
    for i, (_, a) in enumerate(arcs):
        check(len(a) == 7, f"{name}: arc {i} has 7 numbers")
        rx, ry, rot, large, sweep_flag, x, y = a
        check(close(rx, r * m.s) and close(ry, flat * r * m.s), f"{name}: arc {i} radii {rx} {ry}")
        # The page's y axis points down: the tilt turns the other way.
        check(abs(math.remainder(rot + tilt, 360)) < 1e-3, f"{name}: arc {i} rotation {rot}")
        t, residual = own_angle((x, y), m, cx, cy, r, flat, tilt)
        check(abs(residual) < 1e-4, f"{name}: arc {i} end point lies on the curve ({residual})")
        step = (t - prev_t) % 360
        if step < 1e-6:
            step = 360.0
        check(0 < step < 180, f"{name}: arc {i} covers {step} degrees, less than half a turn")
        # Less than half a turn: the small arc. The parameter grows
        # counterclockwise in the drawing, which on a y-down page is the
        # negative angle direction: sweep flag 0.
        check(large == 0 and sweep_flag == 0, f"{name}: arc {i} flags {large} {sweep_flag}")
        total += step
        prev_t = t
    check(abs(total - sweep) < 1e-3, f"{name}: pieces cover {total} degrees, expected {sweep}")


def main():
    a = vc.parse_args(__doc__)
    w = a.work
    cmd = a.command

    def p(name):
        return os.path.join(w, name)

    def fresh(name):
        if os.path.exists(p(name)):
            os.remove(p(name))
        return p(name)

    # 1. The input alone: every drawable record becomes one solid path.
    text = "hq\r\nlc2\r\n" + FRAME + "".join(rec + "\r\n" for rec, *_ in ARCS) + "z\r\n"
    vc.write(p("arcs.txt"), text)
    out = fresh("arcs.svg")
    rc, _, err = vc.run_view(cmd, [p("arcs.txt"), "-o", out])
    check(rc == 0, f"arcs: exit status {rc}, stderr: {err}")
    if rc == 0:
        root = vc.parse_svg(out)
        check(root.tag == vc.SVG_NS + "svg", "arcs: root element is svg")
        check(root.get("width") == "800" and root.get("height") == "600", "arcs: default page 800x600")
        g = vc.group(root, "input")
        check(g is not None and g.get("class") == "solid", "arcs: input drawn solid without RESULT")
        check(vc.group(root, "result") is None, "arcs: no result group without RESULT")
        paths = vc.paths_by_line(g) if g is not None else {}
        check(sorted(paths) == list(range(3, 3 + 4 + len(ARCS))), f"arcs: one path per record: {sorted(paths)}")
        m = vc.PageMap(-100, -100, 100, 100)
        for i, (rec, cx, cy, r, start, sweep, flat, tilt) in enumerate(ARCS):
            d = paths.get(7 + i)
            check(d is not None, f"{rec}: path present")
            if d is not None:
                check_arc_path(rec, d, m, cx, cy, r, start, sweep, flat, tilt)
        # The first frame segment, bottom edge of the drawing.
        seg = vc.path_commands(paths.get(3, ""))
        a0, a1 = m((-100, -100)), m((100, -100))
        check(len(seg) == 2 and seg[0][0] == "M" and seg[1][0] == "L"
              and close(seg[0][1][0], a0[0]) and close(seg[0][1][1], a0[1])
              and close(seg[1][1][0], a1[0]) and close(seg[1][1][1], a1[1]),
              f"frame segment mapped to the bottom margin: {seg}")

    # 2. Input and result: dashed input under the solid result.
    vc.write(p("in.txt"), "hq\nci 0 0 10\nci 10 0 10\n")
    vc.write(p("out.txt"), "hd\nlc1 \nlt1 \nci 0.000000000000 0.000000000000 10.000000000000 "
             "60.000000000000 300.000000000000 1.000000000000 0.000000000000\n"
             "ci 10.000000000000 0.000000000000 10.000000000000\nlg14\nly14\nlt1\nlc1\n")
    out = fresh("overlay.svg")
    rc, _, err = vc.run_view(cmd, [p("in.txt"), p("out.txt"), "-o", out, "--size", "400x300"])
    check(rc == 0, f"overlay: exit status {rc}, stderr: {err}")
    if rc == 0:
        root = vc.parse_svg(out)
        ids = [g.get("id") for g in root.findall(vc.SVG_NS + "g")]
        check(ids == ["input", "result", "legend"], f"overlay: groups in drawing order: {ids}")
        gi, gr = vc.group(root, "input"), vc.group(root, "result")
        check(gi.get("class") == "under" and gi.get("stroke-dasharray"), "overlay: input dashed")
        check(gr.get("class") == "solid" and not gr.get("stroke-dasharray"), "overlay: result solid")
        check(sorted(vc.paths_by_line(gi)) == [2, 3], "overlay: two input circles")
        rp = vc.paths_by_line(gr)
        check(sorted(rp) == [4, 5], f"overlay: kept arc and circle: {sorted(rp)}")
        m = vc.PageMap(-10, -10, 20, 10, 400, 300)
        if 4 in rp:
            check_arc_path("kept arc", rp[4], m, 0, 0, 10, 60, 240, 1, 0)

    # 2b. "-o -": the same picture, byte for byte, on standard output, and no
    # file named "-".
    proc = subprocess.run(list(cmd) + [p("in.txt"), p("out.txt"), "-o", "-", "--size", "400x300"],
                          capture_output=True, timeout=60, cwd=w)
    check(proc.returncode == 0 and proc.stderr == b"",
          f"-o -: exit status {proc.returncode}, stderr: {proc.stderr!r}")
    if os.path.exists(out):
        with open(out, "rb") as f:
            check(proc.stdout == f.read(), "-o -: standard output differs from the file's bytes")
    check(not os.path.exists(p("-")), "-o -: a file named '-' was written")

    # 3. Bad input: a message on stderr, a non-zero status, no output file.
    def refused(name, args, status, words, output):
        rc, _, err = vc.run_view(cmd, args)
        check(rc == status, f"{name}: exit status {rc}, expected {status}; stderr: {err}")
        check(err.startswith("discveil-view: "), f"{name}: message on stderr: {err!r}")
        check(any(wd in err for wd in words), f"{name}: message names the fault ({words}): {err!r}")
        if output is not None:
            check(not os.path.exists(output), f"{name}: no output file left")

    refused("missing input", [p("absent.txt"), "-o", fresh("x.svg")], 1, ["cannot open INPUT"], p("x.svg"))
    refused("missing result", [p("in.txt"), p("absent.txt"), "-o", fresh("x.svg")], 1,
            ["cannot open RESULT"], p("x.svg"))
    refused("no -o", [p("in.txt")], 2, ["no output file"], None)
    refused("unknown option", [p("in.txt"), "-o", fresh("x.svg"), "-q"], 2, ["unknown option"], p("x.svg"))
    os.makedirs(p("adir"), exist_ok=True)
    refused("directory as input", [p("adir"), "-o", fresh("x.svg")], 1, ["cannot read INPUT", "cannot open INPUT"],
            p("x.svg"))
    vc.write(p("nothing.txt"), "hq\nlc1\n# ci 0 0 1\nch 0 0 1 0 text\n")
    refused("nothing to draw", [p("nothing.txt"), "-o", fresh("x.svg")], 1, ["nothing to draw"], p("x.svg"))
    vc.write(p("empty.txt"), "")
    refused("empty file", [p("empty.txt"), "-o", fresh("x.svg")], 1, ["nothing to draw"], p("x.svg"))
    before = open(p("in.txt"), "rb").read()
    refused("output over input", [p("in.txt"), "-o", p("in.txt")], 2, ["overwrite"], None)
    check(open(p("in.txt"), "rb").read() == before, "output over input: input unchanged")
    refused("unwritable output", [p("in.txt"), "-o", p("no-such-dir/x.svg")], 1, ["cannot write"], None)

    # 4. Values that are not finite are skipped with a note; the rest is drawn.
    vc.write(p("nan.txt"), "ci nan 0 1\nci 0 0 1 inf 20 1 0\nci 0 0 5\n nan 0 1 1\n")
    out = fresh("nan.svg")
    rc, _, err = vc.run_view(cmd, [p("nan.txt"), "-o", out])
    check(rc == 0, f"nan: exit status {rc}: {err}")
    check("3 record(s) of INPUT skipped" in err, f"nan: note on stderr: {err!r}")
    if rc == 0:
        data = " ".join(vc.paths_by_line(vc.group(vc.parse_svg(out), "input")).values()).lower()
        check("nan" not in data and "inf" not in data, f"nan: no NaN or inf in the paths: {data}")
        check(sorted(vc.paths_by_line(vc.group(vc.parse_svg(out), "input"))) == [3], "nan: only the circle")

    # 5. Garbage bytes never crash it.
    garbage = bytes((i * 131 + 7) % 256 for i in range(20000)) + b"\nci 1 2 \x00 3\nci\n\xff\xfe ci 1 2 3\n"
    vc.write(p("garbage.bin"), garbage)
    rc, _, err = vc.run_view(cmd, [p("garbage.bin"), "-o", fresh("g.svg")])
    check(rc in (0, 1), f"garbage: exit status {rc} (0 or 1, no crash): {err!r}")
    if rc == 0:
        vc.parse_svg(p("g.svg"))
    else:
        check(err.startswith("discveil-view: "), f"garbage: message on stderr: {err!r}")

    # 6. Shift_JIS text and long lines around the records change nothing.
    sjis = "h# ".encode("ascii") + bytes.fromhex("897E82CC95EF97") + b"(3)\r\n"
    vc.write(p("sjis.txt"), sjis + b"x" * 600 + b"\r\nci 1 2 3\r\n")
    out = fresh("sjis.svg")
    rc, _, err = vc.run_view(cmd, [p("sjis.txt"), "-o", out])
    check(rc == 0, f"sjis: exit status {rc}: {err}")
    if rc == 0:
        check(sorted(vc.paths_by_line(vc.group(vc.parse_svg(out), "input"))) == [3], "sjis: the circle drawn")

    # 7. Names outside every legacy code page (a surrogate pair) and with a
    # blank and kanji: the files named are read and written, and the picture's
    # title names them in UTF-8. (On Windows this is the wide-character path.)
    folder = p("田中 太郎")
    os.makedirs(folder, exist_ok=True)
    named_in = os.path.join(folder, "図面 1.txt")
    named_out = os.path.join(folder, "\U00020bb7.svg")
    vc.write(named_in, "hq\r\nci 0 0 10\r\n")
    if os.path.exists(named_out):
        os.remove(named_out)
    rc, _, err = vc.run_view(cmd, [named_in, "-o", named_out])
    check(rc == 0, f"wide names: exit status {rc}, stderr: {err!r}")
    check(sorted(os.listdir(folder)) == ["図面 1.txt", "\U00020bb7.svg"],
          f"wide names: the folder holds {sorted(os.listdir(folder))}")
    if rc == 0 and os.path.exists(named_out):
        title = vc.parse_svg(named_out).find(vc.SVG_NS + "title")
        check(title is not None and title.text.endswith("図面 1.txt"),
              f"wide names: title {title.text if title is not None else None!r}")
    rc, _, err = vc.run_view(cmd, [os.path.join(folder, "\U00020bb7 無い.txt"), "-o", named_out])
    check(rc == 1 and "\U00020bb7 無い.txt" in err,
          f"wide names: a missing file is named whole in the message: {rc} {err!r}")

    # 8. --summary: closed curves of INPUT no longer whole in RESULT, and the
    # limit messages at the start of RESULT's lines. Input: two closed circles,
    # a closed ellipse (start = end), an arc. Result: one circle left whole,
    # arcs, two limit lines, and an "h#" that does not start its line.
    vc.write(p("sum-in.txt"), "hq\r\nci 0 0 10\r\nci 5 0 10 30 30 0.5 20\r\n"
             "ci 0 0 4 10 80 1 0\r\nci 20 0 3\r\n")
    vc.write(p("sum-out.txt"), "hd\r\nci 0 0 10 30 300 1 0\r\nh# limit (16)\r\n"
             "ci 20 0 3\r\n# h# not a message\r\nci 0 0 4 10 80 1 0\r\nh# limit (17)\r\n")
    rc, out, err = vc.run_view(cmd, [p("sum-in.txt"), p("sum-out.txt"), "-o", fresh("sum.svg"),
                                     "--summary"])
    check(rc == 0 and out.replace("\r\n", "\n") == "cut 2\nrefused 2\n",
          f"summary: status {rc}, printed {out!r}, stderr {err!r}")
    check(os.path.exists(p("sum.svg")), "summary: the picture is written as well")
    rc, out, err = vc.run_view(cmd, [p("sum-in.txt"), p("sum-in.txt"), "-o", fresh("same.svg"),
                                     "--summary"])
    check(rc == 0 and out.replace("\r\n", "\n") == "cut 0\nrefused 0\n",
          f"summary of an unchanged file: status {rc}, printed {out!r}")
    refused("summary without RESULT", [p("sum-in.txt"), "-o", fresh("x.svg"), "--summary"], 2,
            ["needs a RESULT"], p("x.svg"))
    refused("summary to standard output", [p("sum-in.txt"), p("sum-out.txt"), "-o", "-",
                                           "--summary"], 2, ["needs a file"], None)

    if failures:
        print(f"view_cli_check: {len(failures)} check(s) failed")
        return 1
    print("view_cli_check: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

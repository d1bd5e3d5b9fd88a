"""Helpers shared by the discveil-view program checks.

The curve formula and the page mapping are written here again, on their own,
so that the checks compare the program's pictures with values they compute
themselves.
"""

import argparse
import math
import os
import re
import subprocess
import xml.etree.ElementTree as ET

SVG_NS = "{http://www.w3.org/2000/svg}"


def parse_args(description):
    """--work DIR -- COMMAND...: where to put files, how to start the program."""
    p = argparse.ArgumentParser(description=description)
    p.add_argument("--work", required=True, help="directory for the files of the check")
    p.add_argument("command", nargs="+", help="the program, after --, with any emulator in front")
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    return a


def run_view(command, args, timeout=60):
    """Runs the program; returns (exit status, stdout, stderr)."""
    proc = subprocess.run(list(command) + list(args), capture_output=True, timeout=timeout)
    return proc.returncode, proc.stdout.decode("utf-8", "replace"), proc.stderr.decode("utf-8", "replace")


def write(path, data):
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("ascii"))


def curve_point(cx, cy, r, flat, tilt_deg, t_deg):
    """(cx, cy) + rot((r cos t, flat r sin t), tilt)."""
    t = math.radians(t_deg)
    a = math.radians(tilt_deg)
    u = r * math.cos(t)
    v = flat * r * math.sin(t)
    return (cx + u * math.cos(a) - v * math.sin(a), cy + u * math.sin(a) + v * math.cos(a))


class PageMap:
    """A drawing extent fitted into a page less its margins, centred, y up."""

    def __init__(self, min_x, min_y, max_x, max_y, width=800, height=600, margin=24):
        self.s = min((width - 2 * margin) / (max_x - min_x), (height - 2 * margin) / (max_y - min_y))
        self.ox = width / 2 - self.s * (min_x + max_x) / 2
        self.oy = height / 2 + self.s * (min_y + max_y) / 2

    def __call__(self, p):
        return (self.ox + self.s * p[0], self.oy - self.s * p[1])


def parse_svg(path):
    """Parses the file as XML (raises on a document that is not well-formed)."""
    return ET.parse(path).getroot()


def group(root, gid):
    for g in root.iter(SVG_NS + "g"):
        if g.get("id") == gid:
            return g
    return None


def paths_by_line(g):
    return {int(p.get("data-line")): p.get("d") for p in g.iter(SVG_NS + "path")}


def path_commands(d):
    """[(letter, [numbers...]), ...]"""
    out = []
    for tok in re.findall(r"[A-Za-z]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", d):
        if tok.isalpha():
            out.append((tok, []))
        else:
            out[-1][1].append(float(tok))
    return out

#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/.

corpus/whole_pass and corpus/records hold fuzz inputs of the whole pass and
of the records target: the first line is the command line (switches
separated by blanks, possibly empty), the rest is the exchange file. The
records target starts from both folders. corpus/geometry holds scenes of
the geometry target, bytes as geometry_scene.h decodes them. The seeds are
committed; run this again only to change them (it rewrites only the files
it names).
"""
import math
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

LIMIT_MESSAGE = (b"h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0"
                 b"\x93\x78\x82\xF0\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(30)")


def crlf(lines):
    return b"".join(line + b"\r\n" for line in lines)


def circles(points):
    return [b"ci %g %g %g" % p for p in points]


def whole_pass_seeds():
    rng = random.Random(5)
    header = [b"hq", b"hs", b"hc0", b"lc3", b"lt2", b"ly1f", b"lg0", b"cn0 2.5 2.5 0.5 1"]
    yield "basic", b"\n" + crlf(header + circles([(0, 0, 5), (3, 0, 5), (100, 100, 1)])
                                + [b"z", b"bz", b"# comment", b"foo"])
    yield "offset-traced", b"-h0 -a5 -t1\n" + crlf(header + circles([(0, 0, 5), (3, 0, 5)])
                                                   + [b"# keep", b"dropped"])
    yield "ellipses", b"\n" + crlf([b"ci 0 0 10 0 0 0.5 30", b"ci 5 0 6 0 0 1 0",
                                     b"ci 2 3 4 0 0 0.25 -45", b"ci 0 0 10 30 120 1 0",
                                     b"ci 1 1 3 300 60 0.8 10"])
    yield "inside-enclosing", b"\n" + crlf(circles([(0, 0, 10), (0, 0, 3), (1, 0, 20), (50, 0, 1)]))
    yield "circle-limit", b"-c1\n" + crlf([b"lc5", b"lt3"] + circles([(k * 7, 0, 5) for k in range(20)]))
    # Large circles, then small ones on their common outline: the table
    # fills up before the circle limit.
    table = [(0.295, 2.969, 30), (5.672, 0.891, 30), (6.602, 3.521, 30), (5.780, 2.924, 30),
             (-28.509, -9.339, 4.221), (14.724, 26.138, 3.085), (-22.388, -19.970, 5.497),
             (-21.439, 20.985, 3.239), (-13.215, 26.933, 5.579), (29.429, -5.827, 10.982),
             (24.663, 17.080, 8.399), (4.292, 29.691, 7.806), (10.565, -28.078, 4.765),
             (16.639, 24.963, 6.680), (16.320, -25.173, 6.106), (40, 40, 2), (0, 0, 1)]
    yield "table-limit", b"-t2\n" + crlf(circles(table))
    yield "table-limit-offset", b"-h0 -t1\n" + crlf(circles(table))
    row = [(k * 3, 0, 5) for k in range(12)] + [(k * 3, 2, 5) for k in range(12)]
    yield "crossing-row", b"\n" + crlf(circles(row))
    yield "random-crossings", b"\n" + crlf(circles(
        [(rng.uniform(-20, 20), rng.uniform(-20, 20), rng.uniform(1, 15)) for _ in range(15)]))
    yield "long-lines", b"\n" + crlf([b"x" * 253, b"y" * 254, b"z" * 255, b"#" * 300,
                                      b"ci 0 0 5" + b" " * 400, b"w" * 3000]) + b"ci 1 1 1"
    yield "nul-bytes", b"\n" + b"ab\0cd\r\nci 1\0 2 3\r\n\0ci 0 0 1\r\nlc\x007\r\ncn\x0005\r\n#\0\r\n"
    yield "edge-numbers", b"\n" + crlf([b"ci nan 0 1", b"ci 0 inf 2", b"ci 1e308 -0 0x1p3",
                                        b"ci -0 -0 -0", b"ci 0x1.8p1 0X10 1e-320",
                                        b"ci -inf -nan 1e999", b"ci 0 0 -5", b"ci 0 0 0",
                                        b"ci 1 1 1 nan nan 1 0", b"ci 1 1 1 0 0 -1 0",
                                        b"ci 1 1 1 0 0 inf inf", b"ci 0 0 1e-300",
                                        b"ci 1e200 1e200 1e200", b"ci 4 4 4"])
    yield "switch-forms", (b"-t3 /H2 -A-2.5 -c-1 -x -t12 -a -hq -h99999999999999999999 "
                           b"-c-99999999999999999999 -anan -ainf -a1e400 - / -- -B -w1 -t\n"
                           + crlf(circles([(0, 0, 5), (4, 0, 5)])))
    yield "line-ends", b"-h2\n" + b"hq\nci 0 0 5\r\nci 1 0 5\r\r\nbare\rcr\r\n\r\n\n#end\r"
    yield "attributes", b"-c3\n" + crlf([b"lc", b"lc20", b"lc7", b"lt-3", b"lgffffffff", b"ly-1",
                                          b"lg100000000", b"lc99999999999", b"cn3", b"cn0 1 2 3 4",
                                          b"ci 0 0 1", b"cn", b"cn-4"])
    yield "text-style-first", b"\n" + crlf([b"cn0 3.14159 2 1 9", b"cn12", b"ci 0 0 1"])
    yield "blank-counts", b"\n" + crlf([b"ci 1 2 3 ", b"ci 1 2 3", b"ci  1 2 3", b"ci 1 2",
                                        b"ci\t1\t2\t3", b"ci 1 2 3 4 5", b"ci x y z",
                                        b"ci 1 2 3 4 4 1 0"])
    yield "look-alike-limit", b"\n" + crlf(circles([(0, 0, 5), (1, 0, 5)]) + [LIMIT_MESSAGE]
                                           + circles([(2, 0, 5)]) + [LIMIT_MESSAGE])
    yield "no-line-feed", b"-t1 ci 0 0 5"
    yield "empty-exchange", b"-h0\n"
    yield "line-limit", b"\n" + b"\n" * 49999 + b"ci 0 0 1\nci 1 0 1\n#after\n"


def records_seeds():
    """Inputs for the record filter and the writer over a table filled
    without geometry: many closed curves, so that the table reaches its
    limit before the circle limit, closed ellipses, tilted circles in the
    7-value form, offset mode with odd offsets, and values the writer prints
    as nan or inf."""
    rng = random.Random(11)
    many = [b"ci %d %d %d" % (k, 2 * k, k + 1) for k in range(20)]
    yield "many-circles", b"\n" + crlf([b"lc2", b"lt4"] + many)
    yield "many-circles-offset", b"-h0 -a-0.5\n" + crlf(many + [b"# end"])
    yield "many-circles-traced", b"-t2 -c1\n" + crlf([b"lc6"] + many)
    ellipses = [b"ci %.3f %.3f %.3f 0 0 %.3f %.1f" % (rng.uniform(-50, 50), rng.uniform(-50, 50),
                                                     rng.uniform(1, 20), rng.uniform(0.1, 1.5),
                                                     rng.uniform(-360, 360)) for _ in range(12)]
    yield "closed-ellipses", b"\n" + crlf(ellipses)
    yield "tilted-circles", b"-h0 -a1e-7\n" + crlf(
        [b"ci 1 2 3 0 0 1 30", b"ci 1 2 3 45 45 1 -90", b"ci 4 5 6 7 7 1.0 1e-9",
         b"ci 4 5 6 7 7 1.0000000000000002 0"] + many[:8])
    yield "arcs-then-circles", b"\n" + crlf(
        [b"ci 0 0 5 10 20 1 0"] * 18 + [b"ci 0 0 5", b"ci 1 1 5", b"ci 2 2 5"])
    yield "odd-values", b"-h0 -a1e308\n" + crlf(
        [b"ci 1e308 1e308 1e308", b"ci nan 1 2", b"ci 1 -nan 2 0 0 0.5 inf", b"ci 0 0 -0",
         b"ci -0 -0 1e-320 0 0 1 -0", b"ci 3 3 3"] + many[:10])
    yield "headers-and-text", b"-c1\n" + crlf(
        [b"lc9", b"lt3", b"cn0 1 2 3 4", b"ci 0 0 1"] + many[:12] + [b"lyff", b"lg7"])


# Scenes of the geometry target (geometry_scene.h).

def word(v):
    return max(0, min(65535, int(round(v * 65535))))


def radius_word(fraction):
    """The radius word for a radius of `fraction` times the largest one."""
    return max(1, word(1 + math.log(fraction) / math.log(250)))


def scene(size, curves, origin=0, ellipses=False, level=0):
    """size: the largest radius is 10 ** (size - 1); curves: tuples
    (kind, reference, radius fraction or 0 for the reference's, p, q,
    flatness byte, tilt byte, fine byte)."""
    head = (size % 6) | (origin << 3) | (0x20 if ellipses else 0)
    trace = 0 if level == 0 else level + 4
    counts = (len(curves) - 2) + 5 * trace
    data = bytes([head, counts])
    for kind, ref, fraction, p, q, flat, tilt, fine in curves:
        r = 0 if fraction == 0 else radius_word(fraction)
        data += bytes([kind + 8 * ref]) + struct.pack(">HHH", r, word(p), word(q))
        data += bytes([flat, tilt, fine])
    return data


def geometry_seeds():
    rng = random.Random(23)
    # The worked pair: radius 10 at the origin, radius 8 at (12, 3).
    yield "worked-pair", scene(2, [(0, 0, 1.0, 0.5, 0.5, 0, 0, 0),
                                   (0, 0, 0.8, (12 / 10 + 1.2) / 2.4, (3 / 10 + 1.2) / 2.4,
                                    0, 0, 0)])
    for size in range(6):
        chain = [(0, 0, 1.0, 0.5, 0.5, 0, 0, 0)]
        for i in range(1, 6):
            chain.append((2 + i % 3, rng.randrange(i), rng.uniform(0.05, 1), rng.random(),
                          rng.random(), 0, rng.randrange(256), 0))
        yield "circle-chain-%d" % size, scene(size, chain, origin=size % 4)
    yield "concentric-touching-margin", scene(2, [
        (0, 0, 1.0, 0.5, 0.5, 0, 0, 0),
        (5, 0, 0.5, 0, 0, 0, 0, 0),        # concentric, inside
        (6, 0, 0.3, 0.7, 0.2, 0, 0, 128),  # touching curve 0 from inside
        (6, 1, 0.5, 0.2, 0.6, 0, 0, 130),  # touching curve 1 from outside, 2e-6 apart
        (7, 0, 0.4, 0.2, 0.9, 0, 0, 85),   # overlapping curve 0 by 1e-5
        (7, 0, 0.2, 0.8, 0.4, 0, 0, 80)])  # inside curve 0, clearance near 1e-5
    yield "equal-circles", scene(1, [(0, 0, 1.0, 0.5, 0.5, 0, 0, 0),
                                     (2, 0, 0, 0.4, 0.1, 0, 0, 0),
                                     (5, 0, 0, 0, 0, 0, 100, 0),
                                     (2, 1, 0, 0.7, 0.3, 0, 200, 0)])
    yield "small-under-large", scene(4, [(0, 0, 1.0, 0.5, 0.5, 0, 0, 0),
                                         (2, 0, 0.006, 0.5, 0.3, 0, 0, 0),
                                         (2, 0, 0.01, 0.5, 0.8, 0, 0, 0),
                                         (0, 0, 0.004, 0.5, 0.5, 0, 0, 0)])
    for size, level in ((1, 1), (3, 2), (2, 3)):
        curves = [(0, 0, 1.0, 0.5, 0.5, 0, 0, 0)]
        for i in range(1, 4):
            curves.append((2, i - 1, rng.uniform(0.3, 1), rng.random(), rng.random(), 0, 0, 0))
        yield "traced-level-%d" % level, scene(size, curves, level=level)
    for size in (0, 2, 5):
        curves = [(0, 0, 1.0, 0.5, 0.5, 200, 150, 0)]
        for i in range(1, 5):
            curves.append((2 + i % 3, rng.randrange(i), rng.uniform(0.2, 1), rng.random(),
                           rng.random(), rng.randrange(256), rng.randrange(256), 0))
        yield "ellipses-%d" % size, scene(size, curves, origin=1, ellipses=True)
    yield "isometric", scene(2, [(0, 0, 1.0, 0.5, 0.5, 130, 0, 0),
                                 (5, 0, 0.7, 0, 0, 130, 0, 0),
                                 (2, 0, 0.6, 0.5, 0.25, 135, 66, 0),
                                 (2, 1, 0.6, 0.6, 0.75, 140, 68, 0)], ellipses=True)


def write(folder, seeds):
    os.makedirs(os.path.join(CORPUS, folder), exist_ok=True)
    for name, data in seeds:
        with open(os.path.join(CORPUS, folder, name), "wb") as f:
            f.write(data)


def main():
    write("whole_pass", whole_pass_seeds())
    write("records", records_seeds())
    write("geometry", geometry_seeds())


if __name__ == "__main__":
    main()

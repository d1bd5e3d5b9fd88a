#!/usr/bin/env python3
"""A second implementation of discveil's rules, in Python.

It is not an independent judge: it restates the rules the program follows
(cut selection's orientation clause for clause, the record filter, the
writer) and has changed with the engine. It is useful as a second
implementation: it derives expectations that are impractical to work out by
hand (the numeric crossing search and its trace lines; new_case.py
--from-second-implementation), and second_implementation_check.py requires
it to agree with every golden case folder it can run. The judges of the
geometry are check_sound_cuts.py (the curves' equations in 60-digit
arithmetic) and tests/geometry.

It follows the written rules step by step, in the same order of
double-precision operations (Python floats are IEEE doubles; sin, cos,
atan2 and sqrt come from the C library, and Python never fuses a multiply
and an add).

model_run(files, args) -> (status, stdout, stderr, files_after) for the
ordinary outcomes: a normal run, a missing exchange file, the line limit and
the case-insensitive name. Work and exchange files hold CR LF line ends.
"""

import math
import re

PAI = 3.141592653589793
UNSET = 20
LINE_LIMIT = 50000
PIECE = 254
CROSSING = 0.00001
MARGIN = 0.00001
ICAMAX = 30
ICI_CNT_MAX = 15
CAPACITY = 88  # 30 entries and up to two pieces for each of 29 stored arcs
# --all, the whole-drawing mode: no circle or table limit, more lines, and
# every visible arc under its own curve's group, layer, line type and colour.
WHOLE_DRAWING = "--all"
WHOLE_DRAWING_LINE_LIMIT = 1000000
# --threads N: how many threads lay a whole drawing; the result is that of
# one, so the model only reads the number: the argument after it, unless
# that begins with '-' or '/', must be decimal digits of a value of 1 or
# more, else " illegal Option." (before any switch's message).
THREADS = "--threads"
ATTRIBUTE_LINES = (("GROUP", "lg%s\n"), ("LAYER", "ly%s\n"), ("TYPE", "lt%d\n"),
                   ("COLOR", "lc%d\n"))

LIMIT_MESSAGE = (b"h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0\x93"
                 b"\x78\x82\xF0\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(%d)\n")
OVERFLOW_MESSAGE = (b"he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5B\x83\x6F\x81\x5B"
                    b"    MAX=%d\n")


def semi_axes(r, flat):
    """(larger, smaller) semi-axis of a curve of radius r and flatness flat."""
    if flat > 1:
        return flat * r, r
    return r, flat * r


def margin_of(R):
    """The overlap tests' margin for a pair whose larger semi-axis is R."""
    return MARGIN * R if 0 < R < 1 else MARGIN


def fmt(pattern, *values):
    """printf in the C locale, with 32-bit %x."""
    fixed = []
    for v in values:
        fixed.append(v)
    out = pattern % tuple(fixed)
    return out.encode("latin-1") if isinstance(out, str) else out


def hex32(v):
    return "%x" % (v & 0xFFFFFFFF)


# ---------------------------------------------------------------- scanning

SPACE = b" \t\n\v\f\r"


def c_string(data):
    """What a C string function sees: the bytes up to the first NUL."""
    k = data.find(b"\0")
    return data if k < 0 else data[:k]


def scan_double(text, pos):
    """One %lf conversion: (value, new position) or None."""
    n = len(text)
    while pos < n and text[pos] in SPACE:
        pos += 1
    start = pos
    if pos < n and text[pos] in b"+-":
        pos += 1
    low = text[pos:pos + 8].lower()
    if low.startswith(b"inf"):
        pos += 8 if low.startswith(b"infinity") else 3
        return float(text[start:pos].decode()), pos
    if low.startswith(b"nan"):
        return float(text[start:pos + 3].decode()), pos + 3
    digits = 0
    while pos < n and text[pos:pos + 1].isdigit():
        pos += 1
        digits += 1
    if pos < n and text[pos] == 0x2E:
        pos += 1
        while pos < n and text[pos:pos + 1].isdigit():
            pos += 1
            digits += 1
    if digits == 0:
        return None
    if pos < n and text[pos] in b"eE":
        p = pos + 1
        if p < n and text[p] in b"+-":
            p += 1
        if p < n and text[p:p + 1].isdigit():
            while p < n and text[p:p + 1].isdigit():
                p += 1
            pos = p
    return float(text[start:pos].decode()), pos


def scan_doubles(text, values):
    pos = 0
    out = list(values)
    for k in range(len(values)):
        got = scan_double(text, pos)
        if got is None:
            return out, k, pos
        out[k], pos = got
    return out, len(values), pos


def scan_int(text, base):
    """One %d or %x conversion: int or None."""
    pos = 0
    n = len(text)
    while pos < n and text[pos] in SPACE:
        pos += 1
    sign = 1
    if pos < n and text[pos] in b"+-":
        sign = -1 if text[pos] == 0x2D else 1
        pos += 1
    if base == 16 and text[pos:pos + 2].lower() == b"0x":
        pos += 2
    alphabet = b"0123456789" if base == 10 else b"0123456789abcdefABCDEF"
    start = pos
    while pos < n and text[pos] in alphabet:
        pos += 1
    if pos == start:
        return None
    value = sign * int(text[start:pos].decode(), base)
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value >= 1 << 31 else value


def spcnt(text):
    blanks = 0
    p = 0
    while p < len(text):
        if text[p] == 0x20:
            blanks += 1
        p += 1
        if p < len(text) and text[p] in b"\r\n":
            break
    return blanks


# ------------------------------------------------------------ primitives

def k0to360(a):
    if not math.isfinite(a):
        return a
    while a < 0:
        a += 360
    while a > 360:
        a -= 360
    return a


def ksten(p):
    s, e = p
    if e > 0 and s > e:
        p[0] = s - 360
    elif s > e and e < 0:
        p[0] = s - 360
    elif e > s and e < 0:
        p[0] = s + 360
        p[1] = e + 360


def rot(x, y, angle):
    c = math.cos(angle)
    s = math.sin(angle)
    return x * c - y * s, x * s + y * c


def to_degrees(r):
    return (r * 180) / PAI


def to_radians(d):
    return (d * PAI) / 180


# ------------------------------------------------------------- the model

class Model:
    def __init__(self, settings, check=True, whole=False):
        self.isHD, self.Amp, self.isMOTO, self.isTest = settings
        self.whole = whole
        self.line_limit = WHOLE_DRAWING_LINE_LIMIT if whole else LINE_LIMIT
        self.read = set()  # the attributes of which a record was read
        self.check = check  # judge every planned cut against the exact crossings
        self.plan = ("none",)
        self.work = bytearray()
        self.out = bytearray()
        self.COLOR = 1
        self.TYPE = 1
        self.LAYER = 0
        self.GROUP = 0
        self.COLORi = self.TYPEi = self.LAYERi = self.GROUPi = UNSET
        self.MOJIS = 1
        self.MOJISi = UNSET
        self.MOJI_W = self.MOJI_H = self.MOJI_D = 0.0
        self.MOJI_C = 0
        self.MOJIWi, self.MOJIHi, self.MOJIDi, self.MOJICi = -20.0, 20.0, 20.0, UNSET
        self.COLORw = self.TYPEw = 0
        self.CX = self.CY = self.CR = self.SK = self.EK = self.HP = self.JK = 0.0
        n = CAPACITY
        self.CX0 = [0.0] * n
        self.CY0 = [0.0] * n
        self.CR0 = [0.0] * n
        self.SK0 = [0.0] * n
        self.EK0 = [0.0] * n
        self.HP0 = [0.0] * n
        self.JK0 = [0.0] * n
        self.iCDEL = [0] * n
        self.ATTR0 = [None] * n  # per entry: its curve's attributes (whole drawing)
        self.iCA = 0
        self.iCi_cnt = 0
        self.Dxy0 = [0.0, 0.0]
        self.Dr0 = self.Dhen0 = self.Djik0 = 0.0

    def w(self, pattern, *values):
        self.work += fmt(pattern, *values)

    def o(self, pattern, *values):
        self.out += fmt(pattern, *values)

    # -------------------------------------------------- record filter
    def filter(self, lines):
        index = 0
        for line in lines:
            if index >= self.line_limit:
                break
            self.record(line, index)
            index += (len(line) + PIECE - 1) // PIECE

    def echo(self, line):
        self.work += line
        if not line.endswith(b"\n"):
            self.work += b"\n"

    def record(self, line, index):
        c0, c1, c2 = (line[k:k + 1] for k in range(3))
        if c0 == b"h" and c1 == b"q" and self.isHD == 1:
            self.work += b"hd\n"
        elif c0 == b"h" and c1 in (b"s", b"c"):
            pass
        elif c0 in (b"#", b"z") or (c0 == b"b" and c1 == b"z"):
            self.echo(line)
        elif c0 == b"c" and c1 == b"n":
            if self.isHD == 1:
                self.echo(line)
            if c2 == b"0":
                self.MOJIS = 0
                vals, got, pos = scan_doubles(c_string(line[3:]),
                                              [self.MOJI_W, self.MOJI_H, self.MOJI_D])
                self.MOJI_W, self.MOJI_H, self.MOJI_D = vals
                if got == 3:
                    v = scan_int(c_string(line[3:])[pos:], 10)
                    if v is not None:
                        self.MOJI_C = v
                if self.MOJISi == UNSET:
                    self.MOJISi = 0
                    self.MOJIWi, self.MOJIHi, self.MOJIDi = self.MOJI_W, self.MOJI_H, self.MOJI_D
                    self.MOJICi = self.MOJI_C
            else:
                v = scan_int(c_string(line[2:]), 10)
                if v is not None:
                    self.MOJIS = v
                if self.MOJISi == UNSET:
                    self.MOJISi = self.MOJIS
        elif c0 == b"c" and c1 == b"i":
            self.intake(line, index)
        elif c0 == b"l" and c1 in (b"g", b"y", b"t", b"c"):
            name = {b"g": "GROUP", b"y": "LAYER", b"t": "TYPE", b"c": "COLOR"}[c1]
            v = scan_int(c_string(line[2:]), 16 if c1 in (b"g", b"y") else 10)
            if v is not None:
                setattr(self, name, v)
            self.read.add(name)
            if getattr(self, name + "i") == UNSET:
                setattr(self, name + "i", getattr(self, name))
            if self.isHD == 1:
                self.echo(line)
        elif self.isHD == 1:
            self.echo(line)

    def intake(self, line, index):
        fields = c_string(line[2:])
        if spcnt(fields) == 3:
            (self.CX, self.CY, self.CR), _, _ = scan_doubles(fields, [self.CX, self.CY, self.CR])
            self.HP = -2.0
        else:
            vals, _, _ = scan_doubles(fields, [self.CX, self.CY, self.CR, self.SK, self.EK,
                                               self.HP, self.JK])
            self.CX, self.CY, self.CR, self.SK, self.EK, self.HP, self.JK = vals
        self.iCi_cnt += 1
        r = self.ci_pro(index)
        if self.isHD == 1 and r == 1:
            self.echo(line)

    def ci_pro(self, index):
        if self.isTest == 2:
            self.o("###--- CI_PRO()\n")
        if self.HP < 0:
            self.HP, self.SK, self.EK, self.JK = 1.0, 0.0, 0.0, 0.0
            return self.vornax(index, 1)
        if self.SK == self.EK:
            return self.vornax(index, 0)
        return 1

    # -------------------------------------------------- overlap pass
    def grow(self, size):
        """A whole drawing's table: room for `size` entries."""
        for k in ("CX0", "CY0", "CR0", "SK0", "EK0", "HP0", "JK0", "iCDEL", "ATTR0"):
            a = getattr(self, k)
            if len(a) < size:
                a.extend([None if k == "ATTR0" else 0] * (size - len(a)))

    def store(self, n):
        if self.whole:
            self.grow(3 * n + 1)  # the curve and two pieces for each stored arc
        # The attributes in force: the last of each read, None if none was.
        self.ATTR0[n] = {k: getattr(self, k) for k in self.read}
        self.CX0[n], self.CY0[n], self.CR0[n] = self.CX, self.CY, self.CR
        self.SK0[n], self.EK0[n] = 0.0, 720.0
        self.HP0[n], self.JK0[n] = self.HP, self.JK

    def vornax(self, line_cnt, en):
        t = self.isTest
        if t == 2:
            self.o("\n# VORNAX --- jw_line_cnt<%d>--iCi_cnt(%d)--- \n", line_cnt, self.iCi_cnt)
            self.o("# CX(%.1f) CY(%.1f) CR(%.1f) SK(%.1f) EK(%.1f) HP(%.1f) JK(%.1f)\n",
                   self.CX, self.CY, self.CR, self.SK, self.EK, self.HP, self.JK)
            self.o("#  en(%d)\n", en)
        if self.iCA == 0:
            if t > 0:
                self.w("# ########################(1)##############\n")
            self.store(0)
            self.iCA = 1
            for i in range(ICAMAX):
                self.iCDEL[i] = 0
            self.COLORw, self.TYPEw = self.COLOR, self.TYPE
            return 0
        if t > 0:
            self.w("# ########################iCA(%d)##############CR(%.1f)##########\n",
                   self.iCA, self.CR)
        n = self.iCA
        if n >= ICAMAX and not self.whole:
            self.work += LIMIT_MESSAGE % n
            return 1
        if self.iCi_cnt > ICI_CNT_MAX and not self.whole:
            self.work += LIMIT_MESSAGE % self.iCi_cnt
            return 1
        self.f0 = 0
        self.store(n)
        for aaa in range(n):
            self.compare(aaa, n)
        if t > 0:
            f0 = self.f0
            self.w("# === roop end ===== aaa(%d) ===CX0[%d](%.2f) SK0[%d](%.2f) === iCA(%d) "
                   "===f0(%d)============\n", n, n, self.CX0[n], n, self.SK0[n], n, f0)
            self.w("# === end ===== aaa(%d) ===CX0[%d](%.2f) SK0[%d](%.2f) === iCA(%d) "
                   "==================\n", n, n, self.CX0[n], n, self.SK0[n], n)
            self.o("# === roop end ===== aaa(%d) ===CX0[%d](%.2f) SK0[%d](%.2f) === iCA(%d) "
                   "===f0(%d)==\n", n, n, self.CX0[n], n, self.SK0[n], n, f0)
        self.iCA = n + self.f0 + 1
        return 0

    def compare(self, aaa, n):
        self.Dxy0 = [self.CX0[aaa], self.CY0[aaa]]
        self.Dr0, self.Dhen0, self.Djik0 = self.CR0[aaa], self.HP0[aaa], self.JK0[aaa]
        dx = self.CX0[aaa] - self.CX
        dy = self.CY0[aaa] - self.CY
        clen = math.sqrt(dx * dx + dy * dy)
        if self.isTest > 0:
            self.w("# ---CR(%.0f) x(%.1f)--Dr0[aaa](%.0f) x(%.1f)--aaa(%d)--iCA(%d)--"
                   "CX0[iCA](%.2f) SK0[iCA](%.2f) clen(%.1f)---\n", self.CR, self.CX, self.Dr0,
                   self.Dxy0[0], aaa, n, self.CX0[n], self.SK0[n], clen)
            self.o("# ---CR(%.0f) x(%.1f)---Dr0[aaa](%.0f) x(%.1f)---aaa(%d)---iCA(%d)---"
                   "CX0[iCA](%.2f) SK0[iCA](%.2f) ---\n", self.CR, self.CX, self.Dr0,
                   self.Dxy0[0], aaa, n, self.CX0[n], self.SK0[n])
            self.o("# clen(%.2f)  r01+r02(%.2f)\n", clen, self.CR + self.Dr0)
        # The larger and the smaller semi-axis of each curve: the radius and flatness * radius,
        # the other way round for a tall ellipse (flatness above 1). The margin is 1e-5 of the
        # pair's larger semi-axis R where R is below 1, else 1e-5.
        big_c, small_c = semi_axes(self.CR, self.HP)
        big_s, small_s = semi_axes(self.Dr0, self.Dhen0)
        d = clen + margin_of(max(big_c, big_s))
        if d >= big_c + big_s:
            return
        if small_s - big_c >= d:
            return
        if small_c - big_s >= d:
            self.iCDEL[aaa] = 1
            return
        cut = False
        cur = (self.CX, self.CY, self.CR, self.HP, self.JK)
        sto = (self.Dxy0[0], self.Dxy0[1], self.Dr0, self.Dhen0, self.JK0[aaa])
        work, out = bytearray(), bytearray()
        rec = cross_search(cur, sto, self.isTest, work, out)
        self.work += work
        self.out += out
        judged = self.check and self.in_check_scope(aaa)
        if judged:
            before = self.snapshot()
        self.plan = ("none",)
        if rec is not None:
            cut = self.select_cut(rec, aaa, n)
        if not cut:
            self.retry(aaa, n)
        if judged:
            self.judge(aaa, n, before)

    # -------------------------------------------------- retry of a missed crossing
    def marker(self, text):
        self.out += text
        self.work += text

    def retry(self, aaa, n):
        dx = self.Dxy0[0] - self.CX
        dy = self.Dxy0[1] - self.CY
        CR, Dr0 = self.CR, self.Dr0
        if self.HP == 1 and self.Dhen0 == 1:
            d = math.sqrt(dx * dx + dy * dy)
            if d > 0 and CR > 0 and Dr0 > 0:
                a = (d * d + CR * CR - Dr0 * Dr0) / (2 * d)
                h2 = CR * CR - a * a
                if h2 > 0 and math.isfinite(h2):
                    h = math.sqrt(h2)
                    phi = math.atan2(dy, dx)
                    alpha = math.atan2(h, a)
                    beta = math.atan2(h, a - d)
                    t1 = (self.JK * PAI) / 180
                    t2 = (self.JK0[aaa] * PAI) / 180
                    rec = {"bp": [phi + alpha - t1, phi - alpha - t1, phi + alpha - t1],
                           "bbp": [phi + beta - t2, phi - beta - t2, phi + beta - t2],
                           "len": [0.0, 0.0, 1.0], "valid1": True, "yuko": 2}
                    if makes_cut(rec):
                        if self.isTest > 0:
                            self.marker(fmt("# retry aaa(%d) circles\n", aaa))
                            self.work += candidate_lines(rec)
                        self.select_cut(rec, aaa, n)
                        return
            if self.iCDEL[aaa] == 0 and 0 <= Dr0 < CR and d + Dr0 <= CR:
                self.iCDEL[aaa] = 1
                self.plan = ("hidden",)
                if self.isTest > 0:
                    self.marker(fmt("# retry aaa(%d) inside\n", aaa))
            return
        # A pair with an ellipse: cut at the exact crossings of the conic, hidden when it lies
        # inside all round, left when nothing of it is covered.
        if not self.in_check_scope(aaa):
            return
        g = exact_pair(*self.pair_values(aaa))
        hidden = hidden_arcs(g)
        if hidden == "all":
            self.iCDEL[aaa] = 1
            self.plan = ("exact",)
            if self.isTest > 0:
                self.marker(fmt("# retry aaa(%d) inside\n", aaa))
        elif hidden:
            self.plan = ("exact",)
            if self.isTest > 0:
                self.marker(fmt("# retry aaa(%d) conic(%d)\n", aaa, len(hidden)))
            self.clip_hidden(hidden, aaa, n)

    # -------------------------------------------------- check of the planned cut
    def pair_values(self, aaa):
        return (self.CX, self.CY, self.CR, self.HP, self.JK, self.Dxy0[0], self.Dxy0[1],
                self.Dr0, self.Dhen0, self.JK0[aaa])

    def in_check_scope(self, aaa):
        CX, CY, CR, HP, JK, x0, y0, Dr0, Dhen0, JK0 = self.pair_values(aaa)
        if self.iCDEL[aaa] != 0:
            return False
        values = self.pair_values(aaa) + (self.SK0[aaa], self.EK0[aaa])
        if not all(math.isfinite(v) for v in values):
            return False
        if not (CR > 0 and Dr0 > 0):
            return False
        same_place = x0 == CX and y0 == CY and Dr0 == CR
        if HP == 1 and Dhen0 == 1:
            return not same_place
        if not (HP > 0 and Dhen0 > 0):
            return False
        return not (same_place and HP == Dhen0 and math.fmod(JK - JK0, 180) == 0)

    def snapshot(self):
        arrays = {k: list(getattr(self, k)) for k in ("CX0", "CY0", "CR0", "SK0", "EK0", "HP0",
                                                       "JK0", "iCDEL", "ATTR0")}
        return arrays, self.f0, len(self.work), len(self.out)

    def restore(self, snap):
        arrays, self.f0, nwork, nout = snap
        for k, v in arrays.items():
            setattr(self, k, v)
        del self.work[nwork:]
        del self.out[nout:]

    def judge(self, aaa, n, before):
        """Keeps the planned outcome unless the exact crossings show it plainly wrong."""
        arrays, f0_before = before[0], before[1]
        S, E = arrays["SK0"][aaa], arrays["EK0"][aaa]
        A = None if (S == 0 and E == 720) else [(S, E)]     # None: the whole curve
        plan = self.plan
        if plan[0] == "exact":      # the retry's cut at the exact crossings
            return
        if plan[0] == "cut":
            if self.CR0[aaa] == 0:
                W = []
            else:
                W = [(self.SK0[aaa], self.EK0[aaa])]
                if self.f0 > f0_before:
                    j = n + self.f0
                    W.append((self.SK0[j], self.EK0[j]))
        elif plan[0] == "hidden":
            W = []
        else:
            W = A
        g = exact_pair(*self.pair_values(aaa))
        delta = tolerance(g)
        measure = wrong_measure(g, A, W, delta)
        wrong = measure > delta or (plan[0] == "cut" and not g.crosses)
        if not wrong:
            return
        self.restore(before)
        if g.circles:
            self.replace_circles(g, aaa, n)
        else:
            self.replace_conic(g, aaa, n)

    def replace_circles(self, g, aaa, n):
        traced = self.isTest > 0
        if g.crosses:
            st = k0to360(((g.phi - g.beta - g.t2) * 180) / PAI)
            en = k0to360(((g.phi + g.beta - g.t2) * 180) / PAI)
            if st > en:
                st = st - 360
            if traced:
                self.marker(fmt("# retry aaa(%d) check circles\n", aaa))
            self.f0 = self.ksort(st, en, aaa, self.f0)
        elif g.a > 0 or (g.d == 0 and g.Dr0 < g.CR):
            self.iCDEL[aaa] = 1
            if traced:
                self.marker(fmt("# retry aaa(%d) check inside\n", aaa))
        elif traced:
            self.marker(fmt("# retry aaa(%d) check whole\n", aaa))

    def replace_conic(self, g, aaa, n):
        traced = self.isTest > 0
        hidden = hidden_arcs(g)
        if hidden == "all":
            self.iCDEL[aaa] = 1
            if traced:
                self.marker(fmt("# retry aaa(%d) check inside\n", aaa))
            return
        if not hidden:
            if traced:
                self.marker(fmt("# retry aaa(%d) check whole\n", aaa))
            return
        if traced:
            self.marker(fmt("# retry aaa(%d) check conic(%d)\n", aaa, len(hidden)))
        self.clip_hidden(hidden, aaa, n)

    def clip_hidden(self, hidden, aaa, n):
        """Clips stored arc aaa to the outside of each hidden arc, in ascending start."""
        targets = [aaa]
        for h, length in hidden:
            st = k0to360((((h + length) % TWO_PI) * 180) / PAI)
            en = k0to360(((h % TWO_PI) * 180) / PAI)
            if st > en:
                st = st - 360
            k = 0
            while k < len(targets):      # a piece appended here joins the targets at once
                j = targets[k]
                k += 1
                if self.CR0[j] == 0:
                    continue
                f0 = self.ksort(st, en, j, self.f0)
                if f0 > self.f0:
                    targets.append(n + f0)
                self.f0 = f0
        assert n + self.f0 < len(self.CX0)

    # -------------------------------------------------- cut selection
    def select_cut(self, rec, aaa, n):
        choice = lead_partner(rec)
        if choice is None:
            return False
        p, q = choice
        bp, bbp = rec["bp"], rec["bbp"]
        sek1 = [to_degrees(bp[p]), to_degrees(bp[q])]
        sek2 = [to_degrees(bbp[p]), to_degrees(bbp[q])]
        j21 = (math.atan2(self.CY0[n] - self.CY0[aaa], self.CX0[n] - self.CX0[aaa]) * 180) / PAI
        j12 = j21 + 180
        JK = self.JK
        JK0 = self.JK0[aaa]
        traced = self.isTest > 0

        def groups(to_out):
            self.w("# in sek1[0]=%.1f JK(%.1f) sek1[1]=%.1f   j12(%.1f)\n", sek1[0], JK, sek1[1],
                   j12)
            self.w("# ar sek2[0]=%.1f JK(%.1f) sek2[1]=%.1f   j21(%.1f)\n", sek2[0], JK0,
                   sek2[1], j21)
            if to_out:
                self.o("# ar sek2[0]=%.1f JK(%.1f) sek2[1]=%.1f   j21(%.1f)\n", sek2[0], JK0,
                       sek2[1], j21)

        if traced:
            groups(True)
        sek1[0] = k0to360(sek1[0])
        sek1[1] = k0to360(sek1[1])
        j12 = k0to360(j12)
        sek2[0] = k0to360(sek2[0])
        sek2[1] = k0to360(sek2[1])
        j21 = k0to360(j21)
        if sek1[0] > sek1[1]:
            sek1.reverse()
        if sek2[0] > sek2[1]:
            sek2.reverse()
        if sek1[0] + JK <= j12 and j12 <= JK + sek1[1]:
            sek1.reverse()
        A = JK0 + sek2[0]
        B = JK0 + sek2[1]
        if (A <= j21 and j21 <= B) or (j12 <= A and B <= j12) or (j12 < A and A < B):
            sek2.reverse()
        if traced:
            groups(True)
        ksten(sek1)
        ksten(sek2)
        self.plan = ("cut", sek2[0], sek2[1])
        self.f0 = self.ksort(sek2[0], sek2[1], aaa, self.f0)
        if traced:
            groups(False)
            f0 = self.f0
            self.w("# f0(%d) aaa(%d) SK0[iCA+f0](%.1f) EK0[iCA+f0](%.1f)\n", f0, aaa,
                   self.SK0[n + f0], self.EK0[n + f0])
            self.o("# ar sek2[0]=%.1f JK(%.1f) sek2[1]=%.1f   j21(%.1f)   aaa(%d)\n", sek2[0],
                   JK0, sek2[1], j21, aaa)
        return True

    # -------------------------------------------------- clipping
    def put_arc(self, j, start, end):
        a = k0to360(start)
        b = k0to360(end)
        if a > b:
            a = a - 360
        self.SK0[j], self.EK0[j] = a, b

    def put_candidate(self, j, cand):
        # A candidate covering nothing is a zero-length arc at its start.
        st, en, covered = cand
        self.put_arc(j, st, st if covered == 0 else en)

    def ksort(self, start, end, i, f0):
        S, E = self.SK0[i], self.EK0[i]
        closed = S == 0 and E == 720
        if S < 0:
            S += 360
            E += 360
        s, e = start, end
        if s < 0:
            s += 360
            e += 360
        if self.isTest > 0:
            line = fmt("# KSORT()  sta_0(%.2f) end_0(%.2f) start(%.2f) end(%.2f)\n", S, E, s, e)
            self.out += line
            self.work += line
        if s == S and e == E:
            self.put_arc(i, S, E)
            if self.isTest == 1:
                self.w("## )))) same st(%.2f) en(%.2f)\n", self.SK0[i], self.EK0[i])
            return f0
        c = [cand1(S, E, s, e), cand2(S, E, s, e), cand3(S, E, s, e)]
        if self.isTest == 1:
            self.w("#      st1(%.2f)en1(%.2f)  st2(%.2f)en2(%.2f)  st3(%.2f)en3(%.2f)\n",
                   c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1])
        used = next((k for k in range(3) if c[k][0] >= 0), None)
        if used is None:
            self.CR0[i] = 0.0
            if self.isTest == 1:
                self.w("### r zero\n")
            return f0
        self.put_candidate(i, c[used])
        if closed:
            return f0
        if used != 2 and takes_piece(c[2]):
            second = 2
        elif used != 1 and takes_piece(c[1]):
            second = 1
        else:
            return f0
        j = self.iCA + f0 + 1
        kept = (self.SK0[j], self.EK0[j])
        self.put_candidate(j, c[second])
        if (self.SK0[j], self.EK0[j]) == (self.SK0[i], self.EK0[i]):
            # (start, 0) with a positive start: the second candidate is the first arc again
            self.SK0[j], self.EK0[j] = kept
            return f0
        self.CX0[j], self.CY0[j], self.CR0[j] = self.CX0[i], self.CY0[i], self.CR0[i]
        self.HP0[j], self.JK0[j] = self.HP0[i], self.JK0[i]
        self.ATTR0[j] = self.ATTR0[i]  # a piece keeps its curve's attributes
        self.iCDEL[j] = self.iCDEL[i]  # a piece of a covered curve stays covered
        f0 += 1
        if self.isTest == 1:
            self.w("# ===== UP UP UP UP UP ====i(%d)== iCA(%d)+j(%d)+ ===xi(%.2f) st(%.2f)=="
                   "xj(%.2f)\n", i, self.iCA, f0, self.CX0[i], self.SK0[j], self.CX0[j])
        return f0

    # -------------------------------------------------- writer and epilogue
    def attribute_lines(self, i, held):
        """A whole drawing: before entry i's record, the attributes of its curve
        that differ from those the host holds, which it holds from then on."""
        if not self.whole:
            return
        own = self.ATTR0[i] or {}
        for name, pattern in ATTRIBUTE_LINES:
            if name in own and held.get(name) != own[name]:
                value = own[name]
                self.w(pattern, hex32(value) if name in ("GROUP", "LAYER") else value)
                held[name] = value

    def envelope(self):
        if self.isMOTO == 1:
            header = (self.COLORw, self.TYPEw)
        else:
            header = (self.COLORi, self.TYPEi)
        self.w("lc%d \n", header[0])
        self.w("lt%d \n", header[1])
        # Held by the host: the echoed group and layer (replace mode only) and
        # the headers' colour and line type.
        held = {"COLOR": header[0], "TYPE": header[1]}
        if self.isHD == 1:
            held.update({k: getattr(self, k) for k in ("GROUP", "LAYER") if k in self.read})
        for i in range(self.iCA):
            if self.iCDEL[i] == 1:
                if self.isTest == 1:
                    self.w("# xx ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n", self.CX0[i],
                           self.CY0[i], self.CR0[i], self.SK0[i], self.EK0[i], self.HP0[i],
                           self.JK0[i])
                continue
            offset = self.isHD == 0
            if not offset and self.isHD != 1:
                continue
            if offset and self.isTest == 1:
                self.w("#  CI_ENV_OUT  i(%d)  iCA(%d)\n", i, self.iCA)
            y = self.CY0[i] + self.Amp if offset else self.CY0[i]
            if self.EK0[i] > 719 and self.HP0[i] == 1:
                if offset and self.isTest == 1:
                    self.w("# ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n", self.CX0[i], y,
                           self.CR0[i], self.SK0[i], self.EK0[i], 1.0, self.JK0[i])
                self.attribute_lines(i, held)
                self.w("ci %.12f %.12f %.12f\n", self.CX0[i], y, self.CR0[i])
            elif self.CR0[i] != 0:
                if self.EK0[i] <= 719 and read_back_equal(self.SK0[i], self.EK0[i]):
                    continue  # ends that read back alike would be a closed curve
                if self.EK0[i] > 719:
                    self.EK0[i] = 0.0
                self.attribute_lines(i, held)
                self.w("ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n", self.CX0[i], y,
                       self.CR0[i], self.SK0[i], self.EK0[i], self.HP0[i], self.JK0[i])

    def epilogue(self):
        if self.MOJIWi > 0:
            self.w("cn0 %.2f %.2f %.2f %d\n", self.MOJIWi, self.MOJIHi, self.MOJIDi, self.MOJICi)
        if self.MOJISi != 0 and self.MOJISi <= 10:
            self.w("cn%d\n", self.MOJISi)
        self.w("lg%s\nly%s\nlt%d\nlc%d\n", hex32(self.GROUPi), hex32(self.LAYERi), self.TYPEi,
               self.COLORi)


def read_back_equal(a, b):
    """Whether two angles read back as one value once written with 12 decimals
    (-0.000000000000 and 0.000000000000 included)."""
    return float("%.12f" % a) == float("%.12f" % b)


# Each clip candidate is (start, end, length of curve covered in the turn
# where the two intervals met); (-1, -1, 0) when not found.
def takes_piece(cand):
    # A second piece starts above 0, or at 0 and covers some curve.
    return cand[0] > 0 or (cand[0] == 0 and cand[2] > 0)


def cand1(S, E, s, e):
    if s <= S and S < e and e <= E:
        return (S, e, e - S)
    if S <= s and s < E and E <= e:
        return (s, E, E - s)
    if S <= s and e <= E:
        return (s, e, e - s)
    if s <= S and E <= e:
        return (S, E, E - S)
    return (-1.0, -1.0, 0.0)


def cand2(S, E, s, e):
    # The tie handling of cand1: an end shared a turn up still meets.
    v, w = s + 360, e + 360
    if v <= S and S < w and w <= E:
        return (S, e, w - S)
    if S <= v and v < E and E <= w:
        return (s, E, E - v)
    if S <= v and w <= E:
        return (s, e, e - s)
    if v <= S and E <= w:
        return (S, E, E - S)
    return (-1.0, -1.0, 0.0)


def cand3(S, E, s, e):
    T, U = S + 360, E + 360
    if s <= T and T <= e and e <= U:
        return (S, e, e - T)
    if T <= s and s <= U and U <= e:
        return (s, E, U - s)
    if T <= s and e <= U:
        return (s, e, e - s)
    if s <= T and U <= e:
        return (S, E, E - S)
    return (-1.0, -1.0, 0.0)


def lead_partner(rec):
    """(lead, partner) as 0-based entry indexes, or None for no cut."""
    if rec["yuko"] <= 1:
        return None
    l1, l2, l3 = rec["len"]
    if rec["valid1"] and l2 >= l1 and l3 >= l1:
        p = 0
    elif l2 < CROSSING and l1 >= l2 and l3 >= l2:
        p = 1
    elif l1 >= l3 and l2 >= l3 and l3 < CROSSING:
        p = 2
    else:
        return None
    for q in {0: (1, 2), 1: (0, 2), 2: (0, 1)}[p]:
        sep = abs(rec["bp"][p] - rec["bp"][q]) + abs(rec["bbp"][p] - rec["bbp"][q])
        if sep > CROSSING and rec["len"][q] < CROSSING:
            return p, q
    return None


def makes_cut(rec):
    return lead_partner(rec) is not None


def candidate_lines(rec):
    bp, bbp, ln = rec["bp"], rec["bbp"], rec["len"]
    return (fmt("# 1-3 len1min(%.7f) bp1(%.1f) bbp1(%.1f) \n", ln[0], to_degrees(bp[0]),
                to_degrees(bbp[0]))
            + fmt("# 1-3 len2min(%.7f) bp2(%.1f) bbp2(%.1f) \n", ln[1], to_degrees(bp[1]),
                  to_degrees(bbp[1]))
            + fmt("# 1-3 len3min(%.7f) bp3(%.1f) bbp3(%.1f)  yuko123ka(%d) \n", ln[2],
                  to_degrees(bp[2]), to_degrees(bbp[2]), rec["yuko"]))


# ------------------------------------------------------------ exact crossings

TWO_PI = 2 * PAI
GRID = 720


class ExactPair:
    """The exact geometry of the current curve against a stored one, in the stored curve's
    parameter angle t (radians)."""


def exact_pair(CX, CY, CR, HP, JK, x0, y0, Dr0, Dhen0, JK0):
    g = ExactPair()
    g.CX, g.CY, g.CR, g.HP, g.JK = CX, CY, CR, HP, JK
    g.x0, g.y0, g.Dr0, g.Dhen0, g.JK0 = x0, y0, Dr0, Dhen0, JK0
    g.circles = HP == 1 and Dhen0 == 1
    if g.circles:
        dx = x0 - CX
        dy = y0 - CY
        g.d = d = math.sqrt(dx * dx + dy * dy)
        g.phi = math.atan2(dy, dx)
        g.t2 = (JK0 * PAI) / 180
        g.crosses = False
        g.a = math.nan
        if d > 0:
            g.a = (d * d + CR * CR - Dr0 * Dr0) / (2 * d)
            h2 = CR * CR - g.a * g.a
            if h2 > 0 and math.isfinite(h2):
                g.crosses = True
                g.beta = math.atan2(math.sqrt(h2), g.a - d)
        g.breaks = []
        if d > 0:
            g.breaks += [g.phi - g.t2, g.phi - g.t2 + PAI]
        if g.crosses:
            g.breaks += [g.phi + g.beta - g.t2, g.phi - g.beta - g.t2]
        g.breaks = sorted(angle_mod(t) for t in g.breaks)
        return g
    t1 = (JK * PAI) / 180
    t2 = (JK0 * PAI) / 180
    g.ox, g.oy = rot(x0 - CX, y0 - CY, -t1)
    g.c = math.cos(t2 - t1)
    g.s = math.sin(t2 - t1)
    g.same_shape = HP == Dhen0 and HP != 1 and JK == JK0
    roots = conic_roots(g)
    # Curves of one shape cross only where a root is no touching point.
    g.crosses = not g.same_shape or any(not touching for _, touching in roots)
    roots = [t for t, _ in roots]
    g.roots = merge_roots(angle_mod(t) for t in roots)
    g.breaks = g.roots
    return g


def angle_mod(t):
    r = math.fmod(t, TWO_PI)
    if r < 0:
        r = r + TWO_PI
    return r


def merge_roots(roots):
    out = []
    for r in sorted(roots):
        if not out or r - out[-1] > 1e-13:
            out.append(r)
    if len(out) > 1 and out[0] + TWO_PI - out[-1] <= 1e-13:
        out.pop()
    return out


def conic_uv(g, t):
    ct = math.cos(t)
    st = math.sin(t)
    u = g.ox + g.Dr0 * g.c * ct - g.Dhen0 * g.Dr0 * g.s * st
    v = g.oy + g.Dr0 * g.s * ct + g.Dhen0 * g.Dr0 * g.c * st
    return u, v


def conic_f(g, t):
    u, v = conic_uv(g, t)
    p = u / g.CR
    q = v / (g.HP * g.CR)
    return p * p + q * q - 1


def conic_d(g, t):
    u, v = conic_uv(g, t)
    p = u / g.CR
    q = v / (g.HP * g.CR)
    f = p * p + q * q - 1
    b = g.HP * g.CR
    slope = math.hypot((2 * u) / (g.CR * g.CR), (2 * v) / (b * b))
    return abs(f) / slope if slope != 0 else math.inf  # the current curve's centre


def halve(f, lo, hi):
    """Bisection of a sign change (F < 0 against F >= 0) down to neighbouring doubles."""
    low_negative = f(lo) < 0
    while True:
        mid = (lo + hi) / 2
        if mid == lo or mid == hi:
            return lo
        if (f(mid) < 0) == low_negative:
            lo = mid
        else:
            hi = mid


def conic_slope(g, t):
    ct = math.cos(t)
    st = math.sin(t)
    u, v = conic_uv(g, t)
    du = -(g.Dr0 * g.c) * st - (g.Dhen0 * g.Dr0 * g.s) * ct
    dv = -(g.Dr0 * g.s) * st + (g.Dhen0 * g.Dr0 * g.c) * ct
    b = g.HP * g.CR
    return (2 * u * du) / (g.CR * g.CR) + (2 * v * dv) / (b * b)


EPSILON = 2.220446049250313e-16


def conic_rounding(g, t):
    """How far rounding can take the computed F(t) from its true value."""
    u, v = conic_uv(g, t)
    b = g.HP * g.CR
    p = abs(u / g.CR)
    q = abs(v / b)
    pu, qu = g.Dr0 * g.c, g.Dhen0 * g.Dr0 * g.s
    pv, qv = g.Dr0 * g.s, g.Dhen0 * g.Dr0 * g.c
    u_terms = (abs(g.ox) + abs(pu) + abs(qu)) / g.CR
    v_terms = (abs(g.oy) + abs(pv) + abs(qv)) / b
    return 8 * EPSILON * (p * u_terms + q * v_terms + p * p + q * q + 1)


def conic_side(g, t):
    """-1 inside, 1 outside, 0 within rounding of the outline."""
    F = conic_f(g, t)
    if abs(F) <= conic_rounding(g, t):
        return 0
    return -1 if F < 0 else 1


def conic_extrema(g):
    """The parameter angles at which F has an extremum: the sign changes of its slope on a
    grid of 720, each halved down to neighbouring doubles."""
    slope = lambda t: conic_slope(g, t)  # noqa: E731
    ts = [(TWO_PI * i) / GRID for i in range(GRID)]
    ss = [slope(t) for t in ts]
    out = []
    for i in range(GRID):
        j = (i + 1) % GRID
        hi = ts[j] if j else TWO_PI
        if ss[i] == 0:
            out.append(ts[i])
        elif (ss[i] < 0) != (ss[j] < 0) and ss[j] != 0:
            out.append(halve(slope, ts[i], hi))
    return sorted(angle_mod(t) for t in out)


def conic_roots(g):
    """The roots of F as (t, touching): an extremum at which F is zero within its rounding is
    a touching root; each monotone piece between two extrema whose ends lie on opposite sides
    holds one crossing, halved down to neighbouring doubles."""
    f = lambda t: conic_f(g, t)  # noqa: E731
    extrema = conic_extrema(g)
    if not extrema:
        return []
    sides = [conic_side(g, t) for t in extrema]
    roots = [(t, True) for t, side in zip(extrema, sides) if side == 0]
    n = len(extrema)
    for i in range(n):
        a = extrema[i]
        b = extrema[i + 1] if i + 1 < n else extrema[0] + TWO_PI
        if sides[i] * sides[(i + 1) % n] < 0:
            roots.append((angle_mod(halve(f, a, b)), False))
    return sorted(roots)


def piece_inside(g, u, v):
    """Whether the conic piece (u, v) between consecutive roots lies inside: judged by the
    sample farthest from 0, since at a touching point F only grazes 0."""
    samples = [conic_f(g, u + ((v - u) * k) / 8) for k in range(1, 8)]
    farthest = 0.0
    for F in samples:
        if abs(F) > abs(farthest):
            farthest = F
    return farthest < 0


def visible_on(g, u, v):
    if g.circles:
        return circle_rho(g, angle_mod((u + v) / 2)) > g.CR
    return not piece_inside(g, u, v)


def circle_rho(g, t):
    square = g.d * g.d + g.Dr0 * g.Dr0 + 2 * g.d * g.Dr0 * math.cos(t + g.t2 - g.phi)
    return math.sqrt(max(square, 0.0))  # rounding can take a touching point a hair below 0


def depth(g, t):
    if g.circles:
        return abs(circle_rho(g, t) - g.CR)
    return conic_d(g, t)


def tolerance(g):
    big_c = semi_axes(g.CR, g.HP)[0]
    big_s = semi_axes(g.Dr0, g.Dhen0)[0]
    coords = 1e-12 * (max(abs(g.CX), abs(g.CY), abs(g.x0), abs(g.y0)) + big_c + big_s)
    return margin_of(max(big_c, big_s)) + coords


def in_arcs(t, arcs):
    """Whether parameter angle t (radians, 0 to 2 pi) lies on one of the arcs (degrees)."""
    if arcs is None:
        return True
    x = (t * 180) / PAI
    for s, e in arcs:
        for k in (-1, 0, 1, 2):
            y = x + 360 * k
            if s <= y <= e:
                return True
    return False


def arc_ends(arcs):
    if arcs is None:
        return []
    out = []
    for s, e in arcs:
        out += [angle_mod((s * PAI) / 180), angle_mod((e * PAI) / 180)]
    return out


def wrong_measure(g, A, W, delta):
    """M: the worst depth of a part drawn on the wrong side, or the longest part drawn again."""
    cuts = sorted(set(g.breaks + arc_ends(A) + arc_ends(W)))
    if not cuts:
        cuts = [0.0]
    radius = g.Dr0 if g.circles else max(g.Dr0, g.Dhen0 * g.Dr0)
    step = (0.25 * PAI) / 180
    pieces = []
    for k, u in enumerate(cuts):
        v = cuts[k + 1] if k + 1 < len(cuts) else cuts[0] + TWO_PI
        m = (u + v) / 2
        in_a = in_arcs(angle_mod(m), A)
        in_w = in_arcs(angle_mod(m), W)
        kind = None
        sup = 0.0
        if in_a and in_w != visible_on(g, u, v):
            kind = "wrong"
            if g.circles:
                sup = max(depth(g, u), depth(g, v))
            else:
                count = max(2, math.ceil((v - u) / step))
                sup = max(depth(g, u + ((v - u) * i) / count) for i in range(count + 1))
        elif not in_a and in_w:
            kind = "again"
        pieces.append((kind, (v - u) * radius, sup))
    groups = join_cyclic(pieces)
    measure = 0.0
    for kind, length, sup in groups:
        if length > delta:
            if kind == "wrong":
                measure = max(measure, sup)
            elif kind == "again":
                measure = max(measure, length)
    return measure


def join_cyclic(pieces):
    """Joins neighbouring pieces of one kind, across t = 0 too: (kind, length, sup) groups."""
    n = len(pieces)
    if all(p[0] == pieces[0][0] for p in pieces):
        return [(pieces[0][0], sum(p[1] for p in pieces), max(p[2] for p in pieces))]
    first = next(k for k in range(n) if pieces[k][0] != pieces[k - 1][0])
    groups = []
    for k in range(n):
        kind, length, sup = pieces[(first + k) % n]
        if groups and groups[-1][0] == kind:
            _, l0, s0 = groups[-1]
            groups[-1] = (kind, l0 + length, max(s0, sup))
        else:
            groups.append((kind, length, sup))
    return groups


def hidden_arcs(g):
    """The arcs of the stored curve inside the current one, as (start, length) in ascending
    start, or "all"; adjacent hidden pieces joined, across t = 0 too."""
    roots = g.roots
    if not roots:
        return "all" if piece_inside(g, 0.0, TWO_PI) else []
    n = len(roots)
    pieces = []
    for k in range(n):
        u = roots[k]
        v = roots[k + 1] if k + 1 < n else roots[0] + TWO_PI
        pieces.append((u, v, piece_inside(g, u, v)))
    if all(p[2] for p in pieces):
        return "all"
    if not any(p[2] for p in pieces):
        return []
    first = next(k for k in range(n) if pieces[k][2] and not pieces[k - 1][2])
    arcs = []
    k = 0
    while k < n:
        u, v, inside = pieces[(first + k) % n]
        if not inside:
            k += 1
            continue
        end = v
        k += 1
        while k < n and pieces[(first + k) % n][2]:
            end = pieces[(first + k) % n][1]
            k += 1
        if end < u:
            end = end + TWO_PI
        arcs.append((u, end - u))
    return sorted(arcs)


# ------------------------------------------------------------ the search

def outline(curve, t):
    """The rotated outline vector of curve (x, y, R, H, T) at t radians."""
    _, _, R, H, T = curve
    u = math.cos(t) * R
    w = math.sin(t) * (H * R)
    return rot(u, w, (T * PAI) / 180)


def distance(cur, pc, sto, ps):
    dx = (cur[0] + pc[0]) - (sto[0] + ps[0])
    dy = (cur[1] + pc[1]) - (sto[1] + ps[1])
    return math.sqrt(dx * dx + dy * dy)


def count(ratio):
    return int(ratio) if ratio >= 0 else 0  # truncation toward zero; NaN fails the test


def counts(CR, Dr0, lead, follow):
    if Dr0 > CR:
        return count((follow * CR) / Dr0), lead
    return lead, count((follow * Dr0) / CR)


def step_degrees(n):
    return 360 / n if n else math.inf


def cross_search(cur, sto, isTest, work, out):
    CR, Dr0 = cur[2], sto[2]
    initial = 2 * (CR + Dr0)
    n1, n2 = counts(CR, Dr0, 150, 120)
    deg1, deg2 = step_degrees(n1), step_degrees(n2)
    st1, st2 = (deg1 * PAI) / 180, (deg2 * PAI) / 180
    slots = [[initial, 0.0, 0.0] for _ in range(3)]
    for i in range(n1):
        a = st1 * i
        pc = outline(cur, a)
        for j in range(n2):
            b = st2 * j
            d = distance(cur, pc, sto, outline(sto, b))
            if d < slots[0][0]:
                slots[2] = slots[1]
                slots[1] = slots[0]
                slots[0] = [d, a, b]
            elif d < slots[1][0]:
                slots[2] = slots[1]
                slots[1] = [d, a, b]
            elif d < slots[2][0]:
                slots[2] = [d, a, b]
    if slots[0][0] == initial:
        return None
    if isTest == 2:
        out += b"# 1st scan end \n"
    r1, r2 = counts(CR, Dr0, 100, 80)
    passes = [(slots[0], deg1, deg2, 8, 1, 2, True),
              (slots[1], step_degrees(r1), step_degrees(r2), 9, 2, 4, True),
              (slots[2], step_degrees(r1), step_degrees(r2), 9, 2, 4, False)]
    rec = {"bp": [], "bbp": [], "len": []}
    for slot, d1, d2, stages, m, f, traced in passes:
        rad1, rad2 = (d1 * PAI) / 180, (d2 * PAI) / 180
        best, ba, bb = initial, slot[1], slot[2]
        for k in range(stages):
            s1 = ba - rad1 if m == 1 else ba - (rad1 + rad1)
            s2 = bb - rad2 if m == 1 else bb - (rad2 + rad2)
            d1 = (d1 * f) / 20
            d2 = (d2 * f) / 20
            rad1, rad2 = (d1 * PAI) / 180, (d2 * PAI) / 180
            if traced and isTest > 0:
                work += fmt("# j(%d) deg_a1(%.4f) deg_a2(%.4f)  div1(%d) div2(%d)  len21(%.8f)\n",
                            k, d1, d2, 20, 20, best)
            if k == 4 and best > 0.01:
                break
            a = s1
            for _ in range(20):
                pc = outline(cur, a)
                b = s2
                for _ in range(20):
                    d = distance(cur, pc, sto, outline(sto, b))
                    if d < best:
                        best, ba, bb = d, a, b
                    if d < CROSSING:
                        break
                    b = b + rad2
                a = a + rad1
        rec["bp"].append(ba)
        rec["bbp"].append(bb)
        rec["len"].append(best)
    rec["valid1"] = rec["len"][0] < CROSSING
    rec["yuko"] = sum(1 for v in rec["len"] if v < CROSSING)
    rec["slots"] = slots
    rec["coarse"] = (n1, n2)
    if isTest > 0:
        work += candidate_lines(rec)
    return rec


# ------------------------------------------------------------ switches and driver

def opt(settings, arg, out, err):
    isHD, Amp, isMOTO, isTest = settings
    letter = arg[1:2].lower()
    value = arg[2:]
    if letter == "a":
        if value:
            Amp = c_atof(value)
    elif letter == "c":
        if value:
            n = c_atoi(value)
            isMOTO = int(math.fmod(n, 2))
    elif letter == "h":
        if value:
            n = c_atoi(value)
            isHD = 1 if int(math.fmod(n, 4)) == 2 else 0
    elif letter == "t":
        isTest = {"1": 1, "2": 2, "3": 3}.get(value[:1], 0)
    elif letter in ("b", "d", "e", "m", "s", "w"):
        pass
    else:
        err += b"\n illegal Option.\n"
    if isTest > 2:
        out += b"# --- command line option ---------------\n"
        out += b"# --- wLC1=(1)/(1--9)  wLC2=(1)/(1--9)  wCN=(2)/(0--9)\n"
    return isHD, Amp, isMOTO, isTest


def c_atoi(text):
    v = scan_int(text.encode("latin-1"), 10)
    return 0 if v is None else v


def c_atof(text):
    got = scan_double(text.encode("latin-1"), 0)
    return 0.0 if got is None else got[0]


def split_lines(data):
    """Logical lines with CR LF turned into LF; a last line may lack its LF."""
    lines = []
    for part in data.split(b"\n"):
        lines.append(part)
    last = lines.pop()
    out = [(l[:-1] if l.endswith(b"\r") else l) + b"\n" for l in lines]
    if last:
        out.append(last)
    return out


def pieces(lines):
    return sum((len(l) + PIECE - 1) // PIECE for l in lines)


def to_crlf(text):
    return bytes(text).replace(b"\n", b"\r\n")


def model_run(files, args, check=True):
    """files: name -> bytes of the directory before the run (no directories); check=False
    leaves every planned cut unjudged, as before the check of the exact crossings."""
    files = dict(files)
    out, err = bytearray(), bytearray()
    settings = (1, 10.0, 0, 0)
    whole = WHOLE_DRAWING in args
    line_limit = WHOLE_DRAWING_LINE_LIMIT if whole else LINE_LIMIT
    for k, a in enumerate(args):
        if a != THREADS:
            continue
        number = args[k + 1] if k + 1 < len(args) else ""
        if number[:1] in ("-", "/") or not re.fullmatch(r"[0-9]+", number) or int(number) < 1:
            err += b"\n illegal Option.\n"
    for a in args:
        if a[:1] in ("-", "/") and a not in (WHOLE_DRAWING, THREADS):
            settings = opt(settings, a, out, err)
    isTest = settings[3]
    if isTest == 2:
        out += b"#### debug #### \n"
    name = "JWC_TEMP.TXT"
    if name not in files:
        matches = sorted((n for n in files if n.lower() == "jwc_temp.txt"),
                         key=lambda n: n.encode())
        if matches:
            files[name] = files.pop(matches[0])
    if name not in files:
        err += b"Cannot open file: JWC_TEMP.TXT \n"
        return 255, bytes(out), bytes(err), files
    lines = split_lines(files[name])
    count = pieces(lines)
    if count > line_limit:
        files["JWC_TEMP.$$$"] = to_crlf(OVERFLOW_MESSAGE % line_limit)
        return 1, bytes(out), bytes(err), files
    m = Model(settings, check, whole)
    m.out = out
    m.filter(lines)
    m.envelope()
    if isTest == 2:
        m.out += b"# ------------------ main() Pattern1 end file closing ------------------ \n"
        m.out += fmt("# jd_xmax= %d stepcnt= %d \n", count, 0)
    if isTest == 1:
        m.w("# ------------------ main() Pattern1 end file closing ------------------ \n")
        m.w("#    jd_xmax= %d stepcnt= %d \n", count, 0)
    m.epilogue()
    result = to_crlf(m.work)
    if isTest == 0:
        files[name] = result
    else:
        files["JWC_TEMP.$$$"] = result
    model_run.last = m
    return 0, bytes(m.out), bytes(err), files

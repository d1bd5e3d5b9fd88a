#!/usr/bin/env python3
"""Imports the tables below into golden case folders under tests/cases/.

Every expectation is derived from the program's rules:
  * "hand" cases spell the expected bytes out here, worked out from the rules
    (see each case's why text); the independent model (model.py) must agree
    with them, or this script writes nothing;
  * "model" cases (the crossing search and its trace lines) take their
    expectations from model.py, a second implementation of the rules; their
    why text gives the hand checks made on the figures.

The folders are the golden truth; this script only adds to them. It writes
the folder of a table case that has none, leaves alone every folder that
holds exactly what its table says, and reports every folder that differs
(a file changed, missing or extra) without touching it, so a folder edited
by hand is never lost. It never deletes a case folder, and folders that are
in no table (the hand-written groups) are only counted.

    python3 tests/e2e/make_cases.py [GROUP/CASE ...]   import (all tables by default)
    python3 tests/e2e/make_cases.py --check            write nothing; status 1 on a difference
    python3 tests/e2e/make_cases.py --overwrite GROUP/CASE ...
                                                       make the named folders what their
                                                       tables say, listing every change

Then run run_cases.py against the binary.
"""

import argparse
import fnmatch
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import model  # noqa: E402
import check_sound_cuts  # noqa: E402
from run_cases import unescape  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", "cases"))
MODEL = "model"

W = "JWC_TEMP.$$$"
X = "JWC_TEMP.TXT"


def crlf(text):
    data = text.encode("latin-1") if isinstance(text, str) else text
    return data.replace(b"\n", b"\r\n")


def b(text):
    return text.encode("latin-1") if isinstance(text, str) else text


HEAD = "lc20 \nlt20 \n"
EPI = "lg14\nly14\nlt20\nlc20\n"
TAIL = HEAD + EPI
LIMIT = b"h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0\x93\x78\x82\xF0" \
        b"\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD"
OVERFLOW = b"he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5B\x83\x6F\x81\x5B    MAX=50000\n"
ILLEGAL = "\n illegal Option.\n"
ECHO3 = ("# --- command line option ---------------\n"
         "# --- wLC1=(1)/(1--9)  wLC2=(1)/(1--9)  wCN=(2)/(0--9)\n")
END1 = "# ------------------ main() Pattern1 end file closing ------------------ \n"

CASES = []


def case(group, name, why, files=None, args=(), setup=(), status=0, stdout="", stderr="",
         expected=None, check_model=True):
    CASES.append(dict(group=group, name=name, why=why, files=files or {}, args=list(args),
                      setup=list(setup), status=status, stdout=b(stdout), stderr=b(stderr),
                      expected=expected, check_model=check_model))


# ====================================================================== driver

case("driver", "missing_file",
     "No exchange file: the line copy cannot open it, so exit status -1 (255), the message "
     "'Cannot open file: JWC_TEMP.TXT ' on standard error and no work file.",
     status=255, stderr="Cannot open file: JWC_TEMP.TXT \n", expected={})

case("driver", "missing_file_t2",
     "Trace level 2 prints '#### debug #### ' right after the switches, before the exchange "
     "file is looked for; the missing file then ends the run with 255 and its message.",
     args=["-t2"], status=255, stdout="#### debug #### \n",
     stderr="Cannot open file: JWC_TEMP.TXT \n", expected={})

case("driver", "lookalike_name_is_not_the_exchange_file",
     "'jwc_temp.txt.bak' does not equal the exchange file's name ignoring case, so nothing is "
     "renamed: missing exchange file, 255, and the lookalike is left untouched.",
     files={"jwc_temp.txt.bak": crlf("ci 1 2 3\n")}, status=255,
     stderr="Cannot open file: JWC_TEMP.TXT \n",
     expected={"jwc_temp.txt.bak": crlf("ci 1 2 3\n")})

case("driver", "empty_file",
     "An empty exchange file: no record, so the result is the two headers (first-seen colour "
     "and line type, both the unset 20, with a blank before the line end) and the four "
     "epilogue lines (group and layer 20 in hexadecimal: 14). Level 0 replaces the file.",
     files={X: b""}, expected={X: crlf(TAIL)})

case("driver", "empty_file_t1",
     "Level 1 leaves the empty exchange file alone and keeps the work file: headers, the "
     "driver's two level-1 end lines (line count 0) and the epilogue.",
     files={X: b""}, args=["-t1"],
     expected={X: b"", W: crlf(HEAD + END1 + "#    jd_xmax= 0 stepcnt= 0 \n" + EPI)})

TWO_APART = "hq\nci 0 0 5\nci 20 0 5\n"
TWO_APART_RESULT_CIRCLES = ("ci 0.000000000000 0.000000000000 5.000000000000\n"
                            "ci 20.000000000000 0.000000000000 5.000000000000\n")
PASS1_WORK = ("# ########################iCA(1)##############CR(5.0)##########\n"
              "# ---CR(5) x(20.0)--Dr0[aaa](5) x(0.0)--aaa(0)--iCA(1)--CX0[iCA](20.00) "
              "SK0[iCA](0.00) clen(20.0)---\n"
              "# === roop end ===== aaa(1) ===CX0[1](20.00) SK0[1](0.00) === iCA(1) "
              "===f0(0)============\n"
              "# === end ===== aaa(1) ===CX0[1](20.00) SK0[1](0.00) === iCA(1) "
              "==================\n")
PASS1_OUT = ("# ---CR(5) x(20.0)---Dr0[aaa](5) x(0.0)---aaa(0)---iCA(1)---CX0[iCA](20.00) "
             "SK0[iCA](0.00) ---\n"
             "# clen(20.00)  r01+r02(10.00)\n"
             "# === roop end ===== aaa(1) ===CX0[1](20.00) SK0[1](0.00) === iCA(1) ===f0(0)==\n")
FIRST = "# ########################(1)##############\n"

TRACE_WHY = ("Input: 'hq' and two circles of radius 5 whose centres are 20 apart (apart: "
             "20 + 1e-5 >= 5 + 5). ")

case("driver", "t0_replaces_exchange_file",
     TRACE_WHY + "Level 0 (explicit t0): no trace line; 'hq' becomes 'hd', the circles come "
     "back whole as 3-value records, the exchange file holds the result, no work file.",
     files={X: crlf(TWO_APART)}, args=["-t0"],
     expected={X: crlf("hd\n" + HEAD + TWO_APART_RESULT_CIRCLES + EPI)})

case("driver", "t1_keeps_both_files",
     TRACE_WHY + "Level 1: the exchange file keeps its input; the work file holds the result "
     "with the first-circle line, the pass header (iCA 1, CR 5.0), the comparison line "
     "(clen 20.0), the two end-of-pass lines (f0 0), and the driver's end lines (3 lines "
     "counted) before the epilogue. Standard output gets the comparison's two lines and the "
     "end-of-pass line (their level test is 'above 0').",
     files={X: crlf(TWO_APART)}, args=["-t1"], stdout=PASS1_OUT,
     expected={X: crlf(TWO_APART),
               W: crlf("hd\n" + FIRST + PASS1_WORK + HEAD + TWO_APART_RESULT_CIRCLES + END1
                       + "#    jd_xmax= 3 stepcnt= 0 \n" + EPI)})

VORNAX2 = ("###--- CI_PRO()\n\n# VORNAX --- jw_line_cnt<1>--iCi_cnt(1)--- \n"
           "# CX(0.0) CY(0.0) CR(5.0) SK(0.0) EK(0.0) HP(1.0) JK(0.0)\n#  en(1)\n"
           "###--- CI_PRO()\n\n# VORNAX --- jw_line_cnt<2>--iCi_cnt(2)--- \n"
           "# CX(20.0) CY(0.0) CR(5.0) SK(0.0) EK(0.0) HP(1.0) JK(0.0)\n#  en(1)\n")

case("driver", "t2_traces_on_standard_output",
     TRACE_WHY + "Level 2: standard output gets '#### debug #### ', for each circle "
     "'###--- CI_PRO()' and the overlap pass's three entry lines (line index 1 and 2, circle "
     "count 1 and 2, en 1 for a 3-value record), the comparison and end-of-pass lines, and the "
     "driver's two level-2 end lines (3 lines). The work file has the 'above 0' lines but not "
     "the level-1 end lines; the exchange file is left alone.",
     files={X: crlf(TWO_APART)}, args=["-t2"],
     stdout="#### debug #### \n" + VORNAX2 + PASS1_OUT + END1 + "# jd_xmax= 3 stepcnt= 0 \n",
     expected={X: crlf(TWO_APART),
               W: crlf("hd\n" + FIRST + PASS1_WORK + HEAD + TWO_APART_RESULT_CIRCLES + EPI)})

case("driver", "t3_option_echo",
     TRACE_WHY + "Level 3: the switch t3 is followed at once by the two option-echo lines; "
     "no debug line and no end line of the driver; the 'above 0' trace lines go to the work "
     "file and standard output as at level 2; the exchange file is left alone.",
     files={X: crlf(TWO_APART)}, args=["-t3"], stdout=ECHO3 + PASS1_OUT,
     expected={X: crlf(TWO_APART),
               W: crlf("hd\n" + FIRST + PASS1_WORK + HEAD + TWO_APART_RESULT_CIRCLES + EPI)})

case("driver", "work_file_name_taken_by_directory",
     "A directory named JWC_TEMP.$$$: counting succeeds, then the work file cannot be created: "
     "'Cannot open file: JWC_TEMP.$$$ ', exit status -1 (255); the exchange file and the "
     "directory stay as they were.",
     files={X: crlf("x\n")}, setup=["mkdir=JWC_TEMP.$$$"], status=255,
     stderr="Cannot open file: JWC_TEMP.$$$ \n", expected={X: crlf("x\n"), W + "/": None},
     check_model=False)

case("driver", "exchange_file_is_directory",
     "The exchange file's name is a directory: it cannot be opened for the line count, as on "
     "Windows, so 'Cannot open file: JWC_TEMP.TXT ' and status -1 (255); no work file.",
     setup=["mkdir=JWC_TEMP.TXT"], status=255,
     stderr="Cannot open file: JWC_TEMP.TXT \n", expected={X + "/": None}, check_model=False)

WRITE_IN = "0123456789\n" * 8
case("driver", "write_failure_t0",
     "RLIMIT_FSIZE of 64 bytes (SIGXFSZ ignored) while the result needs 96 + 38 bytes: the "
     "write fails, so 'Cannot write file: JWC_TEMP.$$$ ', status 1, the exchange file keeps "
     "its input and at level 0 the work file is removed.",
     files={X: crlf(WRITE_IN)}, setup=["rlimit_fsize=64", "posix_only"], status=1,
     stderr="Cannot write file: JWC_TEMP.$$$ \n", expected={X: crlf(WRITE_IN)},
     check_model=False)

case("driver", "write_failure_t1",
     "As write_failure_t0 at level 1: the work file is kept as the run's report, holding what "
     "the size limit let through: the first 64 bytes of the result, i.e. five echoed lines of "
     "12 bytes and '0123'.",
     files={X: crlf(WRITE_IN)}, args=["-t1"], setup=["rlimit_fsize=64", "posix_only"],
     status=1, stderr="Cannot write file: JWC_TEMP.$$$ \n",
     expected={X: crlf(WRITE_IN), W: crlf(WRITE_IN)[:64]}, check_model=False)

NAME_IN = "x\nci 1 2 3\n"
NAME_OUT = "x\n" + HEAD + "ci 1.000000000000 2.000000000000 3.000000000000\n" + EPI
for fname, label in (("jwc_temp.txt", "lower_case_name"), ("Jwc_Temp.Txt", "mixed_case_name")):
    case("names", label,
         "The host wrote the exchange file as '%s'; no exact JWC_TEMP.TXT exists, so it is "
         "renamed to JWC_TEMP.TXT and processed; at level 0 the result stands under the "
         "upper-case name and nothing else is left." % fname,
         files={fname: crlf(NAME_IN)}, expected={X: crlf(NAME_OUT)})

case("names", "lower_case_name_t1",
     "At level 1 the renamed exchange file keeps its input under the name JWC_TEMP.TXT and "
     "the work file holds the result (first-circle trace line, end lines with 2 lines counted).",
     files={"jwc_temp.txt": crlf(NAME_IN)}, args=["-t1"],
     expected={X: crlf(NAME_IN),
               W: crlf("x\n" + FIRST + HEAD + "ci 1.000000000000 2.000000000000 3.000000000000\n"
                       + END1 + "#    jd_xmax= 2 stepcnt= 0 \n" + EPI)})

case("names", "exact_name_wins",
     "Both JWC_TEMP.TXT and jwc_temp.txt exist: the exact name is used as it is and the other "
     "file is left untouched.",
     files={X: crlf(NAME_IN), "jwc_temp.txt": crlf("other\n")}, setup=["posix_only"],
     expected={X: crlf(NAME_OUT), "jwc_temp.txt": crlf("other\n")})

case("names", "first_in_byte_order_wins",
     "Two case variants and no exact name: 'JWC_temp.TXT' sorts before 'jwc_TEMP.txt' in byte "
     "order ('J' 0x4A < 'j' 0x6A), so it becomes the exchange file; the other is untouched.",
     files={"jwc_TEMP.txt": crlf("other\n"), "JWC_temp.TXT": crlf(NAME_IN)},
     setup=["posix_only"], expected={X: crlf(NAME_OUT), "jwc_TEMP.txt": crlf("other\n")})

# ---------------------------------------------------------------- line limit
LIMIT_WHY = ("Lines count in pieces of 254 characters (ceil(L/254), L with its line feed); "
             "more than 50000 pieces refuse the run. ")

case("line_limit", "exactly_50000_lines",
     LIMIT_WHY + "50000 lines 'x': processed; every line is echoed and the headers and "
     "epilogue follow; level 0 replaces the file.",
     setup=["generate=JWC_TEMP.TXT:50000:x\\r\\n",
            "expect_generate=JWC_TEMP.TXT:50000:x\\r\\n",
            "expect_generate=JWC_TEMP.TXT:1:" + crlf(TAIL).decode().replace("\r\n", "\\r\\n")],
     expected={})

case("line_limit", "exactly_50000_last_line_without_end",
     LIMIT_WHY + "50000 lines, the last without a line end: still 50000; the echoed last line "
     "gets its CR LF, so the result equals that of exactly_50000_lines.",
     setup=["generate=JWC_TEMP.TXT:49999:x\\r\\n", "generate=JWC_TEMP.TXT:1:x",
            "expect_generate=JWC_TEMP.TXT:50000:x\\r\\n",
            "expect_generate=JWC_TEMP.TXT:1:" + crlf(TAIL).decode().replace("\r\n", "\\r\\n")],
     expected={})

case("line_limit", "50001_lines",
     LIMIT_WHY + "50001 lines: status 1, the exchange file untouched, the work file holds "
     "only the overflow message ('he', two blanks, Shift_JIS 97 76 91 66 90 94 83 49 81 5B "
     "83 6F 81 5B, four blanks, 'MAX=50000'), nothing on the streams.",
     setup=["generate=JWC_TEMP.TXT:50001:x\\r\\n",
            "expect_generate=JWC_TEMP.TXT:50001:x\\r\\n"],
     status=1, expected={W: crlf(OVERFLOW)})

case("line_limit", "60000_lines",
     LIMIT_WHY + "Far beyond the limit the message still shows MAX=50000.",
     setup=["generate=JWC_TEMP.TXT:60000:ab\\n",
            "expect_generate=JWC_TEMP.TXT:60000:ab\\n"],
     status=1, expected={W: crlf(OVERFLOW)})

case("line_limit", "line_of_253_is_one_piece",
     LIMIT_WHY + "49999 lines 'x' and one of 253 characters (254 with its line feed: one "
     "piece) make 50000: processed. Offset mode (h0) drops them all; level 1 shows "
     "jd_xmax= 50000 and keeps the input.",
     args=["-h0", "-t1"],
     setup=["generate=JWC_TEMP.TXT:49999:x\\r\\n", "generate=JWC_TEMP.TXT:253:y",
            "generate=JWC_TEMP.TXT:1:\\r\\n",
            "expect_generate=JWC_TEMP.TXT:49999:x\\r\\n", "expect_generate=JWC_TEMP.TXT:253:y",
            "expect_generate=JWC_TEMP.TXT:1:\\r\\n"],
     expected={W: crlf(HEAD + END1 + "#    jd_xmax= 50000 stepcnt= 0 \n" + EPI)})

case("line_limit", "line_of_254_is_two_pieces",
     LIMIT_WHY + "49999 lines 'x' and one of 254 characters (255 with its line feed: two "
     "pieces) make 50001: refused with the overflow message.",
     args=["-h0", "-t1"],
     setup=["generate=JWC_TEMP.TXT:49999:x\\r\\n", "generate=JWC_TEMP.TXT:254:y",
            "generate=JWC_TEMP.TXT:1:\\r\\n",
            "expect_generate=JWC_TEMP.TXT:49999:x\\r\\n", "expect_generate=JWC_TEMP.TXT:254:y",
            "expect_generate=JWC_TEMP.TXT:1:\\r\\n"],
     status=1, expected={W: crlf(OVERFLOW)})

case("line_limit", "line_of_300_is_two_pieces",
     LIMIT_WHY + "49998 lines 'x' and one of 300 characters (two pieces) make 50000: "
     "processed (jd_xmax= 50000).",
     args=["-h0", "-t1"],
     setup=["generate=JWC_TEMP.TXT:300:y", "generate=JWC_TEMP.TXT:1:\\r\\n",
            "generate=JWC_TEMP.TXT:49998:x\\r\\n",
            "expect_generate=JWC_TEMP.TXT:300:y", "expect_generate=JWC_TEMP.TXT:1:\\r\\n",
            "expect_generate=JWC_TEMP.TXT:49998:x\\r\\n"],
     expected={W: crlf(HEAD + END1 + "#    jd_xmax= 50000 stepcnt= 0 \n" + EPI)})

# ==================================================================== switches

SW_IN = "hq x\nx\n#c\nci 10 20 5\n"
SW_REPLACE = crlf("hd\nx\n#c\n" + HEAD + "ci 10.000000000000 20.000000000000 5.000000000000\n"
                  + EPI)


def sw_offset(y):
    return crlf("#c\n" + HEAD + "ci 10.000000000000 %s 5.000000000000\n" % y + EPI)


SW_WHY = ("Input: 'hq x', 'x', '#c' and the circle (10, 20) radius 5. Replace mode gives 'hd', "
          "'x', '#c' and the circle; offset mode keeps only '#c' and writes the circle with y "
          "raised by the offset. ")

H_TABLE = [  # (case, args, replace?)
    ("h2", ["-h2"], True), ("h6", ["-h6"], True), ("h10", ["-h10"], True),
    ("h0", ["-h0"], False), ("h1", ["-h1"], False), ("h3", ["-h3"], False),
    ("h5", ["-h5"], False), ("h_minus_2", ["-h-2"], False), ("h_not_a_number", ["-hx"], False),
    ("h_alone_keeps_default", ["-h"], True), ("h_alone_keeps_offset", ["-h0", "-h"], False),
    ("later_h_wins", ["-h0", "-h2"], True), ("upper_case_H0", ["-H0"], False),
    ("slash_h0", ["/h0"], False), ("h_leading_blank", ["-h 2"], True),
]
for label, args, replace in H_TABLE:
    case("switches", label,
         SW_WHY + "Switch h: replace mode when the remainder of n by 4 (truncating, sign of "
         "the dividend) is 2, offset mode otherwise; h alone keeps the mode; later switches "
         "win. %s -> %s mode." % (" ".join(args), "replace" if replace else "offset"),
         files={X: crlf(SW_IN)}, args=args,
         expected={X: SW_REPLACE if replace else sw_offset("30.000000000000")})

A_TABLE = [  # (case, args, y written)
    ("a5", ["-h0", "-a5"], "25.000000000000"), ("upper_case_A5", ["-h0", "-A5"], "25.000000000000"),
    ("a_alone_keeps_10", ["-h0", "-a"], "30.000000000000"),
    ("a_not_a_number_is_0", ["-h0", "-ax"], "20.000000000000"),
    ("a_minus_2_5", ["-h0", "-a-2.5"], "17.500000000000"),
    ("a_exponent", ["-h0", "/a1e1"], "30.000000000000"),
    ("a_fraction", ["-a0.125", "-h0"], "20.125000000000"),
]
for label, args, y in A_TABLE:
    case("switches", label,
         SW_WHY + "Switch a sets the offset as a decimal number (atof: 0 for no number), only "
         "when a value follows; %s -> y = 20 + offset = %s." % (" ".join(args), y),
         files={X: crlf(SW_IN)}, args=args, expected={X: sw_offset(y)})

C_IN = "lc5\nlt2\nlc7\nlt3\nci 0 0 1\nlc9\n"


def c_result(lc, lt):
    return crlf("lc5\nlt2\nlc7\nlt3\nlc9\nlc%d \nlt%d \n" % (lc, lt)
                + "ci 0.000000000000 0.000000000000 1.000000000000\nlg14\nly14\nlt2\nlc5\n")


C_TABLE = [("c1", ["-c1"], True), ("c3", ["-c3"], True), ("c0", ["-c0"], False),
           ("c2", ["-c2"], False), ("c_minus_1", ["-c-1"], False), ("c_alone", ["-c1", "-c"], True)]
for label, args, captured in C_TABLE:
    case("switches", label,
         "Input: lc5, lt2, lc7, lt3, a circle, lc9. First-seen colour 5 and line type 2; "
         "the colour and line type current when the first circle was stored are 7 and 3. "
         "Switch c: remainder of n by 2; only 1 selects the captured values for the headers "
         "(the epilogue always shows first-seen ones). %s -> headers lc%d/lt%d."
         % (" ".join(args), 7 if captured else 5, 3 if captured else 2),
         files={X: crlf(C_IN)}, args=args,
         expected={X: c_result(7, 3) if captured else c_result(5, 2)})

case("switches", "c1_without_circle",
     "With c1 and no circle the captured header values were never set and stay 0: 'lc0 ', "
     "'lt0 '; the epilogue shows the first-seen lc5/lt2.",
     files={X: crlf("lc5\nlt2\n")}, args=["-c1"],
     expected={X: crlf("lc5\nlt2\nlc0 \nlt0 \nlg14\nly14\nlt2\nlc5\n")})

T0_RESULT = SW_REPLACE
T1_WORK = crlf("hd\nx\n#c\n" + FIRST + HEAD + "ci 10.000000000000 20.000000000000 5.000000000000\n"
               + END1 + "#    jd_xmax= 4 stepcnt= 0 \n" + EPI)
T_TABLE = [("t_alone_is_level_0", ["-t1", "-t"], 0), ("t9_is_level_0", ["-t9"], 0),
           ("t12_is_level_1", ["-t12"], 1), ("slash_t1", ["/T1"], 1)]
for label, args, level in T_TABLE:
    case("switches", label,
         SW_WHY + "Switch t: only the first character of the value counts; '1'..'3' set the "
         "level, anything else or nothing sets 0. %s -> level %d." % (" ".join(args), level),
         files={X: crlf(SW_IN)}, args=args,
         expected={X: T0_RESULT} if level == 0 else {X: crlf(SW_IN), W: T1_WORK})

case("switches", "echo_follows_t3_until_lowered",
     SW_WHY + "-t3 -x -t0: the option echo (two lines) follows t3 and the illegal x (which "
     "also writes its message), not t0, which lowers the level; level 0 then replaces the file.",
     files={X: crlf(SW_IN)}, args=["-t3", "-x", "-t0"], stdout=ECHO3 + ECHO3, stderr=ILLEGAL,
     expected={X: T0_RESULT})

case("switches", "illegal_options",
     SW_WHY + "Letters outside a, b, c, d, e, h, m, s, t, w, a non-letter, and a bare '-' are "
     "each reported with an empty line and ' illegal Option.' on standard error; nothing "
     "changes and the run goes on (replace mode, level 0).",
     files={X: crlf(SW_IN)}, args=["-x", "-F1", "-", "/1", "-!"], stderr=ILLEGAL * 5,
     expected={X: T0_RESULT})

case("switches", "accepted_without_effect",
     SW_WHY + "b, d, e, m, s and w (either case, any value) are accepted silently; arguments "
     "that begin with neither '-' nor '/' (here 'h0', 't1' and a file name) are ignored.",
     files={X: crlf(SW_IN)}, args=["-b", "-D7", "-e", "/m", "-Sx", "-w", "h0", "t1",
                                   "JWC_TEMP.TXT"],
     expected={X: T0_RESULT})

# ===================================================================== records

case("records", "hq_hs_hc_replace",
     "Replace mode: every line beginning 'hq' becomes exactly 'hd' (the rest is lost); lines "
     "beginning 'hs' or 'hc' (any third character) are dropped; 'h', 'hx' and 'hd' are other "
     "records and are echoed.",
     files={X: crlf("hq\nhq rest of line\nhs\nhs 1\nhc\nhcx 2\nh\nhx\nhd\n")},
     expected={X: crlf("hd\nhd\nh\nhx\nhd\n" + TAIL)})

case("records", "hq_hs_hc_offset",
     "Offset mode: 'hq' matches no test before the last and is dropped like every other "
     "record that is not '#', 'z' or 'bz'; hs/hc are dropped in both modes.",
     files={X: crlf("hq\nhq rest of line\nhs\nhc\nh\nhx\n")}, args=["-h0"],
     expected={X: crlf(TAIL)})

OFFSET_IN = ("#a\n# b\nz\nzz 1\nbz\nbzq\nb\n\nx\nlc3\nlt4\nly5\nlg6\ncn1\ncn0 1 2 3 4\n"
             "ci 1 2 3\nci 0 0 5 10 20 1 0\nhq\n")
case("records", "offset_mode_echoes_only_hash_z_bz",
     "Offset mode echoes only lines beginning '#', 'z' or 'bz'; 'b', the empty line, 'x', the "
     "attribute records, the text styles, the circle records and 'hq' are dropped. Attributes "
     "are still captured (headers lc3/lt4, epilogue cn1 because the first text style record "
     "is cn1, lg6, ly5, lt4, lc3); the closed circle (1, 2) radius 3 is written with y + 10 = "
     "12; the arc record is neither processed nor echoed.",
     files={X: crlf(OFFSET_IN)}, args=["-h0"],
     expected={X: crlf("#a\n# b\nz\nzz 1\nbz\nbzq\nlc3 \nlt4 \n"
                       "ci 1.000000000000 12.000000000000 3.000000000000\n"
                       "cn1\nlg6\nly5\nlt4\nlc3\n")})

case("records", "replace_mode_echoes_other_records",
     "Replace mode echoes every record it does not take in, unchanged: an empty line, an "
     "unknown record, a circle record with a leading blank and one in upper case (neither is "
     "a 'ci' record), and the attribute and text-style records.",
     files={X: crlf("\nfoo bar\n  ci 1 2 3\nCI 1 2 3\nlt3\n")},
     expected={X: crlf("\nfoo bar\n  ci 1 2 3\nCI 1 2 3\nlt3\nlc20 \nlt3 \n"
                       "lg14\nly14\nlt3\nlc20\n")})

case("records", "first_seen_attributes",
     "lc20 leaves the first-seen colour at the unset 20, so lc3 sets it and lc4 does not; "
     "'lt' without a number copies the unchanged line type 1 into the first-seen one; layer "
     "and group are hexadecimal: lyff gives 255 (written 'ff'), lg14 is 0x14 = 20, the "
     "sentinel, so lg1A then sets 26 (written '1a'). Headers: lc3, lt1.",
     files={X: crlf("lc20\nlc3\nlc4\nlt\nlt5\nlyff\nly1\nlg14\nlg1A\n")},
     expected={X: crlf("lc20\nlc3\nlc4\nlt\nlt5\nlyff\nly1\nlg14\nlg1A\n"
                       "lc3 \nlt1 \nlg1a\nlyff\nlt1\nlc3\n")})

CN_TABLE = [  # (case, input lines, epilogue lines before the attributes, why)
    ("cn0_first", "cn0 2.5 3 0.5 7\ncn2\ncn0 9 9 9 9\n", "cn0 2.50 3.00 0.50 7\n",
     "the first text style is a cn0 with width 2.5 > 0: its width, height, spacing and colour "
     "are written with 2 decimals; the style number is then 0, so no 'cn%d' line"),
    ("cn0_width_0", "cn0 0 3 1 7\n", "",
     "a first cn0 of width 0 sets the style to 0 and is not positive: neither line"),
    ("cn0_partial", "cn0 2.5\n", "cn0 2.50 0.00 0.00 0\n",
     "a cn0 whose scan stops after the width keeps height, spacing and colour at their "
     "start values 0"),
    ("cn_style_first", "cn3\ncn0 2 2 2 2\n", "cn3\n",
     "the first text style is style 3: 'cn3'; the later cn0 no longer sets the cn0 values"),
    ("cn_style_10", "cn10\n", "cn10\n", "style 10 is at most 10: 'cn10'"),
    ("cn_style_above_10", "cn12\n", "", "style 12 is above 10: no line"),
    ("cn_style_negative", "cn-1\n", "cn-1\n",
     "a negative style passes the signed test 'at most 10'"),
    ("cn_style_not_a_number", "cnx\n", "cn1\n",
     "'cnx' does not parse: the style keeps its start value 1, which becomes first-seen"),
]
for label, lines, extra, why in CN_TABLE:
    case("records", label, "Text styles in replace mode are echoed; " + why + ".",
         files={X: crlf(lines)}, expected={X: crlf(lines + HEAD + extra + EPI)})

case("records", "three_or_seven_values_by_blank_count",
     "The form of a 'ci' record is chosen by its blanks from the third character: 'ci 10 20 5' "
     "(3 blanks) is a closed circle; 'ci 10 20 5 ' (4) and 'ci  30 0 5' (4) are read in the "
     "7-value form and the missing fields keep the current circle's values. Before any circle "
     "record they are all 0: a closed curve of flatness 0, written in the 7-value form with "
     "start 0 and end 0. After the 3-value record has been routed the current circle holds "
     "start 0, end 0, flatness 1, tilt 0, so 'ci  30 0 5' is a closed circle of flatness 1, "
     "written as a 3-value record. All are apart.",
     files={X: crlf("ci 10 20 5 \nci 100 20 5\nci  30 0 5\n")},
     expected={X: crlf(HEAD
                       + "ci 10.000000000000 20.000000000000 5.000000000000 0.000000000000 "
                         "0.000000000000 0.000000 0.000000\n"
                       + "ci 100.000000000000 20.000000000000 5.000000000000\n"
                       + "ci 30.000000000000 0.000000000000 5.000000000000\n" + EPI)})

case("records", "missing_fields_keep_previous_values",
     "An arc record sets start 30, end 60, flatness 0.5, tilt 45 (echoed, counted, not "
     "processed); the next 'ci 10 20 5 ' has 4 blanks, takes 30/60/0.5/45 from it and is an "
     "arc too, so it is echoed; 'ci 100 0 2' is a closed circle; 'ci 40 b c' (3 blanks) "
     "parses only x = 40 and keeps y 0 and radius 2 of the previous record: a closed circle "
     "(40, 0) r 2, apart from the first.",
     files={X: crlf("ci 0 0 1 30 60 0.5 45\nci 10 20 5 \nci 100 0 2\nci 40 b c\n")},
     expected={X: crlf("ci 0 0 1 30 60 0.5 45\nci 10 20 5 \n" + HEAD
                       + "ci 100.000000000000 0.000000000000 2.000000000000\n"
                       + "ci 40.000000000000 0.000000000000 2.000000000000\n" + EPI)})

case("records", "seven_value_kinds",
     "7-value records: negative flatness -> closed circle of flatness 1, angles and tilt 0 "
     "(3-value output); equal start and end with flatness 0.5 and tilt 30 -> closed ellipse, "
     "stored with start 0 and end 720 and written with start 0, end 0; flatness "
     "1.0000000000000002 is not exactly 1 -> 7-value output with 1.000000; an arc (start 0, "
     "end 90) is echoed unchanged. All centres are 100 or more apart.",
     files={X: crlf("ci 1 2 3 10 20 -1 30\nci 200 0 10 45 45 0.5 30\n"
                    "ci 400 0 10 5 5 1.0000000000000002 0\nci 600 0 10 0 90 1 0\n")},
     expected={X: crlf("ci 600 0 10 0 90 1 0\n" + HEAD
                       + "ci 1.000000000000 2.000000000000 3.000000000000\n"
                       + "ci 200.000000000000 0.000000000000 10.000000000000 0.000000000000 "
                         "0.000000000000 0.500000 30.000000\n"
                       + "ci 400.000000000000 0.000000000000 10.000000000000 0.000000000000 "
                         "0.000000000000 1.000000 0.000000\n" + EPI)})

# ======================================================================= bytes

case("bytes", "lf_input_gets_crlf",
     "Bare LF line ends are accepted; everything written ends with CR LF.",
     files={X: b"x\nci 1 2 3\n#e\n"},
     expected={X: crlf("x\n#e\n" + HEAD + "ci 1.000000000000 2.000000000000 3.000000000000\n"
                       + EPI)})

case("bytes", "crlf_and_bare_cr",
     "CR LF becomes one line end; a CR not followed by LF is an ordinary byte and passes "
     "through ('x\\ry' and 'w\\r' before CR LF); in 'ci 1 2 3\\r 4' the blank count stops at "
     "the CR, so 3 blanks: a closed circle (counting on, 4 blanks would make it an arc); a last line 'end\\r' without LF keeps its CR and gets "
     "CR LF.",
     files={X: b"x\ry\r\nw\r\r\nci 1 2 3\r 4\r\nend\r"},
     expected={X: b"x\ry\r\nw\r\r\n" + b"end\r\r\n" + crlf(HEAD + "ci 1.000000000000 "
                                                           "2.000000000000 3.000000000000\n" + EPI)})

case("bytes", "nul_bytes",
     "Echoed lines keep their NUL bytes. Classification looks at the raw first three bytes "
     "('\\0ci' is another record, echoed); blank counting and field scanning stop at the first "
     "NUL: 'ci 1 2 3\\0 4 5 6 7' has 3 blanks -> closed circle (1, 2) r 3; 'lc5\\0 7' sets "
     "colour 5; '#\\0' is echoed in offset mode too.",
     files={X: b"x\0y\r\n\0ci 9 9 9\r\nci 1 2 3\0 4 5 6 7\r\nlc5\0 7\r\n#\0\r\n"},
     expected={X: b"x\0y\r\n\0ci 9 9 9\r\nlc5\0 7\r\n#\0\r\n"
                  + crlf("lc5 \nlt20 \nci 1.000000000000 2.000000000000 3.000000000000\n"
                         "lg14\nly14\nlt20\nlc5\n")})

case("bytes", "last_line_without_end",
     "A last line without line end that is echoed gets CR LF, so the header after it starts "
     "on its own line.",
     files={X: b"x\r\nlast"}, expected={X: crlf("x\nlast\n" + TAIL)})

case("bytes", "last_line_without_end_rewritten_or_dropped",
     "A dropped 'hs' and a last 'hq' without line end: the 'hq' becomes 'hd' plus CR LF like "
     "any 'hq'; nothing else is added.",
     files={X: b"hs\r\nhq"}, expected={X: crlf("hd\n" + TAIL)})

case("bytes", "last_line_without_end_offset",
     "Offset mode: the last line '#end' without line end is echoed and gets CR LF; the 'x' "
     "between is dropped.",
     files={X: b"#end\r\nx\r\n#end"}, args=["-h0"], expected={X: crlf("#end\n#end\n" + TAIL)})


def gen(name, count, text, expect=False):
    return "%s=%s:%d:%s" % ("expect_generate" if expect else "generate", name, count, text)


LONG = [(253, "x"), (254, "y"), (255, "w"), (300, "v"), (100000, "u")]
long_setup = []
for n, ch in LONG:
    long_setup += [gen(X, n, ch), gen(X, 1, "\\r\\n")]
case("long", "long_lines_echoed_whole",
     "Lines of 253, 254, 255, 300 and 100000 characters are one record each and are echoed "
     "whole, byte for byte, in replace mode.",
     setup=long_setup + [e.replace("generate=", "expect_generate=") for e in long_setup]
     + ["expect_generate=JWC_TEMP.TXT:1:" + crlf(TAIL).decode().replace("\r\n", "\\r\\n")],
     expected={})

case("long", "long_lines_line_index_t2",
     "The same five lines, then 'ci 1 2 3': the circle's line index is the sum of the pieces "
     "before it, 1 + 2 + 2 + 2 + 394 = 401 (ceil(100001/254) = 394), and the line count is "
     "402. Level 2: standard output shows jw_line_cnt<401> and jd_xmax= 402; the work file "
     "holds the long lines echoed whole, the first-circle line and the result.",
     args=["-t2"],
     setup=long_setup + [gen(X, 1, "ci 1 2 3\\r\\n")]
     + [e.replace("generate=", "expect_generate=") for e in long_setup]
     + [gen(X, 1, "ci 1 2 3\\r\\n", True)]
     + [e.replace("generate=JWC_TEMP.TXT", "expect_generate=JWC_TEMP.$$$") for e in long_setup]
     + [gen(W, 1, (FIRST + HEAD + "ci 1.000000000000 2.000000000000 3.000000000000\n"
                   + EPI).replace("\n", "\\r\\n"), True)],
     stdout="#### debug #### \n###--- CI_PRO()\n\n# VORNAX --- jw_line_cnt<401>--iCi_cnt(1)--- \n"
            "# CX(1.0) CY(2.0) CR(3.0) SK(0.0) EK(0.0) HP(1.0) JK(0.0)\n#  en(1)\n"
            + END1 + "# jd_xmax= 402 stepcnt= 0 \n",
     expected={})

CONT = "x" * 254 + "ci 1 2 3"
case("long", "continuation_is_not_a_record_replace",
     "A 262-character line whose 255th character starts 'ci 1 2 3' is one record of kind "
     "'other': echoed whole, no circle is taken; a 302-character 'hq' line becomes one 'hd'; "
     "'ci 1 2 ' + 300 zeros + '3' has 3 blanks and is scanned over the whole line: a closed "
     "circle (1, 2) radius 3.",
     files={X: crlf(CONT + "\n" + "hq" + "x" * 300 + "\n" + "ci 1 2 " + "0" * 300 + "3\n")},
     expected={X: crlf(CONT + "\nhd\n" + HEAD + "ci 1.000000000000 2.000000000000 "
                       "3.000000000000\n" + EPI)})

case("long", "continuation_is_not_a_record_offset",
     "Offset mode: a 301-character '#' line is echoed whole; a 259-character 'x' line whose "
     "continuation begins '#tail' is dropped whole.",
     files={X: crlf("#" + "y" * 300 + "\n" + "x" * 254 + "#tail\n")}, args=["-h0"],
     expected={X: crlf("#" + "y" * 300 + "\n" + TAIL)})

# ====================================================================== limits


def far_circles(count):
    return "".join("ci %d 0 1\n" % (10 * k) for k in range(count))


def circle_out(x, y, r):
    return "ci %.12f %.12f %.12f\n" % (x, y, r)


FIFTEEN = "".join(circle_out(10 * k, 0, 1) for k in range(15))
case("circle_limits", "circle_limit_16th_and_17th",
     "17 closed circles of radius 1, 10 apart (all apart): circles 1 to 15 are taken; the "
     "16th is refused with the limit message (16) and echoed in replace mode, the 17th with "
     "(17). Limit message: 'h# ' + Shift_JIS 89 7E ... 82 BD + '(n)'.",
     files={X: crlf(far_circles(17))},
     expected={X: crlf(LIMIT + b"(16)\nci 150 0 1\n" + LIMIT + b"(17)\nci 160 0 1\n"
                       + b(HEAD + FIFTEEN + EPI))})

case("circle_limits", "circle_limit_offset",
     "As circle_limit_16th_and_17th in offset mode: the limit messages are written, the "
     "refused records are not echoed, the 15 circles carry y + 10.",
     files={X: crlf(far_circles(16))}, args=["-h0"],
     expected={X: crlf(LIMIT + b"(16)\n" + b(HEAD + "".join(circle_out(10 * k, 10, 1)
                                                          for k in range(15)) + EPI))})

ARCS20 = "ci 50 50 1 0 90 1 0\n" * 20
case("circle_limits", "first_circle_taken_after_20_arcs",
     "20 arc records (counted, echoed, not processed), then two closed circles: the first is "
     "taken although the count is 21 (the table is empty); the second is refused with the "
     "count 22 and echoed after the message.",
     files={X: crlf(ARCS20 + "ci 0 0 5\nci 20 0 5\n")},
     expected={X: crlf(b(ARCS20) + LIMIT + b"(22)\nci 20 0 5\n"
                       + b(HEAD + circle_out(0, 0, 5) + EPI))})

ARCS15 = "ci 50 50 1 0 90 1 0\n" * 15
case("circle_limits", "circle_limit_t1",
     "15 arcs, then two circles: the first is taken (count 16), the second refused with 17. "
     "At level 1 the pass header (iCA 1, CR 5.0) stands just before the limit message and no "
     "comparison is made.",
     files={X: crlf(ARCS15 + "ci 0 0 5\nci 20 0 5\n")}, args=["-t1"],
     expected={X: crlf(ARCS15 + "ci 0 0 5\nci 20 0 5\n"),
               W: crlf(b(ARCS15 + FIRST
                         + "# ########################iCA(1)##############CR(5.0)##########\n")
                       + LIMIT + b"(17)\nci 20 0 5\n"
                       + b(HEAD + circle_out(0, 0, 5) + END1 + "#    jd_xmax= 17 stepcnt= 0 \n"
                           + EPI))})

# ===================================================================== overlap

case("overlap", "radius_10_centres_20_apart",
     "Centres 20 apart, radii 10: 20 + 1e-5 >= 20, apart; both come back whole.",
     files={X: crlf("ci 0 0 10\nci 20 0 10\n")},
     expected={X: crlf(HEAD + circle_out(0, 0, 10) + circle_out(20, 0, 10) + EPI)})

case("overlap", "radius_10_centres_19_999995_apart",
     "Centres 19.999995 apart: 19.999995 + 1e-5 = 20.000005 >= 20 (overlap below 1e-5), "
     "apart; both whole.",
     files={X: crlf("ci 0 0 10\nci 19.999995 0 10\n")},
     expected={X: crlf(HEAD + circle_out(0, 0, 10) + "ci 19.999995000000 0.000000000000 "
                       "10.000000000000\n" + EPI)})

case("overlap", "concentric_5_under_10_hidden",
     "A stored radius 5 concentric with a new radius 10: 10 - 5 >= 0 + 1e-5, inside: hidden. "
     "Level 1 writes its hidden-entry line (closed marker 0..720, flatness 1, tilt 0).",
     files={X: crlf("ci 0 0 5\nci 0 0 10\n")}, args=["-t1"],
     stdout="# ---CR(10) x(0.0)---Dr0[aaa](5) x(0.0)---aaa(0)---iCA(1)---CX0[iCA](0.00) "
            "SK0[iCA](0.00) ---\n# clen(0.00)  r01+r02(15.00)\n"
            "# === roop end ===== aaa(1) ===CX0[1](0.00) SK0[1](0.00) === iCA(1) ===f0(0)==\n",
     expected={X: crlf("ci 0 0 5\nci 0 0 10\n"),
               W: crlf(FIRST
                       + "# ########################iCA(1)##############CR(10.0)##########\n"
                         "# ---CR(10) x(0.0)--Dr0[aaa](5) x(0.0)--aaa(0)--iCA(1)--CX0[iCA](0.00) "
                         "SK0[iCA](0.00) clen(0.0)---\n"
                         "# === roop end ===== aaa(1) ===CX0[1](0.00) SK0[1](0.00) === iCA(1) "
                         "===f0(0)============\n"
                         "# === end ===== aaa(1) ===CX0[1](0.00) SK0[1](0.00) === iCA(1) "
                         "==================\n"
                       + HEAD + "# xx ci 0.000000000000 0.000000000000 5.000000000000 "
                         "0.000000000000 720.000000000000 1.000000 0.000000\n"
                       + circle_out(0, 0, 10) + END1 + "#    jd_xmax= 2 stepcnt= 0 \n" + EPI)})

case("overlap", "concentric_10_under_5_stays",
     "A stored radius 10 concentric with a new radius 5: 10 - 5 >= 1e-5, the stored circle "
     "encloses the new one and stays; both whole.",
     files={X: crlf("ci 0 0 10\nci 0 0 5\n")},
     expected={X: crlf(HEAD + circle_out(0, 0, 10) + circle_out(0, 0, 5) + EPI)})

case("overlap", "radius_4_at_5_9999_hidden",
     "A stored radius 4 whose centre lies 5.9999 from a new radius 10: 10 - 4 = 6 >= 5.99991: "
     "hidden; only the radius 10 is written.",
     files={X: crlf("ci 5.9999 0 4\nci 0 0 10\n")},
     expected={X: crlf(HEAD + circle_out(0, 0, 10) + EPI)})

case("overlap", "hidden_entries_compared_again",
     "Radius 5, 10, 20, concentric: the 10 hides the 5; the 20 meets both again, both inside: "
     "still hidden. Level 1: two hidden-entry lines, then the 20.",
     files={X: crlf("ci 0 0 5\nci 0 0 10\nci 0 0 20\n")}, args=["-t1"], check_model=True,
     stdout=MODEL, expected=MODEL)

# model-derived overlap cases (the hand-off reaches the numeric search)
case("overlap", "radius_10_centres_19_9999_apart",
     "Centres 19.9999 apart: 19.99991 < 20, so the pair goes to the hand-off and the stored "
     "circle is cut. Expectation from the model; hand check: the true crossings lie at "
     "x = 9.99995, y = +-0.0316 (acos(0.999995) = 0.18 degrees each side of the line of "
     "centres), so the stored circle keeps the arc from about 0.18 to 359.82 degrees.",
     files={X: crlf("ci 0 0 10\nci 19.9999 0 10\n")}, stdout=MODEL, expected=MODEL)

case("overlap", "equal_concentric_circles",
     "Two equal concentric circles satisfy no classification test and go to the hand-off "
     "(the outlines coincide, so the numeric search meets many zero distances). Expectation "
     "from the model.",
     files={X: crlf("ci 0 0 10\nci 0 0 10\n")}, stdout=MODEL, expected=MODEL)

case("overlap", "radius_4_at_5_999995_not_hidden",
     "A stored radius 4 at 5.999995 from a new radius 10: clearance below 1e-5, not hidden by "
     "the inside test; it goes to the hand-off. The outlines come within 5e-6 of each other at "
     "the touching point (10, 0): all three refined entries are valid, entries 1 and 2 lie at "
     "about (0, 0) degrees and entry 3 at (360, 360), the same point one turn later, so its "
     "separation 4 pi exceeds 1e-5 and it becomes the partner. Cut selection plans the cut "
     "(360, 360), which would keep only the sliver from 359.999952 to 360 degrees of the "
     "radius 4. That cut is judged against the exact geometry and is plainly wrong: "
     "d + 4 = 9.999995 < 10, so the radius 4 lies wholly inside the radius 10, and the two "
     "circles do not cross (a = (d*d + 100 - 16)/(2d) = 10.00000083 > 10, h2 = 100 - a*a < 0); "
     "a cut of circles that do not cross is plainly wrong. Nothing of cut selection is "
     "written; a > 0, so the stored circle is hidden: after the search's lines the marker "
     "'# retry aaa(0) check inside' (work file and standard output), and the writer gives "
     "its hidden-entry line (closed, 0..720) instead of the sliver. Only the radius 10 is "
     "written. Expectation from the model (t1, so the path taken is visible in the trace).",
     files={X: crlf("ci 5.999995 0 4\nci 0 0 10\n")}, args=["-t1"], stdout=MODEL, expected=MODEL)

case("overlap", "radius_6_over_ellipse",
     "A new radius 6 concentric over a stored ellipse of radius 10 and flatness 0.5: 6 exceeds "
     "the smaller semi-axis 5 and is below 10, so neither nesting test holds: hand-off. The "
     "outlines cross four times: on the ellipse (10 cos t, 5 sin t), 100 - 75 sin^2 t = 36 "
     "gives sin^2 t = 64/75, t = 67.4821746418, 112.5178253582, 247.4821746418 and "
     "292.5178253582 degrees; the parts around 90 and 270 lie inside the circle. The search "
     "plans the cut (67.48, 292.52), which keeps the arc through 90 and 270: both covered "
     "parts and the visible part around 180, but not the visible part around 0. That is "
     "plainly wrong, so nothing of cut selection is written; the pair is cut at the conic's "
     "four roots instead, with two hidden arcs (67.48..112.52, 247.48..292.52): the ellipse "
     "is clipped to the complement of the first (the closed entry becomes -247.48..67.48), "
     "then of the second, which splits it. It keeps -67.482174641773..67.482174641773 in its "
     "own place and 112.517825358227..247.482174641773 as a piece appended after the circle "
     "(f0 1). Level 1: the marker '# retry aaa(0) check conic(2)' right after the search's "
     "lines, then the clipping lines: the closed entry with the first visible interval, the "
     "entry with the second (it appends the piece), and the piece just appended with the "
     "second (unchanged). Expectation from the model.",
     files={X: crlf("ci 0 0 10 0 0 0.5 0\nci 0 0 6\n")}, args=["-t1"], stdout=MODEL,
     expected=MODEL)


TABLE_IN = ("".join("ci 0 0 %d\n" % r for r in (40, 33, 26, 19))
            + "ci 30 0 14\nci -30 0 14\nci 0 30 14\nci 0 -30 14\n"
            + "ci 21 21 14\nci -21 -21 14\nci 21 -21 14\nci -21 21 14\n"
            + "ci 100 100 1\nci 110 100 1\nci 120 100 1\nci 130 100 1\n")
case("circle_limits", "table_limit",
     "Four concentric rings (radius 40, 33, 26, 19, largest first, so each encloses the next "
     "and all stay), then cutters of radius 14 whose centres lie 30 from the centre: each "
     "crosses all four rings. The first cutter turns the closed rings into arcs (no piece); "
     "the opposite one splits each ring arc in two (f0 4), and so on, so the table grows "
     "5, 10, 15, 20, 23, 26, 31 entries (roop-end f0 values 0, 4, 4, 4, 2, 2, 4). Circle 12 meets "
     "iCA 31 >= 30 and is refused with the table-limit value 31, echoed after the message; "
     "so are circles 13 to 16; the 16th also exceeds the circle limit (count 16), but the "
     "table limit is tested first, so it too prints 31. Arc angles from the model.",
     files={X: crlf(TABLE_IN)}, stdout=MODEL, expected=MODEL)

WORKED = "ci 12 3 8\nci 0 0 10\n"
WORKED_WHY = ("Radius 10 at (0, 0) laid over a stored radius 8 at (12, 3) (file order: the 8 "
              "first). Coarse counts 150 and 96, kept slots (139, 66), (23, 37), (22, 37); "
              "distances about 6.5e-6, 4.2e-6, 3.7e-6, so lead entry 3 and partner entry 1; "
              "sek2 = (140.3, 247.8) holds j21 = 194.0 (-166.0 before normalising) and is "
              "exchanged: the stored circle keeps the arc from -112.2 to 140.3 degrees. Hand "
              "check against the analytic crossings: phi = atan2(3, 12) = 14.036, "
              "beta = atan2(h, a - d) = 126.241 with d = sqrt(153), a = 189/(2d), h = sqrt(100 - "
              "a*a), so 14.036 + 126.241 = 140.277 and 14.036 - 126.241 = -112.205; the written "
              "-112.204616250000 and 140.277048000000 agree within 1e-4. ")
case("crossing", "worked_pair_replace", WORKED_WHY + "Replace mode: the arc in the 7-value "
     "form (flatness 1.000000, tilt 0), then the new circle whole.",
     files={X: crlf(WORKED)}, expected=MODEL)
case("crossing", "worked_pair_offset", WORKED_WHY + "Offset mode: both records with y + 10.",
     files={X: crlf(WORKED)}, args=["-h0"], expected=MODEL)
case("crossing", "worked_pair_t1", WORKED_WHY + "Level 1: the search's stage lines (pass 1: "
     "8 stages, first with steps 0.24 and 0.375 and len21 36; pass 2: 9 stages, steps 0.72 "
     "and 1.125), the three '# 1-3' lines (yuko123ka 3), the three cut-selection groups, the "
     "clipping lines (start 247.80, end 500.28: candidates (247.80, 500.28), (247.80, 720.00), "
     "(0.00, 500.28); the closed entry takes candidate 1 and gets no piece), the end-of-pass "
     "lines (f0 0); stdout gets the lines whose level test is 'above 0'. Trace from the model.",
     files={X: crlf(WORKED)}, args=["-t1"], stdout=MODEL, expected=MODEL)

ARC = "ci 12 3 8\nci 30.794 9.84 20.21\nci 0 0 10\n"
ARC_WHY = ("The stored entry an arc from about 100 to 300: the radius 8 at (12, 3) is first "
           "cut by a circle centred 20 away in the direction 20 degrees (30.794, 9.84), radius "
           "20.21, which crosses it at parameter angles 20 -+ 80; the arc keeps about 100.0009 to "
           "299.9967 (analytic: 100.0010 and -60.0033 = 299.9967). The radius 10 at (0, 0), "
           "apart from that cutter, is then laid over it: its visible interval (-112.2, 140.3) "
           "overlaps both ends of the arc, so the entry becomes (247.8, 300.0) and the piece "
           "(100.0, 140.3) is appended as entry 3 after the new circle's entry 2 (f0 1). ")
case("crossing", "worked_arc_replace", ARC_WHY + "Replace mode: the cutter and the new "
     "circle whole, the two arcs of the radius 8 in table order (entry 0, then the piece "
     "after the circles).", files={X: crlf(ARC)}, expected=MODEL)
case("crossing", "worked_arc_offset", ARC_WHY + "Offset mode: every record with y + 10.",
     files={X: crlf(ARC)}, args=["-h0"], expected=MODEL)
case("crossing", "worked_arc_t1", ARC_WHY + "Level 1: the clipping lines show the split "
     "('# ===== UP UP ...' with i 0, iCA 2, j 1) and trace group 3 shows f0(1) and the "
     "appended piece as 100.0 and 140.3. Trace from the model.",
     files={X: crlf(ARC)}, args=["-t1"], stdout=MODEL, expected=MODEL)

HIDDEN_PIECE = "ci 0 0 5\nci 8 0 5\nci 0 0 20\nci -6 0 3\n"
HIDDEN_WHY = ("Radius 5 at (0, 0) is cut by a radius 5 at (8, 0) (it keeps about 36.87 to "
              "323.13 degrees), then the radius 20 at (0, 0) covers both entirely (hidden), "
              "then a radius 3 at (-6, 0) crosses the whole curve of the hidden radius 5 in "
              "the middle of its arc: the hand-off clips it and appends a piece (entry 4). "
              "That piece comes from a curve that a later circle covers, so it stays hidden. ")
case("crossing", "piece_of_hidden_entry_stays_hidden", HIDDEN_WHY + "Replace mode (derived "
     "by hand): only the radius 20 and the radius 3 are written, in table order.",
     files={X: crlf(HIDDEN_PIECE)},
     expected={X: crlf(HEAD + circle_out(0, 0, 20) + circle_out(-6, 0, 3) + EPI)})
case("crossing", "piece_of_hidden_entry_stays_hidden_t1", HIDDEN_WHY + "Level 1: hidden-entry "
     "lines for entries 0, 1 and the piece 4 (angles from the model).",
     files={X: crlf(HIDDEN_PIECE)}, args=["-t1"], stdout=MODEL, expected=MODEL)

KINDS = "ci 100 0 5\nci 200 0 10 0 0 0.5 30\nci 12 3 8\nci 0 0 10\nci 300 0 1\nci 300 0 2\n"
KINDS_WHY = ("Every kind of entry: a closed circle (100, 0) r 5, a closed ellipse (200, 0) r 10 "
             "flatness 0.5 tilt 30, an arc (the worked pair: radius 8 at (12, 3) keeps -112.2 "
             "to 140.3), the radius 10 whole, and a radius 1 hidden by a concentric radius 2 at "
             "(300, 0). Every other pair is apart. ")
KINDS_REPLACE = (HEAD + circle_out(100, 0, 5)
                 + "ci 200.000000000000 0.000000000000 10.000000000000 0.000000000000 "
                   "0.000000000000 0.500000 30.000000\n"
                 + "ci 12.000000000000 3.000000000000 8.000000000000 -112.204616250000 "
                   "140.277048000000 1.000000 0.000000\n"
                 + circle_out(0, 0, 10) + circle_out(300, 0, 2) + EPI)
case("writer", "entry_kinds_replace", KINDS_WHY + "Replace mode: 3-value records for the "
     "closed circles, the ellipse in the 7-value form with start 0 and end 0, the arc with its "
     "negative start as it stands, nothing for the hidden one. Written by hand; the arc's "
     "angles are those of crossing/worked_pair_replace.",
     files={X: crlf(KINDS)}, expected={X: crlf(KINDS_REPLACE)})
case("writer", "entry_kinds_offset", KINDS_WHY + "Offset mode (a2.5): the same records with y "
     "+ 2.5. Written by hand.",
     files={X: crlf(KINDS)}, args=["-h0", "-a2.5"],
     expected={X: crlf(HEAD + circle_out(100, 2.5, 5)
                       + "ci 200.000000000000 2.500000000000 10.000000000000 0.000000000000 "
                         "0.000000000000 0.500000 30.000000\n"
                       + "ci 12.000000000000 5.500000000000 8.000000000000 -112.204616250000 "
                         "140.277048000000 1.000000 0.000000\n"
                       + circle_out(0, 2.5, 10) + circle_out(300, 2.5, 2) + EPI)})
case("writer", "entry_kinds_offset_t1", KINDS_WHY + "Offset mode at level 1: before each "
     "visible entry '#  CI_ENV_OUT  i(..)  iCA(6)', before each closed circle its '# ci' line "
     "with y + 10 and the end 720 (not reset), the hidden entry's '# xx ci' line without the "
     "offset. Trace from the model.",
     files={X: crlf(KINDS)}, args=["-h0", "-t1"], stdout=MODEL, expected=MODEL)


REMOVED = "ci 0 0 10\nci -3 0 12\nci 9 0 9\n"
REMOVED_WHY = ("Radius 10 at (0, 0), then a radius 12 at (-3, 0) leaves it the arc -54.3 to 54.3 "
               "(analytic: acos(35/6/10) = 54.31), then a radius 9 at (9, 0) covers that whole "
               "arc, but not the whole curve (so it is not hidden): its visible interval "
               "(56.25, 303.75) misses the arc, no clip candidate, the entry is removed (radius "
               "0). ")
case("writer", "removed_entry", REMOVED_WHY + "Replace mode: the removed entry leaves no "
     "record; the radius 12 (cut by the radius 9) and the radius 9 follow. Angles from the model.",
     files={X: crlf(REMOVED)}, expected=MODEL)
case("writer", "removed_entry_hidden_later_t1", REMOVED_WHY + "Then a radius 1 at (0, 0): the "
     "removed entry takes part with radius 0 and is hidden by the inside test (1 - 0 >= 0 + "
     "1e-5), so level 1 writes its '# xx ci' line with radius 0.000000000000; '### r zero' "
     "marks the removal. Trace from the model.",
     files={X: crlf(REMOVED + "ci 0 0 1\n")}, args=["-t1"], stdout=MODEL, expected=MODEL)

case("crossing", "worked_pair_t2", WORKED_WHY + "Level 2: standard output gets the debug line, "
     "'###--- CI_PRO()' and the pass's entry lines for both circles, '# 1st scan end ' after "
     "the coarse scan, and the lines tested 'above 0'; the work file gets no line tested "
     "'equals 1' (no clip-candidate line, no level-1 end lines). Trace from the model.",
     files={X: crlf(WORKED)}, args=["-t2"], stdout=MODEL, expected=MODEL)

case("crossing", "worked_pair_at_30_times_retried",
     "The worked pair at 30 times its size (radius 300 at (0, 0) over radius 240 at (360, 90)): "
     "the search's absolute 1e-5 threshold lets only entry 1 count (entries 2 and 3 end near "
     "0.014 and 0.018, yuko123ka 1), so cut selection makes no cut and the pair gets the retry "
     "for two circles: the crossings follow from the centre "
     "distance (entry 1 and 2 at distance 0, entry 3 at distance 1, yuko123ka 2) and the stored "
     "circle keeps the arc from -112.2 to 140.3 as at the original size (analytic: 14.036 -+ "
     "126.241). Level 1 shows the '# retry aaa(0) circles' marker (also on standard output) "
     "and the computed '# 1-3' lines. Expectation from the model.",
     files={X: crlf("ci 360 90 240\nci 0 0 300\n")}, args=["-t1"], stdout=MODEL,
     expected=MODEL)


TABLE30_IN = ("".join("ci 0 0 %d\n" % r for r in (40, 33, 26, 19))
              + "ci 30 0 14\nci -30 0 14\nci 0 30 14\nci 0 -30 14\nci 21 21 14\nci -21 -21 14\n"
              + "".join("ci %d 100 1\n" % x for x in (100, 110, 120, 130, 140, 150)))
case("circle_limits", "table_limit_at_30",
     "The rings and six cutters of table_limit take the table to 26 entries in 10 circles; "
     "four circles far away add one entry each: 30. The 15th circle meets iCA = 30 (the limit "
     "is 'reached', 30 >= 30) while the circle count 15 is not above 15: refused with the "
     "table-limit value 30 and echoed; the 16th (count 16) is refused with 30 as well, the "
     "table limit being tested first. Arc angles from the model.",
     files={X: crlf(TABLE30_IN)}, stdout=MODEL, expected=MODEL)

case("writer", "entry_kinds_offset_t3", KINDS_WHY + "Offset mode at level 3: the writer's "
     "trace lines are tested 'equals 1', so none of '#  CI_ENV_OUT', '# ci' or '# xx ci' is "
     "written; the overlap pass's lines tested 'above 0' are. Trace from the model.",
     files={X: crlf(KINDS)}, args=["-h0", "-t3"], stdout=MODEL, expected=MODEL)


# ================================================================= sound cuts
# Every pair that reaches the search has its planned cut judged against the exact crossings;
# a plainly wrong cut is replaced. Each row runs at level 0 and level 1. The expectations
# come from model.py; tests/e2e/check_sound_cuts.py checks the written arcs against the
# curves' equations in 60-digit decimal arithmetic (its findings are appended to each why).
JUDGED = ("The planned cut is judged against the exact crossings of the two curves: a cut "
          "that leaves a part drawn on the wrong side deeper than the tolerance (1e-5 plus "
          "1e-12 of the coordinates), or that cuts circles which do not cross, is plainly "
          "wrong; nothing of it is written, and the pair is cut at the exact crossings "
          "instead. ")
SOUND = [  # (case, input, why)
    ("touching_inside_keeps_earlier_whole", "ci 0 0 10\nci 3 4 5\n",
     "A radius 5 at (3, 4) laid over a radius 10 at (0, 0): the centre distance 5 plus 5 is "
     "10, so the later circle touches the earlier one from inside at (6, 8), parameter "
     "53.1301 degrees, and covers no part of its outline. The earlier circle must stay "
     "whole. The search cuts between two refinements of the touching point (it would keep "
     "only 53.129610..53.129994). For the two circles a = (25 + 25 - 100)/10 = -5 and "
     "h2 = 25 - 25 = 0: no two crossings, so any cut is plainly wrong; a < 0 (the stored "
     "circle is not inside the current one), so the arc is left as it was: the circle is "
     "written whole and level 1 shows '# retry aaa(0) check whole'. "),
    ("poking_out_by_7e_10", "ci 0 0 10\nci 3.00000000042 4.00000000056 5\n",
     "The same pair with the small circle's centre moved out along (3, 4) by the factor "
     "1 + 1.4e-10: the centre distance is 5 + 7e-10, so the small circle pokes out of the "
     "large one by 7e-10 (as in a drawn symbol whose circles meet by eye). The large circle "
     "loses only the tiny arc around 53.1301 degrees inside the small one; the search keeps "
     "0.0004 degrees of it instead (53.129149..53.129515). The circles have two crossings "
     "(h2 = 1.4e-8 > 0), so the cut is made at them: visible from phi - beta to phi + beta "
     "with phi = atan2(4, 3) and beta just below 180 degrees; level 1 shows '# retry aaa(0) "
     "check circles' and the clipping lines of that cut. "),
    ("shallow_crossing", "ci 0 0 5.1874\nci 0.3569 12.8810 7.7108\n",
     "A radius 7.7108 at (0.3569, 12.881) over a radius 5.1874 at (0, 0): centre distance "
     "12.88594, radius sum 12.8982, a shallow crossing (overlap 0.0123) near the direction "
     "88.41 degrees. About 354 degrees of the earlier circle stay visible; the search keeps "
     "0.001 degrees (91.458666..91.459930). Replaced by the cut at the two exact crossings "
     "(level 1: '# retry aaa(0) check circles'). "),
    ("crossing_paired_with_itself",
     "ci 135.436876680 37.022084007 100\nci 33.931793798 58.519066838 7.149570952\n",
     "A radius 7.15 crossing a radius 100 near its left side: cut selection pairs one "
     "crossing with itself a whole turn away and the clipping removes the large circle. "
     "The exact crossings leave it the arc around the far side (about 353 degrees); "
     "level 1 shows '# retry aaa(0) check circles'. "),
    ("tilt_lifted_bounds",
     "ci 18.241 17.913 11.697 0 0 1 120\nci 12.358 14.153 17.547 0 0 1 90\n",
     "Two circles, the earlier one with tilt 120 (its parameter angles are measured from the "
     "direction 120 degrees) and the later one with tilt 90. Cut selection compares "
     "tilt-lifted bounds without reducing them modulo 360 and keeps the covered side (277 "
     "degrees, -45.92..231.08). Both are circles (flatness 1), so the exact crossings follow "
     "from the centres: the visible 83 degrees, 231.08..314.08 in the earlier circle's "
     "parameter; level 1 shows '# retry aaa(0) check circles'. "),
    ("circle_under_ellipse", "ci -8.69 -9.19 4.6\nci -6.67 0.76 6.2 0 0 0.53 60\n",
     "An ellipse (radius 6.2, flatness 0.53, tilt 60) at (-6.67, 0.76) over a radius 4.6 at "
     "(-8.69, -9.19). Today the circle keeps only its arc inside the ellipse (79.07..101.69, "
     "the covered side). The pair is not two circles, so the crossings are the roots of "
     "the ellipse's equation along the circle, F(t) = (u/6.2)^2 + (v/3.286)^2 - 1 in the "
     "ellipse's frame: two roots, one hidden arc between them where F < 0; the circle keeps "
     "the rest, -258.31..79.07; level 1 shows '# retry aaa(0) check conic(1)' and one "
     "clipping. "),
    ("four_crossings",
     "ci -2.934442802 -3.623735072 10 0 0 0.3 -78\nci -0.623735072 -5.934442802 10 0 0 0.3 -12\n",
     "Two equal ellipses (radius 10, flatness 0.3) with tilts -78 and -12, crossing four "
     "times. The search cuts at two of the four crossings and hides 119.5 degrees that are "
     "visible. The conic's four roots give two hidden arcs; the earlier ellipse is clipped "
     "to the complement of the first, then of the second, which splits it: it is written "
     "as -67.95..51.56 in its own place and 90.00..258.85 as the piece appended after the "
     "later ellipse. Level 1: '# retry aaa(0) check conic(2)' and the clipping lines, the "
     "second hidden arc applied to the entry and then to the piece it appended. "),
    ("concentric_ellipses_touching_short_axis",
     "ci 169.919039141 12.682385771 20 0 0 0.25 0\n"
     "ci 169.919039141 12.682385771 15 0 0 0.333333333 0\n",
     "Concentric ellipses with semi-axes 20 x 5 and then 15 x 4.999999995: the later one "
     "lies inside the earlier and comes within 5e-9 of it at the short axis, so none of "
     "the earlier ellipse is covered (F = 16/9 cos^2 t + (5/4.999999995)^2 sin^2 t - 1 > 0 "
     "everywhere, least 2e-9 at t = 90 and 270). The search cuts it at the near-touching "
     "points and hides half of it (89.999997..270). The conic has no roots and F(0) > 0, "
     "so nothing is hidden: written whole, level 1 '# retry aaa(0) check whole'. "),
    ("near_round_ellipses",
     "ci 14.176181 15.262048 5 0 0 0.99759 0\nci 7.376181 10.737952 5 0 0 0.99759 0\n",
     "Two equal near-round ellipses (flatness 0.99759, tilt 0) crossing twice. The search's "
     "cut lies off the crossings (it keeps -111.12..248.88, about 70 degrees too much). "
     "Same flatness and tilt: dividing y by 0.99759 turns both into circles of radius 5, "
     "so the roots are the circle-circle crossings in that frame, atan2(Y, X) -+ "
     "atan2(sqrt(h2'), a' - d'); the earlier ellipse keeps -111.120670..178.520543; level "
     "1 '# retry aaa(0) check conic(1)'. "),
    ("three_circles_zero_length_arc", "ci 0 0 5\nci -6.6 0 10.4\nci 12.6 0 10.4\n",
     "A radius 5 at (0, 0), then radii 10.4 at (-6.6, 0) and (12.6, 0): both cross the "
     "first at (3, 4) and (3, -4) (a = 9.6, h = 4 from either centre), so together they "
     "cover all of it. The second circle leaves it the arc -53.1301..53.1301 (cut by the "
     "search, right within its precision: no marker); the third circle's visible interval "
     "126.87..233.13 only touches that arc at its ends, and the clipping leaves an arc "
     "whose two ends differ by one unit in the last place (306.8698812631584 and "
     "306.86988126315845) and a piece 53.130057..53.130078 (2e-5 degrees, 1.9e-6 long: "
     "right within the search's precision, kept). The arc whose ends print alike in "
     "%.12f is not written (read back, it would be a whole circle); the sliver is. The "
     "second circle keeps the search's arc 22.61985..337.380115 (within 1.5e-5 degrees of "
     "the crossing at atan2(4, 9.6) = 22.619865). "),
]
SOUND += [  # branches the examples do not reach, found on random pairs
    ("retried_ellipse_cut_at_exact_crossings",
     "ci -696.755 851.671 572.956\nci -59.473 672.923 633.447 0 0 0.75 -52\n",
     "A radius 572.956 under an ellipse of radius 633.447 (flatness 0.75, tilt -52). At this "
     "size the search makes no cut, so the retry cuts the pair at the exact crossings: the "
     "roots of the ellipse's equation along the circle, F(t) = (u/633.447)^2 + "
     "(v/475.08525)^2 - 1 in the ellipse's frame, two of them with one hidden arc between; "
     "level 1 shows '# retry aaa(0) conic(1)' and one clipping, and the outcome is not "
     "judged again. The circle keeps 43.403324..299.744327; both ends lie on the ellipse "
     "to 1e-12. (Before, a search rescaled to radius 10 cut it at 43.403330..299.744320, "
     "its ends 4.6e-5 and 6.8e-5 units off the ellipse, and that cut was allowed the "
     "rescaled search's precision, 6.3e-4 here.) "),
    ("one_crossing_found_twice_retried_exactly",
     "ci -68.800 -99.068 96.029 0 0 0.92 40\nci -7.056 26.836 50.328 0 0 0.70 -81\n",
     "An ellipse of radius 96.029 (flatness 0.92, tilt 40) under one of radius 50.328 "
     "(0.70, -81). The search's valid entries 2 and 3 are one crossing (no cut), so the "
     "retry cuts at the exact crossings: after the search's lines comes '# retry aaa(0) "
     "conic(1)' and one clipping. The conic has two roots, one hidden arc; the ellipse "
     "keeps -339.298..16.557 (355.86 degrees). (Before, a search rescaled to radius 10 "
     "paired two refinements of the one crossing and would have kept 0.0002 degrees; the "
     "check replaced that by the same exact cut, marked 'check conic(1)'.) "),
    ("no_cut_planned_but_mostly_covered",
     "ci 0.129 0.820 0.378 0 0 0.79 55\nci 0.487 0.631 0.824 0 0 0.71 -53\n",
     "An ellipse of radius 0.378 (0.79, 55) under one of radius 0.824 (0.71, -53) that "
     "covers most of it. The search's two valid entries are one crossing: no cut. The retry "
     "cuts at the exact crossings: the conic has two roots; the one visible arc is "
     "120.686..168.702, the rest is hidden; level 1 shows '# retry aaa(0) conic(1)' and "
     "one clipping. (Before, the retry's rescaled search made no cut either, and the check "
     "replaced the plan to leave the ellipse whole by the same cut, 'check conic(1)'.) "),
    ("ellipse_inside_later_ellipse_hidden",
     "ci -0.396 -0.445 0.475 0 0 0.81 26\nci -0.381 -0.356 0.907 0 0 0.52 62\n",
     "An ellipse of radius 0.475 (0.81, 26) under one of radius 0.907 (0.52, 62), centres "
     "0.0903 apart. The inside test compares semi-axes only (0.52 * 0.907 - 0.475 < 0.0903), "
     "so the pair goes to the search, which finds no entry closer than 0.025: no cut. Yet "
     "the whole earlier ellipse lies inside the later one: the conic is negative all round "
     "(no roots, F(0) < 0), so the retry, cutting at the exact crossings, hides it: level 1 "
     "'# retry aaa(0) inside' and its hidden-entry line. "),
]
SOUND += [  # found by the geometry fuzz target
    ("circle_touched_inside_by_ellipse",
     "ci 37000 -40926 10000\nci 37000.000004 -40926 10000 0 0 0.834 90\n",
     "A radius 10000 at (37000, -40926) under an ellipse of semi-axes 10000 (upright, tilt 90) "
     "and 8340, 4e-6 to the right: the ellipse lies inside the circle and touches it at the "
     "top and the bottom, so nothing of the circle is covered (about 1e-15 of overlap at "
     "the touching points, below the rounding of the coordinates). Along the circle the "
     "ellipse's F has its maxima at the two touching points, where it is 0 within its "
     "rounding (a few 1e-15): two touching roots, no crossing. Both pieces between them are "
     "outside (F about 0.44 at their middles), so nothing is hidden: the circle is written "
     "whole and level 1 shows '# retry aaa(0) check whole'. (Before, rounding put F a "
     "hair below 0 at one touching point, the roots came as a pair there and the sliver "
     "between them, 3.6e-7 degrees, was hidden; judged by the middle of the long piece "
     "alone, the whole circle had once been hidden.) "),
    ("piece_from_zero_kept",
     "ci 0.37000183108262769 -0.28999816891737235 0.097907476036805025 0 0 "
     "0.51941747572815533 -235.2755905511811\n"
     "ci 0.39328140400836376 -0.17946965144804927 0.084578240159329798\n"
     "ci 0.4057957217592249 -0.28961790406716326 0.079058738260719894 0 0 "
     "0.99758999999999998 0\n",
     "An ellipse (flatness 0.519, tilt -235.28), then a circle, then a near-round ellipse "
     "(0.99759), all of size 0.1: the margins and the tolerance are 1e-5 of that, about "
     "1e-6. The circle's search gives the first ellipse the arc from exactly 0 to 269.40, "
     "0.0068 degrees (6e-6 units) off the crossing at 0.006776: more than the tolerance, "
     "so it is cut at the exact crossings, 0.006776..269.403 ('check conic(1)'). The "
     "near-round ellipse's exact crossings then hide 104.57..118.27 and 190.46..306.34 of "
     "the first ('check conic(2)'): 0.006776..269.40 keeps 118.27..190.46 in its place and "
     "0.006776..104.57 as the piece appended after the last curve. The search's cut of the "
     "circle by the near-round ellipse lies 0.004 degrees (6e-6 units) off its crossings "
     "and is replaced too ('check conic(1)' for aaa(1)): -38.297350..231.232193. (Before, "
     "with margins of "
     "1e-5 units, the search's arc from exactly 0 was kept, and this case showed that "
     "clipping appends the piece from 0; the clipping tests keep that case.) "),
]
SOUND += [  # found by the geometry fuzz target, later in its hour
    ("arc_from_start_to_zero_drawn_once",
     "ci 999.31768368047608 -1000.6823529411764 0.012326283100744658\n"
     "ci 999.33536329254957 -1000.6645060023493 0.012875060584780574\n"
     "ci 999.34085519707241 -1000.6394176900674 0.012878315248488731\n"
     "ci 999.31867322305482 -1000.6790380659656 0.011808853003273665\n",
     "Four small circles (radii about 0.012) near (999.3, -1000.7), each crossing the ones "
     "before. At this size the margins and the tolerance are 1e-5 of the radius, about "
     "1.3e-7 units, and every cut the search makes is further than that from the crossings "
     "(its precision is 1e-5 units), so each is replaced by the exact circle crossings: "
     "level 1 shows '# retry aaa(0) check circles' and '# retry aaa(1) check circles' in "
     "each of the last two passes. The first circle keeps -213.285215..0.042825, the second "
     "-113.858058..73.396523 and, as its piece appended in the last pass, "
     "81.908581..195.950316. (Before, with the tolerance 1e-5 units, the search's cut of "
     "the first circle to the interval (146.712576, 0) was kept, and this case showed that "
     "clipping writes that arc once; the clipping tests keep that case.) "),
    ("ellipse_inside_same_shape_hidden",
     "ci 44919.770505762556 -41000 40.114747118722505 0 0 0.57735026918962573 0\n"
     "ci 34959.885252881279 -41000 10000 0 0 0.57735026918962573 0\n",
     "A small ellipse (radius 40.1147, flatness 1/sqrt(3)) inside a large one of the same "
     "flatness and tilt, its right end (parameter angle 0) on the large one's right end: "
     "44919.770505762556 + 40.114747118722505 = 34959.885252881279 + 10000. Dividing y by "
     "the flatness makes both circles, the small one touching the large one from inside, "
     "so there is no crossing and everything but the touching point is covered. The search "
     "makes no cut. The conic's only root is the touching point t = 0 (its maximum, 0 "
     "within rounding); the one piece round from it is inside (judged by its sample "
     "farthest from 0), so the retry, cutting at the exact crossings, hides the small "
     "ellipse: level 1 shows '# retry aaa(0) inside' and its hidden-entry line. Only the "
     "large ellipse is written. "),
]
SOUND += [  # tall ellipses (flatness above 1), small drawings and large conic pairs
    ("circle_under_tall_ellipse",
     "ci 0 0 1.5\nci 0 0 1 0 0 3 0\n",
     "A circle of 1.5 under an ellipse of semi-axes 1 across and 3 along y (radius 1, "
     "flatness 3) on the same centre. With a flatness above 1 the larger semi-axis is "
     "flatness * radius = 3 and the smaller the radius 1: the circle's radius lies between "
     "them, so the pair crosses (by the radius alone, 1.5 - 1 >= 0 would have made the "
     "circle enclose the ellipse, and the circle stayed whole). Along the circle the "
     "ellipse's F = (1.5 cos t)^2 + (1.5 sin t / 3)^2 - 1 = 2.25 cos^2 t + 0.25 sin^2 t - 1 "
     "is negative where cos^2 t < 0.375: hidden 52.238756..127.761244 and "
     "232.238756..307.761244 (t0 = acos(sqrt(0.375)) = 52.2387560930 degrees), 2 x 75.52 "
     "degrees up to 0.5 units deep. The search's cut keeps only one side, so the check "
     "cuts at the four roots: '# retry aaa(0) check conic(2)', the circle written as "
     "-52.238756..52.238756 in its place and 127.761244..232.238756 as the piece after the "
     "ellipse. "),
    ("tall_ellipse_under_circle_between_its_semi_axes",
     "ci 0 0 1 0 0 3 0\nci 0 0 2.4\n",
     "The same tall ellipse (1 across, 3 along y) under a circle of 2.4 on its centre: 2.4 "
     "lies between the semi-axes, so they cross four times (by the radius, 3 - 2.4 >= 0 "
     "made the ellipse enclose the circle and left it whole). Along the ellipse "
     "(cos t, 3 sin t) the circle's F = (cos^2 t + 9 sin^2 t)/5.76 - 1 < 0 where "
     "sin^2 t < 4.76/8: hidden -50.476392..50.476392 and 129.523608..230.476392 "
     "(asin(sqrt(0.595)) = 50.4763920994 degrees); visible 50.476392..129.523608 and "
     "230.476392..309.523608, the ends of the long axis. Level 1: '# retry aaa(0) check "
     "conic(2)'. "),
    ("circle_over_tall_ellipse_long_end",
     "ci 0 3.5 1\nci 0 0 1 0 0 3 0\n",
     "A circle of 1 at (0, 3.5) under the tall ellipse: the ellipse reaches up to 3, the "
     "circle down to 2.5, so they cross (by the radius, 3.5 >= 1 + 1 counted them apart "
     "and the circle stayed whole). With the larger semi-axis 3: 3.5 < 3 + 1, the pair is "
     "searched. The exact crossings (60-digit roots of F along the circle) lie at "
     "241.044976 and 298.955024 degrees on the circle; the search cuts at "
     "241.044576 and 298.954733 (-61.045267), 4e-4 degrees or 7e-6 units off, right "
     "within its precision of 1e-5 at this size: the cut stands, no check marker. The "
     "circle keeps -61.045267..241.044576. "),
    ("circle_across_tall_ellipse_side",
     "ci 0.5 1 1\nci 0 0 1 0 0 3 30\n",
     "A circle of 1 at (0.5, 1) under the tall ellipse turned by 30 degrees (its long axis "
     "along 120 degrees). By the radius, the inside test 3 - 1 >= 1.118 hid the circle "
     "entirely; with the smaller semi-axis 1 it does not hold (1 - 1 < 1.118), the pair "
     "is searched. The exact crossings lie at 125.143047 and 303.373055 degrees on the "
     "circle, F(0) > 0 (outside at t = 0); the search cuts at 125.143062 and -56.627400, "
     "within 4.5e-4 degrees (8e-6 units) of them: kept. The circle keeps "
     "-56.627400..125.143062. "),
    ("circle_inside_tall_ellipse_long_end",
     "ci 0 2 0.5\nci 0 0 1 0 0 3 0\n",
     "A circle of 0.5 at (0, 2) inside the tall ellipse: along the circle the ellipse's "
     "F = 0.25 cos^2 t + (2 + 0.5 sin t)^2 / 9 - 1 = -0.3056 + 0.2222 sin t - 0.2222 "
     "sin^2 t, at most -0.25 (at sin t = 0.5): inside all round. "
     "By the smaller semi-axis the inside test 1 - 0.5 >= 2 fails, so the pair is "
     "searched; the search finds no crossing, and the retry's exact crossings find none "
     "either with F < 0 all round: the circle is hidden, level 1 '# retry aaa(0) inside'. "
     "(By the radius, 3 - 0.5 >= 2 hid it at once: the same result by the wrong rule.) "),
    ("circle_beside_tall_ellipse",
     "ci 2.5 0 1\nci 0 0 1 0 0 3 0\n",
     "A circle of 1 at (2.5, 0) beside the tall ellipse: it spans x from 1.5 to 3.5, the "
     "ellipse |x| <= 1, so they are apart. By the larger semi-axis, 2.5 < 3 + 1: the pair "
     "is searched, which finds no crossing, and the retry's exact crossings none either "
     "(F > 0 all round): no cut, no marker; the circle is written whole. "),
    ("small_circles_through_a_centre",
     "ci 0 0 0.00012\nci 0.00024 0 0.00024\n",
     "A circle of 1.2e-4 at the origin under one of 2.4e-4 whose outline runs through its "
     "centre. The pair's size is 2.4e-4, so the margin and the tolerance are 1e-5 of it, "
     "2.4e-9 units. By the law of cosines the crossings lie at +-gamma from the direction "
     "0 with cos gamma = r / (2d) = 1.2 / 4.8 = 1/4: gamma = 75.522487814070 degrees; the "
     "first circle keeps 75.522488..284.477512. The search's cut, 72..282 (its stopping "
     "distance 1e-5 is 8 % of the radius), lies 7e-6 units off: plainly wrong at this "
     "size, replaced by the closed form, '# retry aaa(0) check circles'. "),
    ("shallow_crossing_of_size_1e_3",
     "ci 0 0 0.001\nci 0.001995 0 0.001\n",
     "Two circles of 1e-3, centres 1.995e-3 apart: they overlap by 5e-6. With the margin "
     "1e-5 units the apart test 1.995e-3 + 1e-5 >= 2e-3 held and nothing was cut; with "
     "1e-5 of the pair's size (1e-8) the pair crosses. Crossings at +-gamma, cos gamma = "
     "d / (2r) = 0.9975: gamma = 4.052267944383 degrees; the first circle keeps "
     "4.052268..355.947732. The search's cut lies off by more than 1e-8: replaced, "
     "'# retry aaa(0) check circles'. "),
    ("large_ellipse_under_circle",
     "ci 0 0 1000000 0 0 0.6 0\nci 800000 300000 600000\n",
     "An ellipse of 1e6 x 6e5 under a circle of 6e5 at (8e5, 3e5). At this size the search "
     "makes no cut; the retry cuts at the exact crossings, the roots of the circle's "
     "equation along the ellipse: 74.437403880852 and 330.449794346471 degrees (60-digit "
     "roots of (1e6 cos t - 8e5)^2 + (6e5 sin t - 3e5)^2 = 3.6e11), F(0) < 0, so the "
     "ellipse keeps 74.437404..330.449794; level 1 '# retry aaa(0) conic(1)'. (Before, "
     "the search rescaled to radius 10 cut at 74.437371..330.449799, one end 0.54 units "
     "off the circle, and that cut was allowed 1e-5 of the rescaled radius, 1 unit.) "),
]
for label, text, why in SOUND:
    case("sound_cuts", label, JUDGED + why + "Level 0: the result replaces the exchange file.",
         files={X: crlf(text)}, expected=MODEL)
    case("sound_cuts", label + "_t1", JUDGED + why + "Level 1: the work file with the search's "
         "lines, the marker right after them and the clipping lines; standard output gets "
         "the lines whose level test is 'above 0'.",
         files={X: crlf(text)}, args=["-t1"], stdout=MODEL, expected=MODEL)


def render(c):
    """The files of case c's folder as its table says: relative path -> bytes."""
    files = {}
    for name, data in c["files"].items():
        files["input/" + name] = data
    if c["args"]:
        files["args"] = "".join(a + "\n" for a in c["args"]).encode("utf-8")
    setup = c["setup"] + ["expect_dir=" + name.rstrip("/")
                          for name, data in c["expected"].items() if data is None]
    if setup:
        files["setup"] = "".join(s + "\n" for s in setup).encode("utf-8")
    files["status"] = b"%d\n" % c["status"]
    for stream in ("stdout", "stderr"):
        if c[stream]:
            files[stream] = c[stream]
    for name, data in c["expected"].items():
        if data is not None:
            files["expected/" + name] = data
    for name, data in c["expected"].items():
        if data is None and name.rstrip("/") not in [s.split("=", 1)[1] for s in c["setup"]
                                                      if s.startswith("mkdir=")]:
            raise SystemExit("%s: directory %s is neither made nor expected" % (c["name"], name))
    why = c["why"] + "\n"
    if c.get("derived_by_model"):
        why += ("\nExpected bytes computed with tests/e2e/model.py (an independent "
                "implementation of the rules), not taken from the program.\n")
    else:
        why += ("\nExpected bytes written by hand in tests/e2e/make_cases.py from the rules"
                + (" and confirmed by tests/e2e/model.py.\n" if c["check_model"] else ".\n"))
    files["why"] = why.encode("utf-8")
    return files


def on_disk(folder):
    """The files under a case folder: relative path -> bytes; an empty directory is an entry
    of its own (name ending in '/', value None), so that it counts as a difference too."""
    found = {}
    for dirpath, dirnames, filenames in os.walk(folder):
        rel = os.path.relpath(dirpath, folder)
        prefix = "" if rel == "." else rel.replace(os.sep, "/") + "/"
        if prefix and not dirnames and not filenames:
            found[prefix] = None
        for fn in filenames:
            with open(os.path.join(dirpath, fn), "rb") as f:
                found[prefix + fn] = f.read()
    return found


def differences(wanted, found):
    """What tells a folder apart from its table: a list of '<how> <relative path>'."""
    out = []
    for name in sorted(set(wanted) | set(found)):
        if name not in found:
            out.append("missing  " + name)
        elif name not in wanted:
            out.append("extra    " + name)
        elif wanted[name] != found[name]:
            out.append("differs  " + name)
    return out


def write_files(folder, wanted, found):
    """Makes the folder hold exactly the wanted files: writes the ones that are missing or
    differ and removes the ones the table does not have (with --overwrite only)."""
    for name, data in wanted.items():
        if found.get(name) == data:
            continue
        p = os.path.join(folder, name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
    for name in found:
        if name not in wanted:
            p = os.path.join(folder, name)
            if name.endswith("/"):
                os.rmdir(p)
            else:
                os.remove(p)
    for dirpath, dirnames, filenames in os.walk(folder, topdown=False):
        if dirpath != folder and not os.listdir(dirpath):
            os.rmdir(dirpath)


def apply_generate(setup, key):
    files = {}
    for s in setup:
        if s.startswith(key + "="):
            name, count, text = s.split("=", 1)[1].split(":", 2)
            files[name] = files.get(name, b"") + unescape(text) * int(count)
    return files


def independent_checks():
    """Runs the geometric checks of check_sound_cuts.py on the expectations before anything is
    written, and appends their findings to the why texts; returns the number of failures."""
    by_id = {c["group"] + "/" + c["name"]: c for c in CASES}
    failures = 0
    for name, (markers, tol) in check_sound_cuts.CHECKS.items():
        c = by_id[name]
        twin = by_id.get(name + "_t1")
        inputs = c["files"][X]
        result = c["expected"][X] if X in c["expected"] and W not in c["expected"] \
            else c["expected"][W]
        try:
            lines = check_sound_cuts.check_case(
                name, inputs, result, twin and twin["expected"][W], twin and twin["stdout"],
                markers, tol)
        except AssertionError as e:
            failures += 1
            print("INDEPENDENT CHECK FAILS: %s: %s" % (name, e))
            continue
        text = ("\nIndependent check (tests/e2e/check_sound_cuts.py: the curves' equations in "
                "60-digit decimal arithmetic, tolerance %g):\n" % tol
                + "".join("  " + l + "\n" for l in lines))
        for target in (c, twin):
            if target is not None:
                target["why"] = target["why"] + "\n" + text.rstrip("\n")
    return failures


def model_checks():
    """Takes the expectations of the "model" cases from model.py and runs the hand-worked ones
    through it too; returns the number of disagreements."""
    failures = 0
    for c in CASES:
        inputs = dict(c["files"])
        inputs.update(apply_generate(c["setup"], "generate"))
        if c["expected"] == MODEL or c["check_model"]:
            status, out, err, files = model.model_run(inputs, c["args"])
            if c["expected"] == MODEL:
                c["derived_by_model"] = True
                c["expected"] = files
                c["stdout"] = out
                c["status"] = status
                c["stderr"] = err
            else:
                want = dict(c["expected"])
                for name, data in apply_generate(c["setup"], "expect_generate").items():
                    want[name] = want.get(name, b"") + data
                got = (status, out, err, files)
                mine = (c["status"], c["stdout"], c["stderr"], want)
                if got != mine:
                    failures += 1
                    print("MODEL DISAGREES: %s/%s" % (c["group"], c["name"]))
                    for label, g, m in zip(("status", "stdout", "stderr", "files"), got, mine):
                        if g != m:
                            print("   %s\n     model: %r\n     hand:  %r" % (label, g, m))
                    continue
    return failures


def folders_on_disk(root):
    """Every '<group>/<case>' folder under the cases folder root."""
    found = []
    if os.path.isdir(root):
        for group in sorted(os.listdir(root)):
            gpath = os.path.join(root, group)
            if os.path.isdir(gpath):
                found += [group + "/" + name for name in sorted(os.listdir(gpath))
                          if os.path.isdir(os.path.join(gpath, name))]
    return found


PREPARED = []


def prepare():
    """Completes the tables once: the model's expectations, the model's check of the
    hand-worked ones and the independent geometric checks; returns the number of
    disagreements."""
    if not PREPARED:
        PREPARED.append(model_checks() + independent_checks())
    return PREPARED[0]


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Imports the tables of hand-worked and model-derived cases into "
                    "tests/cases/: writes the folder of every case that has none, leaves "
                    "every folder that holds what its table says, and reports, without "
                    "touching it, every folder that differs from its table. Never deletes "
                    "a case folder.")
    parser.add_argument("names", nargs="*", metavar="GROUP/CASE",
                        help="the table cases to import (a name or a glob such as "
                             "'switches/h*'); all of them when none is given")
    parser.add_argument("--overwrite", action="store_true",
                        help="make the named folders what their tables say even where they "
                             "differ (each changed or removed file is listed); needs names")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit status 1 when a folder is missing or differs")
    parser.add_argument("--cases", default=ROOT, help="folder of case groups (default %(default)s)")
    options = parser.parse_args(argv)
    if options.overwrite and not options.names:
        parser.error("--overwrite rewrites only the folders you name (GROUP/CASE or a glob)")
    if options.overwrite and options.check:
        parser.error("--overwrite and --check exclude each other")

    by_id = {c["group"] + "/" + c["name"]: c for c in CASES}
    chosen = sorted(by_id)
    if options.names:
        unmatched = [p for p in options.names if not fnmatch.filter(chosen, p)]
        if unmatched:
            parser.error("no table case is called %s" % ", ".join(unmatched))
        chosen = [cid for cid in chosen if any(fnmatch.fnmatchcase(cid, p)
                                               for p in options.names)]

    failures = prepare()
    print("%d table cases, %d disagreements" % (len(CASES), failures))
    if failures:
        print("nothing written")
        return 1

    written = same = 0
    differing = []
    for cid in chosen:
        folder = os.path.join(options.cases, *cid.split("/"))
        wanted = render(by_id[cid])
        if not os.path.isdir(folder):
            if options.check:
                print("missing  %s (no folder yet)" % cid)
                differing.append(cid)
                continue
            write_files(folder, wanted, {})
            written += 1
            print("written  %s (new folder)" % cid)
            continue
        found = on_disk(folder)
        diff = differences(wanted, found)
        if not diff:
            same += 1
            continue
        if options.overwrite:
            write_files(folder, wanted, found)
            written += 1
            print("OVERWRITTEN %s:" % cid)
        else:
            differing.append(cid)
            print("DIFFERS  %s: the folder is not what its table says; kept as it is:" % cid)
        for line in diff:
            print("    " + line)

    others = [cid for cid in folders_on_disk(options.cases) if cid not in by_id]
    groups = {}
    for cid in others:
        groups.setdefault(cid.split("/")[0], []).append(cid)
    if others:
        print("not in the tables, kept as they are: %s"
              % ", ".join("%s/ (%d)" % (g, len(v)) for g, v in sorted(groups.items())))
    print("%d folders as their tables say, %d written, %d differing, %d not in the tables"
          % (same, written, len(differing), len(others)))
    if differing and not options.check:
        print("A differing folder was edited after it was imported, or its table changed. The "
              "folder is the golden truth: bring the table in line with it, or, when the table "
              "is right, run make_cases.py --overwrite GROUP/CASE for that case and review "
              "git diff tests/cases.")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())

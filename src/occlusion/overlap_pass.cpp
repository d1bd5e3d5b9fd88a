#include "occlusion/overlap_pass.h"

#include <cmath>

#include "occlusion/cross_search.h"
#include "occlusion/cut_selection.h"
#include "occlusion/retry.h"

namespace discveil {

// "h# " and the 15 characters of "the circle envelope limit was exceeded" in Shift_JIS.
constexpr const char* kLimitMessage =
    "h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0\x93\x78\x82\xF0"
    "\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(%d)\n";

// The margin of the overlap tests.
constexpr double kOverlapMargin = 0.00001;

namespace {

void storeCurrentCircle(ArcTable& t, const CurrentCircle& c, int n) {
    t.CX0[n] = c.CX;
    t.CY0[n] = c.CY;
    t.CR0[n] = c.CR;
    t.SK0[n] = kClosedStart;
    t.EK0[n] = kClosedEnd;
    t.HP0[n] = c.HP;
    t.JK0[n] = c.JK;
}

int storeFirstCircle(Run& run) {
    ArcTable& t = run.table;
    if (run.settings.isTest > 0) run.sinks.fpw.put("# ########################(1)##############\n");
    storeCurrentCircle(t, run.circle, 0);
    t.iCA = 1;
    for (int i = 0; i < iCAMAX; ++i) t.iCDEL[i] = 0;
    run.attributes.COLORw = run.attributes.COLOR;
    run.attributes.TYPEw = run.attributes.TYPE;
    return 0;
}

enum class Overlap { Apart, Enclosing, Inside, Crossing };

Overlap classify(const CurrentCircle& c, const StoredCopy& s, double clen) {
    const double d = clen + kOverlapMargin;
    if (d >= c.CR + s.Dr0) return Overlap::Apart;
    if (s.Dhen0 * s.Dr0 - c.CR >= d) return Overlap::Enclosing;
    if (c.HP * c.CR - s.Dr0 >= d) return Overlap::Inside;
    return Overlap::Crossing;
}

void traceComparison(Run& run, int aaa, int n, double clen) {
    const CurrentCircle& c = run.circle;
    const StoredCopy& s = run.stored;
    const ArcTable& t = run.table;
    run.sinks.fpw.print(
        "# ---CR(%.0f) x(%.1f)--Dr0[aaa](%.0f) x(%.1f)--aaa(%d)--iCA(%d)--CX0[iCA](%.2f) "
        "SK0[iCA](%.2f) clen(%.1f)---\n",
        c.CR, c.CX, s.Dr0, s.Dxy0[0], aaa, n, t.CX0[n], t.SK0[n], clen);
    run.sinks.out.print(
        "# ---CR(%.0f) x(%.1f)---Dr0[aaa](%.0f) x(%.1f)---aaa(%d)---iCA(%d)---CX0[iCA](%.2f) "
        "SK0[iCA](%.2f) ---\n",
        c.CR, c.CX, s.Dr0, s.Dxy0[0], aaa, n, t.CX0[n], t.SK0[n]);
    run.sinks.out.print("# clen(%.2f)  r01+r02(%.2f)\n", clen, c.CR + s.Dr0);
}

// Search, cut selection and clipping of a crossed stored arc; f0 follows.
void cutCrossedArc(Run& run, int aaa, int& f0) {
    const CurrentCircle& c = run.circle;
    const StoredCopy& s = run.stored;
    const Outline current{c.CX, c.CY, c.CR, c.HP, c.JK};
    const Outline stored{s.Dxy0[0], s.Dxy0[1], s.Dr0, s.Dhen0, run.table.JK0[aaa]};
    CrossCandidates candidates;
    CutOutcome outcome = CutOutcome::NoCut;
    if (CrossSearch(current, stored, run.settings.isTest, run.sinks, candidates)) {
        CutContext context{run.table, aaa, c.JK, run.settings.isTest, run.sinks};
        outcome = selectCut(candidates, context, f0);
    }
    if (outcome == CutOutcome::NoCut && run.retryMissedCrossings) retryMissedCrossing(run, aaa, f0);
}

void compare(Run& run, int aaa, int n, int& f0) {
    const ArcTable& t = run.table;
    StoredCopy& s = run.stored;
    s.Dxy0[0] = t.CX0[aaa];
    s.Dxy0[1] = t.CY0[aaa];
    s.Dr0 = t.CR0[aaa];
    s.Dhen0 = t.HP0[aaa];
    s.Djik0 = t.JK0[aaa];
    const double dx = t.CX0[aaa] - run.circle.CX;
    const double dy = t.CY0[aaa] - run.circle.CY;
    const double clen = std::sqrt(dx * dx + dy * dy);
    if (run.settings.isTest > 0) traceComparison(run, aaa, n, clen);

    switch (classify(run.circle, s, clen)) {
        case Overlap::Apart:
        case Overlap::Enclosing:
            return;
        case Overlap::Inside:
            run.table.iCDEL[aaa] = 1;
            return;
        case Overlap::Crossing:
            cutCrossedArc(run, aaa, f0);
            return;
    }
}

void traceEnd(Run& run, int n, int f0) {
    const ArcTable& t = run.table;
    run.sinks.fpw.print(
        "# === roop end ===== aaa(%d) ===CX0[%d](%.2f) SK0[%d](%.2f) === iCA(%d) "
        "===f0(%d)============\n",
        n, n, t.CX0[n], n, t.SK0[n], n, f0);
    run.sinks.fpw.print(
        "# === end ===== aaa(%d) ===CX0[%d](%.2f) SK0[%d](%.2f) === iCA(%d) ==================\n",
        n, n, t.CX0[n], n, t.SK0[n], n);
    run.sinks.out.print(
        "# === roop end ===== aaa(%d) ===CX0[%d](%.2f) SK0[%d](%.2f) === iCA(%d) ===f0(%d)==\n", n,
        n, t.CX0[n], n, t.SK0[n], n, f0);
}

}  // namespace

int VORNAX(Run& run, int jw_line_cnt, int en) {
    const int isTest = run.settings.isTest;
    ArcTable& t = run.table;
    const CurrentCircle& c = run.circle;
    if (isTest == 2) {
        run.sinks.out.print("\n# VORNAX --- jw_line_cnt<%d>--iCi_cnt(%d)--- \n", jw_line_cnt,
                            t.iCi_cnt);
        run.sinks.out.print("# CX(%.1f) CY(%.1f) CR(%.1f) SK(%.1f) EK(%.1f) HP(%.1f) JK(%.1f)\n",
                            c.CX, c.CY, c.CR, c.SK, c.EK, c.HP, c.JK);
        run.sinks.out.print("#  en(%d)\n", en);
    }
    if (t.iCA == 0) return storeFirstCircle(run);
    if (isTest > 0) {
        run.sinks.fpw.print("# ########################iCA(%d)##############CR(%.1f)##########\n",
                            t.iCA, c.CR);
    }

    const int n = t.iCA;
    if (n >= iCAMAX) {
        run.sinks.fpw.print(kLimitMessage, n);
        return 1;
    }
    if (t.iCi_cnt > iCi_cnt_MAX) {
        run.sinks.fpw.print(kLimitMessage, t.iCi_cnt);
        return 1;
    }

    int f0 = 0;
    storeCurrentCircle(t, c, n);
    for (int aaa = 0; aaa < n; ++aaa) compare(run, aaa, n, f0);
    if (isTest > 0) traceEnd(run, n, f0);
    t.iCA = n + f0 + 1;
    return 0;
}

}  // namespace discveil

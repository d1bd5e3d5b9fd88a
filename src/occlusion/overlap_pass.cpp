#include "occlusion/overlap_pass.h"

#include <algorithm>
#include <cmath>

#include "occlusion/cross_search.h"
#include "occlusion/cut_check.h"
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

// Cut selection on the search's candidates and, where it makes no cut, the
// retry: the outcome the pass plans for a crossed stored arc. Its trace
// lines go into `sinks`.
CutOutcome planCut(Run& run, int aaa, const CrossCandidates* candidates, int& f0, Sinks& sinks) {
    if (candidates) {
        CutContext context{run.table, aaa, run.circle.JK, run.settings.isTest, sinks};
        if (selectCut(*candidates, context, f0) == CutOutcome::Cut) return CutOutcome::Cut;
    }
    if (!run.retryMissedCrossings) return CutOutcome::NoCut;
    return retryMissedCrossing(run, aaa, f0, sinks);
}

// The fields of one arc entry, to undo a planned outcome.
struct SavedEntry {
    double CX0, CY0, CR0, SK0, EK0, HP0, JK0;
    int iCDEL;
};

SavedEntry saveEntry(const ArcTable& t, int i) {
    return {t.CX0[i], t.CY0[i], t.CR0[i], t.SK0[i], t.EK0[i], t.HP0[i], t.JK0[i], t.iCDEL[i]};
}

void restoreEntry(ArcTable& t, int i, const SavedEntry& e) {
    t.CX0[i] = e.CX0;
    t.CY0[i] = e.CY0;
    t.CR0[i] = e.CR0;
    t.SK0[i] = e.SK0;
    t.EK0[i] = e.EK0;
    t.HP0[i] = e.HP0;
    t.JK0[i] = e.JK0;
    t.iCDEL[i] = e.iCDEL;
}

// What stored arc aaa draws after its planned outcome: nothing when hidden
// or removed, else its arc and the piece the outcome appended.
DrawnSet drawnAfterPlan(const ArcTable& t, int aaa, int f0Before, int f0After) {
    if (t.iCDEL[aaa] == 1 || t.CR0[aaa] == 0) return DrawnSet::nothing();
    DrawnSet drawn = drawnByEntry(t, aaa);
    if (f0After > f0Before) {
        const int piece = t.iCA + f0After;
        drawn.add(t.SK0[piece], t.EK0[piece]);
    }
    return drawn;
}

// Search, cut selection and clipping of a crossed stored arc; f0 follows.
// The planned outcome is carried out tentatively, its trace lines held
// back, and judged against the exact geometry of the pair: an outcome that
// is right within the search's precision stands as it is; a plainly wrong
// one is undone and replaced by the cut at the exact crossings.
void cutCrossedArc(Run& run, int aaa, int& f0) {
    const CurrentCircle& c = run.circle;
    const StoredCopy& s = run.stored;
    ArcTable& t = run.table;
    const Outline current{c.CX, c.CY, c.CR, c.HP, c.JK};
    const Outline stored{s.Dxy0[0], s.Dxy0[1], s.Dr0, s.Dhen0, t.JK0[aaa]};
    CrossCandidates candidates;
    const bool found = CrossSearch(current, stored, run.settings.isTest, run.sinks, candidates);
    const CrossCandidates* searched = found ? &candidates : nullptr;

    const DrawnSet before = drawnByEntry(t, aaa);
    if (!run.checkCuts || !cutCheckApplies(current, stored, before, t.iCDEL[aaa] == 1)) {
        planCut(run, aaa, searched, f0, run.sinks);
        return;
    }
    // The plan writes at most entry aaa and the next piece's entry (clipping
    // refuses a piece beyond the table).
    const int pieceSlot = std::min(t.iCA + f0 + 1, kArcCapacity - 1);
    const SavedEntry savedArc = saveEntry(t, aaa);
    const SavedEntry savedPiece = saveEntry(t, pieceSlot);
    StringSink heldWork;
    StringSink heldOut;
    Sinks held{heldWork, heldOut};
    int planned = f0;
    const CutOutcome outcome = planCut(run, aaa, searched, planned, held);
    const DrawnSet after = drawnAfterPlan(t, aaa, f0, planned);
    if (!plannedOutcomeIsPlainlyWrong(current, stored, before, after, outcome)) {
        f0 = planned;
        run.sinks.fpw.put(heldWork.text);
        run.sinks.out.put(heldOut.text);
        return;
    }
    restoreEntry(t, aaa, savedArc);
    restoreEntry(t, pieceSlot, savedPiece);
    f0 = cutAtExactCrossings(t, aaa, f0, current, stored, run.settings.isTest, run.sinks);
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

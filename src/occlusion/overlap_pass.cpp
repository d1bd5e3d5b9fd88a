#include "occlusion/overlap_pass.h"

#include <algorithm>
#include <cmath>

#include "occlusion/cut_check.h"
#include "occlusion/cut_selection.h"
#include "occlusion/retry.h"

namespace discveil {
namespace {

// "h# " and the 15 characters of "circle occlusion limit exceeded" in
// Shift_JIS, then the count.
constexpr const char* kLimitMessage =
    "h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0\x93\x78\x82\xF0"
    "\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(%d)\n";

// The margin of the overlap tests.
constexpr double kOverlapMargin = 0.00001;

void storeClosed(ArcTable& table, int n, const Curve& curve) {
    Curve& entry = table.entry[n];
    entry = curve;
    entry.start = kClosedStart;
    entry.end = kClosedEnd;
}

enum class Overlap { Apart, Enclosing, Inside, Crossing };

// How the stored curve lies against the current one, by centres and
// semi-axes alone: the radius is the larger semi-axis (for flatness up to 1)
// and flatness * radius the smaller. Each test holds on equality and needs
// a clearance of the margin.
Overlap classify(const Curve& current, const Curve& stored, double centreDistance) {
    const double d = centreDistance + kOverlapMargin;
    if (d >= current.radius + stored.radius) return Overlap::Apart;
    if (stored.flatness * stored.radius - current.radius >= d) return Overlap::Enclosing;
    if (current.flatness * current.radius - stored.radius >= d) return Overlap::Inside;
    return Overlap::Crossing;
}

void traceLayEntry(Trace& trace, const Curve& c, const CircleRecord& record) {
    trace.print(TraceLine::LayEntry,
                "\n# VORNAX --- jw_line_cnt<%d>--iCi_cnt(%d)--- \n"
                "# CX(%.1f) CY(%.1f) CR(%.1f) SK(%.1f) EK(%.1f) HP(%.1f) JK(%.1f)\n"
                "#  en(%d)\n",
                record.lineIndex, record.circleRecordsRead, c.x, c.y, c.radius, c.start, c.end,
                c.flatness, c.tilt, record.flatnessReplaced ? 1 : 0);
}

void traceComparison(Trace& trace, const ArcTable& table, const Curve& stored, int storedIndex,
                     double centreDistance) {
    const int n = table.count;
    const Curve& current = table.entry[n];
    trace.print(TraceLine::ComparisonWorkFile,
                "# ---CR(%.0f) x(%.1f)--Dr0[aaa](%.0f) x(%.1f)--aaa(%d)--iCA(%d)--CX0[iCA](%.2f) "
                "SK0[iCA](%.2f) clen(%.1f)---\n",
                current.radius, current.x, stored.radius, stored.x, storedIndex, n, current.x,
                current.start, centreDistance);
    trace.print(
        TraceLine::ComparisonConsole,
        "# ---CR(%.0f) x(%.1f)---Dr0[aaa](%.0f) x(%.1f)---aaa(%d)---iCA(%d)---CX0[iCA](%.2f) "
        "SK0[iCA](%.2f) ---\n"
        "# clen(%.2f)  r01+r02(%.2f)\n",
        current.radius, current.x, stored.radius, stored.x, storedIndex, n, current.x,
        current.start, centreDistance, current.radius + stored.radius);
}

void traceLoopEnd(Trace& trace, const ArcTable& table, int appended) {
    const int n = table.count;
    const Curve& current = table.entry[n];
    trace.print(TraceLine::LoopEndWorkFile,
                "# === roop end ===== aaa(%d) ===CX0[%d](%.2f) SK0[%d](%.2f) === iCA(%d) "
                "===f0(%d)============\n"
                "# === end ===== aaa(%d) ===CX0[%d](%.2f) SK0[%d](%.2f) === iCA(%d) "
                "==================\n",
                n, n, current.x, n, current.start, n, appended, n, n, current.x, n, current.start,
                n);
    trace.print(TraceLine::LoopEndConsole,
                "# === roop end ===== aaa(%d) ===CX0[%d](%.2f) SK0[%d](%.2f) === iCA(%d) "
                "===f0(%d)==\n",
                n, n, current.x, n, current.start, n, appended);
}

// Cut selection on the search's crossings and, where it makes no cut, the
// retry: the outcome the pass plans for a crossed stored arc.
RetryResult planCut(ArcTable& table, int storedIndex, const Curve& current, const Curve& stored,
                    const Crossings* searched, int appended, const EngineChoices& choices,
                    Trace& trace) {
    if (searched) {
        const CutResult cut = selectCut(*searched, table, storedIndex, appended, trace);
        if (cut.cut) return {CutOutcome::Cut, cut.appended};
    }
    if (!choices.retryMissedCrossings) return {CutOutcome::NoCut, appended};
    return retryMissedCrossing(table, storedIndex, current, stored, appended, choices.search,
                               trace);
}

// What stored entry i draws after its planned outcome: nothing when hidden
// or removed, else its arc and the piece the outcome appended.
DrawnSet drawnAfterPlan(const ArcTable& table, int i, int appendedBefore, int appendedAfter) {
    if (table.hidden[i] || table.isRemoved(i)) return DrawnSet::nothing();
    DrawnSet drawn = drawnByEntry(table, i);
    if (appendedAfter > appendedBefore) {
        const Curve& piece = table.entry[table.count + appendedAfter];
        drawn.add(piece.start, piece.end);
    }
    return drawn;
}

// The entries a planned outcome may write, to undo it: the stored entry
// and the next piece's (clipping refuses a piece beyond the table).
class Undo {
  public:
    Undo(const ArcTable& table, int storedIndex, int appended)
        : storedIndex_(storedIndex),
          pieceIndex_(std::min(table.count + appended + 1, table.capacity() - 1)),
          stored_(table.entry[storedIndex]),
          storedHidden_(table.hidden[storedIndex]),
          piece_(table.entry[pieceIndex_]),
          pieceHidden_(table.hidden[pieceIndex_]) {}

    void restore(ArcTable& table) const {
        table.entry[storedIndex_] = stored_;
        table.hidden[storedIndex_] = storedHidden_;
        table.entry[pieceIndex_] = piece_;
        table.hidden[pieceIndex_] = pieceHidden_;
    }

  private:
    int storedIndex_;
    int pieceIndex_;
    Curve stored_;
    bool storedHidden_;
    Curve piece_;
    bool pieceHidden_;
};

// Search, cut selection and clipping of a crossed stored arc. The planned
// outcome is carried out tentatively, its trace lines held back, and judged
// against the exact geometry of the pair: an outcome that is right within
// the search's precision stands as it is; a plainly wrong one is undone and
// replaced by the cut at the exact crossings. Returns the pieces appended
// in this pass so far.
int cutCrossedArc(ArcTable& table, int storedIndex, const Curve& current, const Curve& stored,
                  int appended, const EngineChoices& choices, Trace& trace) {
    Crossings crossings;
    const bool found = findCrossings(current, stored, choices.search, trace, crossings);
    const Crossings* searched = found ? &crossings : nullptr;

    const DrawnSet before = drawnByEntry(table, storedIndex);
    if (!choices.checkCuts ||
        !cutCheckApplies(current, stored, before, table.hidden[storedIndex])) {
        return planCut(table, storedIndex, current, stored, searched, appended, choices, trace)
            .appended;
    }
    const Undo undo(table, storedIndex, appended);
    HeldTrace held(trace);
    const RetryResult planned =
        planCut(table, storedIndex, current, stored, searched, appended, choices, held.trace());
    const DrawnSet after = drawnAfterPlan(table, storedIndex, appended, planned.appended);
    if (!plannedOutcomeIsPlainlyWrong(current, stored, before, after, planned.outcome)) {
        held.releaseInto(trace);
        return planned.appended;
    }
    undo.restore(table);
    return cutAtExactCrossings(table, storedIndex, appended, current, stored, trace);
}

// Compares the current curve (entry table.count) with stored entry i.
int compare(ArcTable& table, int i, int appended, const EngineChoices& choices, Trace& trace) {
    const Curve stored = table.entry[i];
    const Curve current = table.entry[table.count];
    const double dx = stored.x - current.x;
    const double dy = stored.y - current.y;
    const double centreDistance = std::sqrt(dx * dx + dy * dy);
    traceComparison(trace, table, stored, i, centreDistance);

    switch (classify(current, stored, centreDistance)) {
        case Overlap::Apart:
        case Overlap::Enclosing:
            return appended;
        case Overlap::Inside:
            table.hidden[i] = true;
            return appended;
        case Overlap::Crossing:
            return cutCrossedArc(table, i, current, stored, appended, choices, trace);
    }
    return appended;
}

}  // namespace

bool OverlapPass::refusedAtALimit(const CircleRecord& record) {
    if (intake_ == Intake::WholeDrawing) return false;
    const int n = table_.count;
    if (n >= kTableLimit) {
        result_.print(kLimitMessage, n);
        return true;
    }
    if (record.circleRecordsRead > kCircleRecordLimit) {
        result_.print(kLimitMessage, record.circleRecordsRead);
        return true;
    }
    return false;
}

int OverlapPass::compareWithStored(int n) {
    int appended = 0;
    if (intake_ == Intake::Limited) {
        for (int i = 0; i < n; ++i) appended = compare(table_, i, appended, choices_, trace_);
        return appended;
    }
    index_.reachable(table_.entry[n], reached_);
    // Each stored arc compared may append two pieces (an ellipse's arc with
    // two hidden parts taken out): room for them all, made before any entry
    // is written, so nothing moves during the pass.
    table_.reserve(n + 1 + 2 * static_cast<int>(reached_.size()));
    for (const int i : reached_) appended = compare(table_, i, appended, choices_, trace_);
    return appended;
}

bool OverlapPass::lay(const Curve& closedCurve, const CircleRecord& record) {
    traceLayEntry(trace_, closedCurve, record);
    if (table_.count == 0) {
        trace_.print(TraceLine::FirstCircle, "# ########################(1)##############\n");
        storeClosed(table_, 0, closedCurve);
        table_.count = 1;
        for (int i = 0; i < kTableLimit; ++i) table_.hidden[i] = false;
        if (intake_ == Intake::WholeDrawing) index_.add(0, table_.entry[0]);
        return true;
    }
    trace_.print(TraceLine::PassHeader,
                 "# ########################iCA(%d)##############CR(%.1f)##########\n",
                 table_.count, closedCurve.radius);
    if (refusedAtALimit(record)) return false;

    // The current curve is entry n for the whole pass; the pieces clipping
    // appends follow it. Entries from n on are not compared in this pass.
    const int n = table_.count;
    table_.reserve(n + 1);
    storeClosed(table_, n, closedCurve);
    const int appended = compareWithStored(n);
    traceLoopEnd(trace_, table_, appended);
    table_.count = n + appended + 1;
    if (intake_ == Intake::Limited) {
        validateArcTable(table_);
        return true;
    }
    // A whole drawing's table is checked where this pass wrote it.
    for (const int i : reached_) validateArcEntry(table_, i);
    for (int i = n; i < table_.count; ++i) {
        validateArcEntry(table_, i);
        index_.add(i, table_.entry[i]);
    }
    return true;
}

}  // namespace discveil

/*
 * Lays closed curves one by one into the arc table and settles what each new curve covers of the
 * earlier entries. The new curve is stored whole after the last entry, then compared with earlier
 * ones, which are hidden, cut or left alone by their overlap class. Limited intake compares with
 * every earlier entry and checks the whole table; otherwise the index picks the entries in reach,
 * and the pass checks just those and the new ones. New entries join the index at the end of a
 * pass, which is how later curves find them.
 */
#include "occlusion/overlap_pass.h"

#include <cmath>

#include "occlusion/curve_pass.h"
#include "occlusion/overlap_class.h"

namespace discveil {
namespace {

// "h# " and the 15 characters of "circle occlusion limit exceeded" in
// Shift_JIS, then the count.
constexpr const char* kLimitMessage =
    "h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0\x93\x78\x82\xF0"
    "\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(%d)\n";

// Entry n becomes the closed curve: curve `id` of a shared store, or
// (kNewCurve) the curve added to the table's own.
constexpr CurveStore::Id kNewCurve = -1;
// Leaves table.count alone, so the caller has to see that the count comes to cover entry n. When
// no room can be made, nothing is written.
void storeClosed(ArcTable& table, int n, const Curve& curve, CurveStore::Id id) {
    if (!table.makeRoomFor(n)) return;
    // Its hidden mark stays: a fresh entry's, or one an undo put back.
    table.putClosed(n, id == kNewCurve ? table.addCurve(curve) : id);
}

void traceLayEntry(Trace& trace, const Curve& c, const CircleRecord& record) {
    trace.print(TraceLine::LayEntry,
                "\n# VORNAX --- jw_line_cnt<%d>--iCi_cnt(%d)--- \n"
                "# CX(%.1f) CY(%.1f) CR(%.1f) SK(%.1f) EK(%.1f) HP(%.1f) JK(%.1f)\n"
                "#  en(%d)\n",
                record.lineIndex, record.circleRecordsRead, c.x, c.y, c.radius, c.start, c.end,
                c.flatness, c.tilt, record.flatnessReplaced ? 1 : 0);
}

void traceComparison(CurvePass& pass, const Curve& stored, int storedIndex, double centreDistance) {
    Trace& trace = pass.trace();
    if (trace.silent()) return;
    const int n = pass.currentIndex();
    const Curve& current = pass.current();
    trace.print(TraceLine::ComparisonWorkFile,
                "# ---CR(%.0f) x(%.1f)--Dr0[aaa](%.0f) x(%.1f)--aaa(%d)--iCA(%d)--CX0[iCA](%.2f) "
                "SK0[iCA](%.2f) clen(%.1f)---\n",
                current.radius, current.x, stored.radius, stored.x, storedIndex, n, current.x,
                current.start, centreDistance);
    // The printed r01+r02 adds plain radii, while the classification adds larger semi-axes: radius
    // 10 with flatness 2 counts as 10 here and as 20 there.
    trace.print(
        TraceLine::ComparisonConsole,
        "# ---CR(%.0f) x(%.1f)---Dr0[aaa](%.0f) x(%.1f)---aaa(%d)---iCA(%d)---CX0[iCA](%.2f) "
        "SK0[iCA](%.2f) ---\n"
        "# clen(%.2f)  r01+r02(%.2f)\n",
        current.radius, current.x, stored.radius, stored.x, storedIndex, n, current.x,
        current.start, centreDistance, current.radius + stored.radius);
}

void traceLoopEnd(CurvePass& pass) {
    Trace& trace = pass.trace();
    if (trace.silent()) return;
    const int n = pass.currentIndex();
    const int appended = pass.appended();
    const Curve& current = pass.current();
    // The aaa field gets n, the value a loop over all earlier entries ends on, even when only the
    // reached ones were compared.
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

// Compares the pass's current curve with stored entry i.
void compare(CurvePass& pass, int i, const EngineChoices& choices) {
    // Taken as a copy, so the shape handed to the cut stays as it was before the pass rewrites
    // entry i.
    const Curve stored = pass.table().entry(i);
    const Curve& current = pass.current();
    const double dx = stored.x - current.x;
    const double dy = stored.y - current.y;
    const double centreDistance = std::sqrt(dx * dx + dy * dy);
    traceComparison(pass, stored, i, centreDistance);

    switch (classifyOverlap(current, stored, centreDistance)) {
        // An enclosing stored curve runs wholly outside the current one, so its outline is not
        // covered and stays as drawn.
        case Overlap::Apart:
        case Overlap::Enclosing:
            return;
        case Overlap::Inside:
            // Only the mark changes; the entry keeps its place and its angles, so the indices of
            // other entries stay valid.
            pass.table().hidden[i] = true;
            return;
        case Overlap::Crossing:
            cutCrossedArc(pass, i, stored, choices);
            return;
    }
}

}  // namespace

// Prints the limit message with the count that ran over. layCurve asks only once the table holds
// an entry, so a first curve is not tested.
bool OverlapPass::refusedAtALimit(const CircleRecord& record) {
    if (intake_ == Intake::WholeDrawing) return false;
    const int n = table_.count;
    if (n >= kTableLimit) {
        result_.print(kLimitMessage, n);
        return true;
    }
    // A record count equal to the limit still passes, whereas a table count equal to its limit is
    // refused above, because the new entry would take that index.
    if (record.circleRecordsRead > kCircleRecordLimit) {
        result_.print(kLimitMessage, record.circleRecordsRead);
        return true;
    }
    return false;
}

// The bound n is fixed before the loop, so the current curve at n and the pieces appended behind
// it are not compared in their own pass.
void OverlapPass::compareWithStored(CurvePass& pass) {
    const int n = pass.currentIndex();
    if (intake_ == Intake::Limited) {
        for (int i = 0; i < n; ++i) compare(pass, i, choices_);
        return;
    }
    // The list is kept in a member because endPass checks the same entries again after the cuts.
    index_.reachable(pass.current(), reached_);
    // Each stored arc compared may append two pieces (an ellipse's arc with
    // two hidden parts taken out): room for them all before any is written,
    // so that a tentative cut's undo finds every piece's entry in place.
    table_.reserve(n + 1 + 2 * static_cast<int>(reached_.size()));
    for (const int i : reached_) compare(pass, i, choices_);
}

// Reads table_.count as the end of the new entries, so the count must already include them when
// this is called. The range from firstNew holds the laid curve and the pieces cut off in its pass.
void OverlapPass::endPass(int firstNew) {
    if (intake_ == Intake::Limited) {
        validateArcTable(table_);
        return;
    }
    // A whole drawing's table is checked where this pass wrote it.
    for (const int i : reached_) validateArcEntry(table_, i);
    for (int i = firstNew; i < table_.count; ++i) {
        validateArcEntry(table_, i);
        index_.add(i);
    }
}

bool OverlapPass::lay(const Curve& closedCurve, const CircleRecord& record) {
    return layCurve(closedCurve, record, kNewCurve);
}

// Passing the id on lets the entry refer to the curve already in the store instead of adding it to
// the table's own.
bool OverlapPass::layStored(CurveStore::Id id, const CircleRecord& record) {
    return layCurve(table_.store().shape(id), record, id);
}

// Returns false only when a limit refuses the curve; the table is then unchanged, though the entry
// and header trace lines are already out.
bool OverlapPass::layCurve(const Curve& closedCurve, const CircleRecord& record,
                           CurveStore::Id id) {
    traceLayEntry(trace_, closedCurve, record);
    if (table_.count == 0) {
        trace_.print(TraceLine::FirstCircle, "# ########################(1)##############\n");
        storeClosed(table_, 0, closedCurve, id);
        // Cleared here because storeClosed leaves an existing hidden mark standing, and nothing
        // lies over a first curve.
        table_.hidden[0] = false;
        table_.count = 1;
        // Indices left from an earlier pass would otherwise be checked by endPass against a table
        // that now holds one entry.
        reached_.clear();
        endPass(0);
        return true;
    }
    trace_.print(TraceLine::PassHeader,
                 "# ########################iCA(%d)##############CR(%.1f)##########\n",
                 table_.count, closedCurve.radius);
    if (refusedAtALimit(record)) return false;

    const int n = table_.count;
    storeClosed(table_, n, closedCurve, id);
    // Built after the closed curve is in entry n, since the comparisons read the current curve
    // through the pass.
    CurvePass pass(table_, trace_);
    compareWithStored(pass);
    traceLoopEnd(pass);
    pass.finish();
    endPass(n);
    return true;
}

}  // namespace discveil

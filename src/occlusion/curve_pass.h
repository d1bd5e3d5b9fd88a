// One curve's pass over the arc table.
//
// The current curve is stored whole at the end of the table, at the entry
// the table's count named when the pass began; the pieces clipping splits
// off stored entries are appended after it, in order. Only the entries
// before the current one are compared with it, and the current curve is
// never cut in its own pass. When the pass ends the table takes in the
// current curve and its pieces.
#pragma once

#include "occlusion/arc_table.h"
#include "occlusion/crossings_memo.h"
#include "occlusion/search/crossings.h"
#include "text/trace.h"

namespace discveil {

class CurvePass {
  public:
    // Begins the pass of the curve at entry table.count, which the caller
    // has stored there.
    CurvePass(ArcTable& table, Trace& trace)
        : table_(table),
          currentIndex_(table.count),
          current_(table.count < table.capacity() ? table.entry(table.count) : Curve{}),
          trace_(&trace) {}
    CurvePass(const CurvePass&) = delete;
    CurvePass& operator=(const CurvePass&) = delete;

    ArcTable& table() { return table_; }
    const ArcTable& table() const { return table_; }
    int currentIndex() const { return currentIndex_; }
    // The current curve as stored when the pass began (never cut in it).
    const Curve& current() const { return current_; }
    // Pieces appended in this pass so far.
    int appended() const { return appended_; }
    // The entry of the last piece appended; the current curve's before any.
    int lastPieceIndex() const { return currentIndex_ + appended_; }
    Trace& trace() { return *trace_; }

    // Appends a piece of stored entry `parent`, its curve from start to end;
    // false, with nothing written, when the table has no room for it.
    bool appendPiece(int parent, double start, double end, bool hidden);
    // Appends any curve as a piece (its shape added to the table's own
    // store where it is new): for tables laid by hand.
    bool appendPiece(const Curve& piece, bool hidden);

    // Where the current curve crosses `stored` (see findCrossings). A shape
    // already searched in this pass gets the outcome it got then; a search
    // whose trace lines are written is always run, so that each of its
    // lines is written where it falls.
    bool searchCrossings(const Curve& stored, SearchEvaluation evaluation, Crossings& result);

    // Where the pass's trace lines go until the next call; returns the
    // trace they went to before.
    Trace& traceInto(Trace& trace);

    // Takes back the pieces appended after the first `appended`.
    void dropPiecesAfter(int appended) { appended_ = appended; }

    // Ends the pass: the table's entries in use take in the current curve
    // and the pieces.
    void finish() { table_.count = lastPieceIndex() + 1; }

  private:
    ArcTable& table_;
    const int currentIndex_;
    const Curve current_;
    int appended_ = 0;
    Trace* trace_;
    CrossingsMemo searched_;
};

// Trace lines of a pass held back until it is known whether they stand.
class HeldPassTrace {
  public:
    explicit HeldPassTrace(CurvePass& pass)
        : pass_(pass), held_(pass.trace()), outer_(pass.traceInto(held_.trace())) {}
    ~HeldPassTrace() { pass_.traceInto(outer_); }
    HeldPassTrace(const HeldPassTrace&) = delete;
    HeldPassTrace& operator=(const HeldPassTrace&) = delete;

    // Appends what was held to the pass's own trace.
    void release() const { held_.releaseInto(outer_); }

  private:
    CurvePass& pass_;
    HeldTrace held_;
    Trace& outer_;
};

}  // namespace discveil

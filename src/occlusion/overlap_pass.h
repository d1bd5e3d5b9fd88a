// The overlap pass: lays one new closed curve over every stored arc.
//
// The curve is stored whole as a new closed entry; every entry that was in
// the table when the pass began is then compared with it. A stored curve
// that lies apart from the new one, or encloses it, stays; one inside it is
// hidden; one that crosses it is searched for its crossings and clipped to
// what stays visible, which may split it in two (or, for an ellipse, in
// three). The new curve itself is only ever cut by later ones.
#pragma once

#include <vector>

#include "occlusion/arc_table.h"
#include "occlusion/check/checked_cut.h"
#include "occlusion/reach_index.h"
#include "records/occluder.h"
#include "text/text_sink.h"
#include "text/trace.h"

namespace discveil {

// Which curves the pass takes: within the circle and table limits, or
// every one of a whole drawing.
enum class Intake {
    // The table's fixed room; every stored entry is compared with a new curve.
    Limited,
    // No limit: the table grows, and a new curve is compared only with the
    // entries the apart test may not put apart from it, found by an index
    // (at trace levels above 0 the comparison lines of the others are missing).
    WholeDrawing,
};

class OverlapPass : public Occluder {
  public:
    // Limit messages go into `result`, trace lines into `trace`. A whole
    // drawing's table is let grow.
    OverlapPass(ArcTable& table, const EngineChoices& choices, TextSink& result, Trace& trace,
                Intake intake = Intake::Limited)
        : table_(table),
          choices_(choices),
          result_(result),
          trace_(trace),
          intake_(intake),
          index_(table) {
        if (intake == Intake::WholeDrawing) table_.allowGrowth();
    }

    bool lay(const Curve& closedCurve, const CircleRecord& record) override;
    // Lays curve `id` of the shared store the table was made with (a whole
    // drawing read first, its groups laid into tables of their own).
    bool layStored(CurveStore::Id id, const CircleRecord& record);

  private:
    // Lays the curve as entry `id` of the store, or added to the table's own
    // store for kNewCurve (-1).
    bool layCurve(const Curve& closedCurve, const CircleRecord& record, CurveStore::Id id);
    bool refusedAtALimit(const CircleRecord& record);
    // Compares the current curve with the stored entries it may reach.
    void compareWithStored(CurvePass& pass);
    // Checks what the pass wrote and, for a whole drawing, indexes the new
    // entries.
    void endPass(int firstNew);

    ArcTable& table_;
    const EngineChoices& choices_;
    TextSink& result_;
    Trace& trace_;
    Intake intake_;
    ReachIndex index_;          // whole drawing: every entry of the table
    std::vector<int> reached_;  // whole drawing: the stored entries a query found
};

}  // namespace discveil

// The overlap pass: lays one new closed curve over every stored arc.
//
// The curve is stored whole as a new closed entry; every entry that was in
// the table when the pass began is then compared with it. A stored curve
// that lies apart from the new one, or encloses it, stays; one inside it is
// hidden; one that crosses it is searched for its crossings and clipped to
// what stays visible, which may split it in two (or, for an ellipse, in
// three). The new curve itself is only ever cut by later ones.
#pragma once

#include "occlusion/arc_table.h"
#include "occlusion/check/checked_cut.h"
#include "records/occluder.h"
#include "text/text_sink.h"
#include "text/trace.h"

namespace discveil {

class OverlapPass : public Occluder {
  public:
    // Limit messages go into `result`, trace lines into `trace`.
    OverlapPass(ArcTable& table, const EngineChoices& choices, TextSink& result, Trace& trace)
        : table_(table), choices_(choices), result_(result), trace_(trace) {}

    bool lay(const Curve& closedCurve, const CircleRecord& record) override;

  private:
    ArcTable& table_;
    const EngineChoices& choices_;
    TextSink& result_;
    Trace& trace_;
};

}  // namespace discveil

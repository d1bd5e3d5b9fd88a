// The record filter and the writer without the occlusion engine: a pass in
// memory whose occluder fills the arc table by a rule of its own, with no
// geometry, so that one input costs what the filter and the writer cost.
//
// The occluder refuses a closed curve at the two limits exactly as the
// overlap pass does: the table limit first (30 entries or more at the start
// of a pass, the message carries the entry count), then the circle limit
// (more than 15 circle records read, the message carries that count); the
// first curve of a run is always taken. A taken curve becomes a closed entry
// at the end of the table, and each earlier entry is then left alone,
// hidden, narrowed to an arc, split in two or three (the pieces appended
// after the new entry, as clipping appends them), or removed (radius 0),
// as a hash of the new curve's values and the entry's index decides. Arcs
// take every form the table allows, ends that print equal included. So the
// table reaches every size up to its capacity and every entry form the
// writer must handle, and since the target knows the table, the circle
// records are checked byte for byte (pass_check.h).
#pragma once

#include <string>

#include "occlusion/arc_table.h"
#include "pass_check.h"
#include "records/occluder.h"
#include "records/settings.h"
#include "text/text_sink.h"

namespace discveil::fuzz {

class TableOnlyOccluder : public Occluder {
  public:
    // Limit messages go into `result`.
    TableOnlyOccluder(ArcTable& table, TextSink& result) : table_(table), result_(result) {}

    bool lay(const Curve& closedCurve, const CircleRecord& record) override;

  private:
    ArcTable& table_;
    TextSink& result_;
};

// One pass over the exchange file: the record filter with the table-only
// occluder, then the writer and the epilogue. The table is returned with
// the output.
TargetPass runTableOnlyPass(const std::string& exchange, const Settings& settings);

}  // namespace discveil::fuzz

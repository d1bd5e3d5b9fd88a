// The records of the visible arc entries, and the closing attribute records.
#pragma once

#include "occlusion/arc_table.h"
#include "pass/grouped_lay.h"
#include "records/attributes.h"
#include "records/settings.h"
#include "text/text_sink.h"
#include "text/trace.h"

namespace discveil {

// Writes the colour and line-type headers and one circle record for each
// visible entry of the arc table, in table order.
void writeVisibleArcs(const ArcTable& table, const Settings& settings, const Attributes& attributes,
                      TextSink& result, Trace& trace);
// The same for a whole drawing laid in groups, its entries in the one
// table's order.
void writeVisibleArcs(const GroupedLay& laid, const Settings& settings,
                      const Attributes& attributes, TextSink& result, Trace& trace);

// Writes the first-seen text style and attributes.
void writeAttributeEpilogue(const Attributes& attributes, TextSink& result);

}  // namespace discveil

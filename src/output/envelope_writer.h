// The records of the visible arc entries, and the closing attribute records.
#pragma once

#include "records/run_state.h"

namespace discveil {

void Lcout(TextSink& fpw, int colour);
void Ltout(TextSink& fpw, int lineType);

// Writes the colour and line-type headers and one circle record for each
// visible entry of the arc table.
void CIE_ENV_OUT(Run& run);

// Writes the first-seen text style and attributes.
void IniZokusei(Run& run);

}  // namespace discveil

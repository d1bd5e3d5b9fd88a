// What the record filter knows of the occlusion engine: something that
// takes closed curves, one on top of the other.
#pragma once

#include "records/curve.h"

namespace discveil {

// Where a closed curve came from; shown in trace lines only.
struct CircleRecord {
    int lineIndex;          // of its line, counted in 254-character pieces
    int circleRecordsRead;  // "ci" records read so far, arcs included, this one too
    bool flatnessReplaced;  // a 3-value record, or one with a negative flatness
};

class Occluder {
  public:
    virtual ~Occluder() = default;
    // Lays a closed curve over everything laid before. False when a limit
    // refused it (the limit message has then been written).
    virtual bool lay(const Curve& closedCurve, const CircleRecord& record) = 0;
};

}  // namespace discveil

#include "occlusion/curve_pass.h"

namespace discveil {

bool CurvePass::appendPiece(const Curve& piece, bool hidden) {
    const int j = lastPieceIndex() + 1;
    if (!table_.makeRoomFor(j)) return false;
    table_.entry[j] = piece;
    table_.hidden[j] = hidden;
    ++appended_;
    return true;
}

Trace& CurvePass::traceInto(Trace& trace) {
    Trace& before = *trace_;
    trace_ = &trace;
    return before;
}

}  // namespace discveil

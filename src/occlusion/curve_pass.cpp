#include "occlusion/curve_pass.h"

namespace discveil {

bool CurvePass::appendPiece(int parent, double start, double end, bool hidden) {
    const int j = lastPieceIndex() + 1;
    if (!table_.makeRoomFor(j)) return false;
    table_.putPiece(j, parent, start, end, hidden);
    ++appended_;
    return true;
}

bool CurvePass::appendPiece(const Curve& piece, bool hidden) {
    const int j = lastPieceIndex() + 1;
    if (!table_.makeRoomFor(j)) return false;
    table_.put(j, piece);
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

/*
 * Appends pieces behind the current curve and answers repeated crossing searches from the pass's
 * memo. The count of appended pieces fixes the next free entry and advances only once a piece is
 * stored.
 */
#include "occlusion/curve_pass.h"

namespace discveil {

bool CurvePass::appendPiece(int parent, double start, double end, bool hidden) {
    // With the current curve at entry 10 and two pieces appended, the next goes to entry 13.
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

namespace {

bool searchIsTraced(const Trace& trace) {
    return trace.writes(TraceLine::CoarseScanEnd) || trace.writes(TraceLine::RefinementStage) ||
           trace.writes(TraceLine::SearchCandidates);
}

}  // namespace

bool CurvePass::searchCrossings(const Curve& stored, SearchEvaluation evaluation,
                                Crossings& result) {
    if (searchIsTraced(*trace_))
        return findCrossings(current_, stored, evaluation, *trace_, result);
    CrossingsMemo::Outcome outcome;
    if (!searched_.find(stored, outcome)) {
        outcome.found = findCrossings(current_, stored, evaluation, *trace_, outcome.crossings);
        // A search that found nothing is kept too, so it is not repeated either.
        searched_.keep(stored, outcome);
    }
    // After a failed memo search, the caller's result stays untouched.
    if (outcome.found) result = outcome.crossings;
    return outcome.found;
}

// HeldPassTrace passes the returned trace back here when destroyed.
Trace& CurvePass::traceInto(Trace& trace) {
    Trace& before = *trace_;
    trace_ = &trace;
    return before;
}

}  // namespace discveil

#include "occlusion/check/checked_cut.h"

#include <cmath>
#include <cstdio>

#include "occlusion/angles.h"
#include "occlusion/check/judgement.h"
#include "occlusion/check/pair_geometry.h"
#include "occlusion/clipping.h"
#include "occlusion/cut_selection.h"
#include "occlusion/retry.h"

namespace discveil {
namespace {

// ---------------------------------------------------------------- plan

// Cut selection on the search's crossings and, where it makes no cut, the
// retry: the outcome the pass plans for a crossed stored arc. `exact` is the
// pair's exact visibility where the check found it, else null.
CutOutcome planCut(CurvePass& pass, int storedIndex, const Curve& storedCurve,
                   const Crossings* searched, const ExactVisibility* exact,
                   const EngineChoices& choices) {
    if (searched && selectCut(pass, *searched, storedIndex)) return CutOutcome::Cut;
    if (!choices.retryMissedCrossings) return CutOutcome::NoCut;
    return retryMissedCrossing(pass, storedIndex, storedCurve, exact);
}

// What stored entry i draws after its planned outcome: nothing when hidden
// or removed, else its arc and the piece the outcome appended.
DrawnSet drawnAfterPlan(const CurvePass& pass, int i, int appendedBefore) {
    const ArcTable& table = pass.table();
    if (table.hidden[i] || table.isRemoved(i)) return DrawnSet::nothing();
    DrawnSet drawn = drawnByEntry(table, i);
    if (pass.appended() > appendedBefore) {
        const int piece = pass.lastPieceIndex();
        drawn.add(table.start(piece), table.end(piece));
    }
    return drawn;
}

// ---------------------------------------------------------------- hold and judge

// Plans the outcome with its trace lines held back and judges it. Where it
// stands, its lines are released and the result is true; a plainly wrong
// one is left for the caller to undo, its lines dropped.
bool plannedOutcomeStands(CurvePass& pass, int storedIndex, const Curve& storedCurve,
                          const Crossings* searched, const ExactVisibility& exact,
                          const EngineChoices& choices, const DrawnSet& before) {
    const int appendedBefore = pass.appended();
    HeldPassTrace held(pass);
    const CutOutcome planned = planCut(pass, storedIndex, storedCurve, searched, &exact, choices);
    const DrawnSet after = drawnAfterPlan(pass, storedIndex, appendedBefore);
    if (plannedOutcomeIsPlainlyWrong(pass.current(), storedCurve, exact, before, after, planned)) {
        return false;
    }
    held.release();
    return true;
}

// ---------------------------------------------------------------- undo

// The entries a planned outcome may write, to undo it: the stored entry
// and the next piece's, and the count of pieces.
class Undo {
  public:
    Undo(const CurvePass& pass, int storedIndex)
        : storedIndex_(storedIndex),
          appended_(pass.appended()),
          pieceIndex_(pass.lastPieceIndex() + 1),
          stored_(pass.table().saved(storedIndex)) {
        const ArcTable& table = pass.table();
        hasPiece_ = pieceIndex_ < table.capacity();
        if (hasPiece_) piece_ = table.saved(pieceIndex_);
    }

    void restore(CurvePass& pass) const {
        ArcTable& table = pass.table();
        table.restore(storedIndex_, stored_);
        if (hasPiece_) table.restore(pieceIndex_, piece_);
        pass.dropPiecesAfter(appended_);
    }

  private:
    int storedIndex_;
    int appended_;
    int pieceIndex_;
    ArcTable::Saved stored_;
    bool hasPiece_ = false;
    ArcTable::Saved piece_{};
};

// ---------------------------------------------------------------- replace

// Who cuts at the exact crossings: the check, replacing a plainly wrong
// outcome, or the retry, where the search made no cut.
enum class ExactCutBy { Check, Retry };

// The marker line of an outcome at the exact crossings.
void traceMarker(Trace& trace, int storedIndex, ExactCutBy by, const char* kind) {
    trace.print(TraceLine::RetryMarker, "# retry aaa(%d) %s%s\n", storedIndex,
                by == ExactCutBy::Check ? "check " : "", kind);
}

// The pieces of one stored arc the replacement works on: the entry itself
// and the pieces its clipping appends, in order. One hidden arc splits at
// most one piece in two.
constexpr int kMaxTargets = kMaxRoots + 1;
struct Targets {
    int count = 0;
    int entry[kMaxTargets];
};

// Clips every target that is not removed to the outside of one hidden arc;
// the pieces this appends join the targets.
void clipOutside(CurvePass& pass, Targets& targets, const HiddenArc& arc) {
    double start = withinOneTurn(radiansToDegrees(std::fmod(arc.start + arc.length, kTwoPi)));
    const double end = withinOneTurn(radiansToDegrees(std::fmod(arc.start, kTwoPi)));
    if (start > end) start = start - 360;
    for (int k = 0; k < targets.count; ++k) {
        const int j = targets.entry[k];
        if (pass.table().isRemoved(j)) continue;
        if (clipToVisible(pass, j, start, end)) {
            DISCVEIL_INVARIANT(targets.count < kMaxTargets);
            if (targets.count < kMaxTargets) targets.entry[targets.count++] = pass.lastPieceIndex();
        }
    }
}

void cutCirclesExactly(CurvePass& pass, int storedIndex, const CirclePair& p) {
    Trace& trace = pass.trace();
    const double phi = p.circles.phi;
    if (p.crosses) {
        traceMarker(trace, storedIndex, ExactCutBy::Check, "circles");
        // The visible arc runs round the side facing away from the current
        // centre: from one crossing, phi - beta, up through phi to the other.
        double start = withinOneTurn(((phi - p.beta - p.storedTilt) * 180) / kPi);
        const double end = withinOneTurn(((phi + p.beta - p.storedTilt) * 180) / kPi);
        if (start > end) start = start - 360;
        clipToVisible(pass, storedIndex, start, end);
        return;
    }
    // No crossing: the stored circle lies inside the current one (the chord
    // would lie beyond the current centre's side) or around it.
    if (p.circles.a > 0 || (p.circles.d == 0 && p.storedRadius < p.currentRadius)) {
        pass.table().hidden[storedIndex] = true;
        traceMarker(trace, storedIndex, ExactCutBy::Check, "inside");
    } else {
        traceMarker(trace, storedIndex, ExactCutBy::Check, "whole");
    }
}

// Clips the stored arc to the outside of the current curve at the conic's
// roots, or hides it. The check marks a curve it leaves whole; the retry
// leaves it without a line, as no outcome.
CutOutcome cutConicExactly(CurvePass& pass, int storedIndex, const ExactVisibility& x,
                           ExactCutBy by) {
    Trace& trace = pass.trace();
    HiddenArcs hidden;
    findHiddenArcs(x.conic, x.breaks, hidden);
    if (hidden.all) {
        pass.table().hidden[storedIndex] = true;
        traceMarker(trace, storedIndex, by, "inside");
        return CutOutcome::Hidden;
    }
    if (hidden.count == 0) {
        if (by == ExactCutBy::Check) traceMarker(trace, storedIndex, by, "whole");
        return CutOutcome::NoCut;
    }
    char kind[24];
    std::snprintf(kind, sizeof kind, "conic(%d)", hidden.count);
    traceMarker(trace, storedIndex, by, kind);
    Targets targets;
    targets.entry[targets.count++] = storedIndex;
    for (int k = 0; k < hidden.count; ++k) clipOutside(pass, targets, hidden.arcs[k]);
    return CutOutcome::ExactCut;
}

}  // namespace

void cutAtExactCrossings(CurvePass& pass, int storedIndex, const ExactVisibility& exact) {
    if (exact.circles) {
        cutCirclesExactly(pass, storedIndex, exact.circle);
    } else {
        cutConicExactly(pass, storedIndex, exact, ExactCutBy::Check);
    }
}

CutOutcome cutConicAtExactCrossings(CurvePass& pass, int storedIndex,
                                    const ExactVisibility& exact) {
    DISCVEIL_INVARIANT(!exact.circles);
    if (exact.circles) return CutOutcome::NoCut;
    return cutConicExactly(pass, storedIndex, exact, ExactCutBy::Retry);
}

void cutCrossedArc(CurvePass& pass, int storedIndex, const Curve& storedCurve,
                   const EngineChoices& choices) {
    Crossings crossings;
    const bool found = pass.searchCrossings(storedCurve, choices.search, crossings);
    const Crossings* searched = found ? &crossings : nullptr;

    const DrawnSet before = drawnByEntry(pass.table(), storedIndex);
    if (!choices.checkCuts ||
        !cutCheckApplies(pass.current(), storedCurve, before, pass.table().hidden[storedIndex])) {
        planCut(pass, storedIndex, storedCurve, searched, nullptr, choices);
        return;
    }
    ExactVisibility exact;
    exactVisibility(pass.current(), storedCurve, exact);
    const Undo undo(pass, storedIndex);
    if (plannedOutcomeStands(pass, storedIndex, storedCurve, searched, exact, choices, before))
        return;
    undo.restore(pass);
    cutAtExactCrossings(pass, storedIndex, exact);
}

}  // namespace discveil

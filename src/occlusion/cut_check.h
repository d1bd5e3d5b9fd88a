// Judges the outcome planned for a crossed pair against the exact geometry
// of the two curves, and replaces an outcome that is plainly wrong.
//
// The numeric search finds crossings only to within 1e-5, and cut selection
// decides which side of a cut is covered from the direction between the two
// centres; both can go wrong (one crossing found twice, the covered side
// kept, four crossings cut as two). The check takes what the planned outcome
// would leave drawn of the stored curve and compares it, piece by piece,
// with where the stored curve lies outside the current one:
//   - two circles: by the distance of each stored point from the current
//     centre, in closed form;
//   - other pairs: by the current curve's conic equation along the stored
//     curve, whose roots (at most four) are found in closed form.
// An outcome that is right within the search's own precision is kept as it
// is, bytes and trace lines included; only one that draws a visible piece
// hidden (or a hidden one visible) by more than the tolerance is replaced by
// the cut at the exact crossings.
#pragma once

#include "occlusion/arc_table.h"
#include "occlusion/conic_crossings.h"
#include "occlusion/cut_selection.h"
#include "records/curve.h"
#include "text/invariant.h"
#include "text/trace.h"

namespace discveil {

// What an entry draws of its curve: the whole curve, or up to two arcs in
// arc form (parameter angles in degrees, start <= end, end within 0..360).
struct DrawnSet {
    struct Arc {
        double start;
        double end;
    };
    bool whole = false;
    int count = 0;  // arcs, when not whole; none and not whole draws nothing
    Arc arcs[2] = {};

    static DrawnSet wholeCurve() {
        DrawnSet d;
        d.whole = true;
        return d;
    }
    static DrawnSet nothing() { return DrawnSet(); }
    void add(double start, double end) {
        DISCVEIL_INVARIANT(count < 2);
        if (count < 2) arcs[count++] = {start, end};
    }
};

// What entry i of the table draws: the whole curve for the closed marker,
// otherwise its arc.
DrawnSet drawnByEntry(const ArcTable& table, int i);

// Whether the check judges the pair: both curves finite with positive radii
// (and positive flatness unless both are circles), the stored entry not
// hidden, and the two not the same curve.
bool cutCheckApplies(const Curve& current, const Curve& stored, const DrawnSet& before,
                     bool storedHidden);

// The exact crossings of a pair, found once for the judgement of the
// planned outcome and for its replacement: two circles need nothing more
// than their centres and radii; for other pairs, the roots of the current
// curve's conic along the stored curve.
struct ExactCrossings {
    bool circles = false;
    ConicCrossings conic;
};
ExactCrossings findExactCrossings(const Curve& current, const Curve& stored);

// Whether the planned outcome, which leaves `after` drawn of what was
// `before`, is plainly wrong: it draws a piece on the wrong side of the
// current curve, or draws again what was not drawn, by more than the
// tolerance; or it cuts two curves that do not cross. The tolerance is the
// search's precision, 1e-5 drawing units for pairs whose larger semi-axis
// R is 1 or more and 1e-5 * R below, and the rounding of the coordinates.
// An outcome cut at the exact crossings is right.
bool plannedOutcomeIsPlainlyWrong(const Curve& current, const Curve& stored,
                                  const ExactCrossings& crossings, const DrawnSet& before,
                                  const DrawnSet& after, CutOutcome planned);

// Replaces a plainly wrong outcome for stored entry `storedIndex` of a pass
// whose current curve is entry table.count: clips the arc at the exact
// crossings, hides it or leaves it whole, with its marker line and the
// clipping lines. `appended` is the number of pieces the pass has appended
// so far; returns it, raised by the pieces this appended.
int cutAtExactCrossings(ArcTable& table, int storedIndex, int appended, const Curve& current,
                        const Curve& stored, const ExactCrossings& crossings, Trace& trace);

// The cut at the exact crossings of a pair with an ellipse where the search
// made none: clipped (marker "conic(n)" and the clipping lines), hidden
// ("inside"), or no cut and no line where nothing of it is covered.
struct ExactCut {
    CutOutcome outcome;
    int appended;  // pieces appended in this pass so far
};
ExactCut cutConicAtExactCrossings(ArcTable& table, int storedIndex, int appended,
                                  const Curve& current, const Curve& stored,
                                  const ExactCrossings& crossings, Trace& trace);

}  // namespace discveil

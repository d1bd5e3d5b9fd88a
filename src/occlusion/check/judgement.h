// The judgement of the outcome planned for a crossed pair.
//
// The numeric search finds crossings only to within 1e-5, and cut selection
// decides which side of a cut is covered from the direction between the two
// centres; both can go wrong (one crossing found twice, the covered side
// kept, four crossings cut as two). The judgement takes what the planned
// outcome would leave drawn of the stored curve and compares it, piece by
// piece, with where the stored curve lies outside the current one
// (pair_geometry.h). An outcome is plainly wrong when it draws a visible
// piece hidden (or a hidden one visible) by more than the tolerance: the
// search's own precision and the rounding of the coordinates. The search's
// precision is 1e-5 drawing units for a pair whose larger semi-axis R is 1
// or more, and taken as 1e-5 * R below: a small drawing is judged as finely
// as one of size 1.
#pragma once

#include "occlusion/arc_table.h"
#include "occlusion/check/pair_geometry.h"
#include "occlusion/cut_selection.h"
#include "records/curve.h"
#include "text/invariant.h"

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

// Whether the planned outcome, which leaves `after` drawn of what was
// `before`, is plainly wrong: it draws a piece on the wrong side of the
// current curve, or draws again what was not drawn, by more than the
// tolerance; or it cuts two curves that do not cross. `exact` is the pair's
// exact visibility. An outcome cut at the exact crossings is right.
bool plannedOutcomeIsPlainlyWrong(const Curve& current, const Curve& stored,
                                  const ExactVisibility& exact, const DrawnSet& before,
                                  const DrawnSet& after, CutOutcome planned);

}  // namespace discveil

// The geometry fuzz target's checks: a scene's curves laid one by one
// through the overlap pass in memory, then written, and judged.
//
// Invariants of the table, checked after every pass:
//   - a refused curve leaves the table as it was, and every curve after a
//     refused one is refused too; each refusal writes one limit message,
//     whose value is the entry count (30 or more; a scene has too few
//     records for the circle limit);
//   - a taken curve is stored whole at the index the count had, and the
//     count of n entries becomes n + 1 plus the pieces appended, at most
//     two for each entry compared;
//   - entries keep the centre, flatness and tilt they had, and their radius
//     or 0 (removed); pieces copy those of an entry that was there before
//     the pass; a hidden entry stays hidden; the new curve is not hidden in
//     its own pass, and a piece only when the entry it was split from is
//     (clipping gives a piece the hidden mark of its entry: a piece of a
//     covered curve is covered too);
//   - at the end no more than the capacity, every entry closed (start 0,
//     end 720) or an arc (0 <= end <= 360, -360 < start <= end), and every
//     number finite, since every input number is.
// Trace levels change nothing but trace lines: the same table bit for bit,
// the same refusals, and the work file at level 0 is the traced one less
// its "#" lines (checkTracedPass).
// The curves taken are judged against their exact visible sets, see
// stackViolations.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry_scene.h"
#include "occlusion/arc_table.h"
#include "pass/whole_pass.h"

namespace discveil::fuzz {

// The invariants of the table, pass by pass (the list above).
class PassChecks {
  public:
    explicit PassChecks(std::vector<std::string>& violations) : violations_(violations) {}

    // After curve k was laid over `before`, giving `after`; `taken` unless
    // a limit refused it.
    void afterPass(int k, const Curve& curve, const ArcTable& before, const ArcTable& after,
                   bool taken);
    // After the last pass.
    void atEnd(const ArcTable& table);

  private:
    void fail(int k, const std::string& what);

    std::vector<std::string>& violations_;
    bool refused_ = false;
};

struct LaidScene {
    std::unique_ptr<ArcTable> table;
    int taken = 0;      // the first curves of the scene; the others were refused
    PassOutput output;  // limit messages, trace lines and the writer's records
    std::vector<std::string> violations;
};

// Lays the curves at the trace level and writes the visible arcs (replace
// mode, no attributes read), checking the table after every pass.
LaidScene layScene(const std::vector<Curve>& curves, int traceLevel);

// How far from a later curve's outline (drawing units) a cut or a missed
// piece may lie, by the search's and the overlap test's precision: 1e-5,
// for a pair with an ellipse 1e-5 at the scale where the search is run
// again (the larger radius brought to 10), plus the rounding of coordinates
// of this size, with half again as margin.
double outlineBand(double largestCoordinate, double storedRadius, double laterRadius,
                   bool withEllipse);

// Judges the circle records of `workFile` for a stack of closed curves
// (the curves taken, in order): each curve's written arcs must be its
// visible set under the later curves, except within the band of a later
// outline (outlineBand) and for pieces no longer than twice the widest of
// its bands; no curve may be written twice over itself beyond the bands
// either, and every record must belong to a curve of the stack, with its
// flatness and tilt.
//   - Stacks of circles: the visible set in closed form
//     (tests/geometry/analytic.h), the bands exactly as annuli.
//   - Stacks with an ellipse: the visible set from the roots of the conic
//     equations (tests/geometry/conic.h); the pieces where it differs from
//     the written one are sampled, and each sample is far from a later
//     outline by at least its distance in the later curve's own metric
//     times its smaller semi-axis, a lower bound of the true distance, so
//     only what is surely outside the bands counts.
// Stacks with two curves of the same printed centre and radius are not
// judged (the records would not tell which is which); `judged` says
// whether the stack was.
std::vector<std::string> stackViolations(const std::vector<Curve>& curves,
                                         const std::string& workFile, bool* judged = nullptr);

// Every check for one fuzz input.
std::vector<std::string> checkScene(const GeometryScene& scene);

}  // namespace discveil::fuzz

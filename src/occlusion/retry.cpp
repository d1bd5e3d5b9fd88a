#include "occlusion/retry.h"

#include <algorithm>
#include <cmath>

#include "occlusion/cross_search.h"
#include "occlusion/cut_selection.h"

namespace discveil {
namespace {

// The scale at which the search sees crossings: the larger radius becomes 10.
constexpr double kSearchScale = 10;

void writeMarker(Sinks& sinks, const char* format, int aaa) {
    sinks.out.print(format, aaa);
    sinks.fpw.print(format, aaa);
}

// Two circles: their crossings follow from the centre distance alone.
bool cutCircles(Run& run, int aaa, double dx, double dy, double d, int& f0, Sinks& sinks) {
    const CurrentCircle& c = run.circle;
    const double CR = c.CR;
    const double Dr0 = run.stored.Dr0;
    if (!(d > 0 && CR > 0 && Dr0 > 0)) return false;
    const double a = (d * d + CR * CR - Dr0 * Dr0) / (2 * d);
    const double h2 = CR * CR - a * a;
    if (!(h2 > 0 && std::isfinite(h2))) return false;
    const double h = std::sqrt(h2);
    const double phi = std::atan2(dy, dx);
    const double alpha = std::atan2(h, a);
    const double beta = std::atan2(h, a - d);
    const double t1 = (c.JK * PAI) / 180;
    const double t2 = (run.table.JK0[aaa] * PAI) / 180;

    CrossCandidates candidates;
    candidates.bp1 = phi + alpha - t1;
    candidates.bbp1 = phi + beta - t2;
    candidates.bp2 = phi - alpha - t1;
    candidates.bbp2 = phi - beta - t2;
    candidates.bp3 = candidates.bp1;
    candidates.bbp3 = candidates.bbp1;
    candidates.len1min = 0;
    candidates.len2min = 0;
    candidates.len3min = 1;
    candidates.valid1 = true;
    candidates.yuko123ka = 2;
    if (!makesCut(candidates)) return false;

    const int isTest = run.settings.isTest;
    if (isTest > 0) {
        writeMarker(sinks, "# retry aaa(%d) circles\n", aaa);
        writeCandidateLines(candidates, sinks.fpw);
    }
    CutContext context{run.table, aaa, c.JK, isTest, sinks};
    selectCut(candidates, context, f0);
    return true;
}

// A smaller circle inside the current one that touches it at most.
bool hideTouchingInside(Run& run, int aaa, double d, Sinks& sinks) {
    const double CR = run.circle.CR;
    const double Dr0 = run.stored.Dr0;
    if (!(run.table.iCDEL[aaa] == 0 && 0 <= Dr0 && Dr0 < CR && d + Dr0 <= CR)) return false;
    run.table.iCDEL[aaa] = 1;
    if (run.settings.isTest > 0) writeMarker(sinks, "# retry aaa(%d) inside\n", aaa);
    return true;
}

// A pair with an ellipse: the same search, on the pair scaled so that the
// larger radius is 10. Its trace lines are held back until the cut is certain.
bool searchAtScale(Run& run, int aaa, double dx, double dy, int& f0, Sinks& sinks) {
    const CurrentCircle& c = run.circle;
    const StoredCopy& s = run.stored;
    const double larger = std::max(c.CR, s.Dr0);
    if (!(c.CR > 0 && s.Dr0 > 0 && std::isfinite(larger) && std::isfinite(dx) &&
          std::isfinite(dy))) {
        return false;
    }
    const double k = kSearchScale / larger;
    const Outline current{0, 0, c.CR * k, c.HP, c.JK};
    const Outline stored{dx * k, dy * k, s.Dr0 * k, s.Dhen0, run.table.JK0[aaa]};

    StringSink heldWork;
    StringSink heldOut;
    Sinks held{heldWork, heldOut};
    CrossCandidates candidates;
    const int isTest = run.settings.isTest;
    if (!CrossSearch(current, stored, isTest, held, candidates) || !makesCut(candidates)) {
        return false;
    }
    if (isTest > 0) {
        sinks.out.print("# retry aaa(%d) scale(%.12f)\n", aaa, k);
        sinks.fpw.print("# retry aaa(%d) scale(%.12f)\n", aaa, k);
        sinks.fpw.put(heldWork.text);
        sinks.out.put(heldOut.text);
    }
    CutContext context{run.table, aaa, c.JK, isTest, sinks};
    selectCut(candidates, context, f0);
    return true;
}

}  // namespace

CutOutcome retryMissedCrossing(Run& run, int aaa, int& f0, Sinks& sinks) {
    const double dx = run.stored.Dxy0[0] - run.circle.CX;
    const double dy = run.stored.Dxy0[1] - run.circle.CY;
    if (run.circle.HP == 1 && run.stored.Dhen0 == 1) {
        const double d = std::sqrt(dx * dx + dy * dy);
        if (cutCircles(run, aaa, dx, dy, d, f0, sinks)) return CutOutcome::Cut;
        if (hideTouchingInside(run, aaa, d, sinks)) return CutOutcome::Hidden;
        return CutOutcome::NoCut;
    }
    if (searchAtScale(run, aaa, dx, dy, f0, sinks)) return CutOutcome::RescaledCut;
    return CutOutcome::NoCut;
}

}  // namespace discveil

#include "occlusion/cut_selection.h"

#include <cmath>

#include "occlusion/clipping.h"

namespace discveil {
namespace {

bool isValid(const CrossCandidates& c, int k) { return c.len(k) < kCrossingDistance; }

// The entry with the smallest distance, the lowest-numbered among equals;
// 0 when none qualifies.
int leadEntry(const CrossCandidates& c) {
    if (c.valid1 && c.len2min >= c.len1min && c.len3min >= c.len1min) return 1;
    if (c.len2min < kCrossingDistance && c.len1min >= c.len2min && c.len3min >= c.len2min) return 2;
    if (c.len1min >= c.len3min && c.len2min >= c.len3min && c.len3min < kCrossingDistance) return 3;
    return 0;
}

double separation(const CrossCandidates& c, int k, int m) {
    return std::fabs(c.bp(k) - c.bp(m)) + std::fabs(c.bbp(k) - c.bbp(m));
}

// The first other valid entry that lies apart from the lead; 0 when none.
int partnerEntry(const CrossCandidates& c, int lead) {
    static const int kOthers[4][2] = {{0, 0}, {2, 3}, {1, 3}, {1, 2}};
    for (int q : kOthers[lead]) {
        if (separation(c, lead, q) > kCrossingDistance && isValid(c, q)) return q;
    }
    return 0;
}

double toDegrees(double radians) { return (radians * 180) / PAI; }

void writeGroup(CutContext& x, const double* sek1, const double* sek2, double j12, double j21,
                bool toStandardOutput) {
    x.sinks.fpw.print("# in sek1[0]=%.1f JK(%.1f) sek1[1]=%.1f   j12(%.1f)\n", sek1[0], x.JK,
                      sek1[1], j12);
    x.sinks.fpw.print("# ar sek2[0]=%.1f JK(%.1f) sek2[1]=%.1f   j21(%.1f)\n", sek2[0],
                      x.table.JK0[x.aaa], sek2[1], j21);
    if (toStandardOutput) {
        x.sinks.out.print("# ar sek2[0]=%.1f JK(%.1f) sek2[1]=%.1f   j21(%.1f)\n", sek2[0],
                          x.table.JK0[x.aaa], sek2[1], j21);
    }
}

}  // namespace

bool makesCut(const CrossCandidates& c) {
    if (c.yuko123ka <= 1) return false;
    const int p = leadEntry(c);
    return p != 0 && partnerEntry(c, p) != 0;
}

CutOutcome selectCut(const CrossCandidates& c, CutContext& x, int& f0) {
    if (c.yuko123ka <= 1) return CutOutcome::NoCut;
    const int p = leadEntry(c);
    if (p == 0) return CutOutcome::NoCut;
    const int q = partnerEntry(c, p);
    if (q == 0) return CutOutcome::NoCut;

    ArcTable& t = x.table;
    const int n = t.iCA;
    const int aaa = x.aaa;
    double sek1[2] = {toDegrees(c.bp(p)), toDegrees(c.bp(q))};
    double sek2[2] = {toDegrees(c.bbp(p)), toDegrees(c.bbp(q))};
    double j21 = (std::atan2(t.CY0[n] - t.CY0[aaa], t.CX0[n] - t.CX0[aaa]) * 180) / PAI;
    double j12 = j21 + 180;
    const bool traced = x.isTest > 0;
    if (traced) writeGroup(x, sek1, sek2, j12, j21, true);

    sek1[0] = K0to360(sek1[0]);
    sek1[1] = K0to360(sek1[1]);
    j12 = K0to360(j12);
    sek2[0] = K0to360(sek2[0]);
    sek2[1] = K0to360(sek2[1]);
    j21 = K0to360(j21);

    if (sek1[0] > sek1[1]) __XSTEN(sek1);
    if (sek2[0] > sek2[1]) __XSTEN(sek2);

    if (sek1[0] + x.JK <= j12 && j12 <= x.JK + sek1[1]) __XSTEN(sek1);

    const double A = t.JK0[aaa] + sek2[0];
    const double B = t.JK0[aaa] + sek2[1];
    if ((A <= j21 && j21 <= B) || (j12 <= A && B <= j12) || (j12 < A && A < B)) __XSTEN(sek2);
    if (traced) writeGroup(x, sek1, sek2, j12, j21, true);

    __KSTEN(sek1);
    __KSTEN(sek2);
    f0 = KSORT(t, sek2[0], sek2[1], aaa, f0, x.isTest, x.sinks);

    if (traced) {
        x.sinks.fpw.print("# in sek1[0]=%.1f JK(%.1f) sek1[1]=%.1f   j12(%.1f)\n", sek1[0], x.JK,
                          sek1[1], j12);
        x.sinks.fpw.print("# ar sek2[0]=%.1f JK(%.1f) sek2[1]=%.1f   j21(%.1f)\n", sek2[0],
                          t.JK0[aaa], sek2[1], j21);
        x.sinks.fpw.print("# f0(%d) aaa(%d) SK0[iCA+f0](%.1f) EK0[iCA+f0](%.1f)\n", f0, aaa,
                          t.SK0[n + f0], t.EK0[n + f0]);
        x.sinks.out.print("# ar sek2[0]=%.1f JK(%.1f) sek2[1]=%.1f   j21(%.1f)   aaa(%d)\n",
                          sek2[0], t.JK0[aaa], sek2[1], j21, aaa);
    }
    return CutOutcome::Cut;
}

}  // namespace discveil

#include "occlusion/clipping.h"

namespace discveil {
namespace {

struct Interval {
    double st;
    double en;
};

constexpr Interval kNotFound{-1, -1};

// Visible interval (s, e) against the stored interval (S, E).
Interval candidateAsTheyStand(double S, double E, double s, double e) {
    if (s <= S && S < e && e <= E) return {S, e};
    if (S <= s && s < E && E <= e) return {s, E};
    if (S <= s && e <= E) return {s, e};
    if (s <= S && E <= e) return {S, E};
    return kNotFound;
}

// The visible interval one turn higher; every comparison strict.
Interval candidateVisibleTurnUp(double S, double E, double s, double e) {
    const double v = s + 360;
    const double w = e + 360;
    if (v < S && S < w && w < E) return {S, e};
    if (S < v && v < E && E < w) return {s, E};
    if (S < v && w < E) return {s, e};
    if (v < S && E < w) return {S, E};
    return kNotFound;
}

// The stored interval one turn higher; every comparison non-strict.
Interval candidateStoredTurnUp(double S, double E, double s, double e) {
    const double T = S + 360;
    const double U = E + 360;
    if (s <= T && T <= e && e <= U) return {S, e};
    if (T <= s && s <= U && U <= e) return {s, E};
    if (T <= s && e <= U) return {s, e};
    if (s <= T && U <= e) return {S, E};
    return kNotFound;
}

// Writes an interval into the table in arc form.
void writeArc(ArcTable& table, int j, double start, double end) {
    double a = K0to360(start);
    const double b = K0to360(end);
    if (a > b) a = a - 360;
    table.SK0[j] = a;
    table.EK0[j] = b;
}

}  // namespace

int KSORT(ArcTable& table, double start, double end, int i, int f0, int isTest, Sinks& sinks) {
    double S = table.SK0[i];
    double E = table.EK0[i];
    const bool closed = S == kClosedStart && E == kClosedEnd;
    if (S < 0) {
        S += 360;
        E += 360;
    }
    double s = start;
    double e = end;
    if (s < 0) {
        s += 360;
        e += 360;
    }
    if (isTest > 0) {
        const char* format = "# KSORT()  sta_0(%.2f) end_0(%.2f) start(%.2f) end(%.2f)\n";
        sinks.out.print(format, S, E, s, e);
        sinks.fpw.print(format, S, E, s, e);
    }

    if (s == S && e == E) {
        writeArc(table, i, S, E);
        if (isTest == 1) {
            sinks.fpw.print("## )))) same st(%.2f) en(%.2f)\n", table.SK0[i], table.EK0[i]);
        }
        return f0;
    }

    const Interval candidates[3] = {candidateAsTheyStand(S, E, s, e),
                                    candidateVisibleTurnUp(S, E, s, e),
                                    candidateStoredTurnUp(S, E, s, e)};
    if (isTest == 1) {
        sinks.fpw.print("#      st1(%.2f)en1(%.2f)  st2(%.2f)en2(%.2f)  st3(%.2f)en3(%.2f)\n",
                        candidates[0].st, candidates[0].en, candidates[1].st, candidates[1].en,
                        candidates[2].st, candidates[2].en);
    }

    int used = -1;
    for (int k = 0; k < 3 && used < 0; ++k) {
        if (candidates[k].st >= 0) used = k;
    }
    if (used < 0) {
        table.CR0[i] = 0;
        if (isTest == 1) sinks.fpw.put("### r zero\n");
        return f0;
    }
    writeArc(table, i, candidates[used].st, candidates[used].en);
    if (closed) return f0;

    int second = -1;
    if (used != 2 && candidates[2].st > 0) {
        second = 2;
    } else if (used != 1 && candidates[1].st > 0) {
        second = 1;
    }
    if (second < 0) return f0;

    const int j = table.iCA + f0 + 1;
    // Cannot happen within the pass's limits; a piece that would not fit is refused.
    if (j >= kArcCapacity) return f0;
    writeArc(table, j, candidates[second].st, candidates[second].en);
    table.CX0[j] = table.CX0[i];
    table.CY0[j] = table.CY0[i];
    table.CR0[j] = table.CR0[i];
    table.HP0[j] = table.HP0[i];
    table.JK0[j] = table.JK0[i];
    // A piece of a curve that a later circle covers entirely is covered too.
    table.iCDEL[j] = table.iCDEL[i];
    f0 = f0 + 1;
    if (isTest == 1) {
        sinks.fpw.print(
            "# ===== UP UP UP UP UP ====i(%d)== iCA(%d)+j(%d)+ ===xi(%.2f) st(%.2f)==xj(%.2f)\n", i,
            table.iCA, f0, table.CX0[i], table.SK0[j], table.CX0[j]);
    }
    return f0;
}

}  // namespace discveil

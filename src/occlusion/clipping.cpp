#include "occlusion/clipping.h"

#include "occlusion/angles.h"

namespace discveil {
namespace {

// A clip candidate: its start and end as clipping writes them, and the
// length of curve it covers in the turn where the two intervals met.
struct Interval {
    double start;
    double end;
    double covered;
};

constexpr Interval kNotFound{-1, -1, 0};

// Visible interval (s, e) against the stored interval (S, E).
Interval candidateAsTheyStand(double S, double E, double s, double e) {
    if (s <= S && S < e && e <= E) return {S, e, e - S};
    if (S <= s && s < E && E <= e) return {s, E, E - s};
    if (S <= s && e <= E) return {s, e, e - s};
    if (s <= S && E <= e) return {S, E, E - S};
    return kNotFound;
}

// The visible interval one turn higher, with the comparisons of the first
// candidate: an end shared with the stored interval still meets it (entry
// (-90, 75) seen over (0, 75) keeps (0, 75) instead of being removed).
Interval candidateVisibleTurnUp(double S, double E, double s, double e) {
    const double v = s + 360;
    const double w = e + 360;
    if (v <= S && S < w && w <= E) return {S, e, w - S};
    if (S <= v && v < E && E <= w) return {s, E, E - v};
    if (S <= v && w <= E) return {s, e, e - s};
    if (v <= S && E <= w) return {S, E, E - S};
    return kNotFound;
}

// The stored interval one turn higher; every comparison non-strict.
Interval candidateStoredTurnUp(double S, double E, double s, double e) {
    const double T = S + 360;
    const double U = E + 360;
    if (s <= T && T <= e && e <= U) return {S, e, e - T};
    if (T <= s && s <= U && U <= e) return {s, E, U - s};
    if (T <= s && e <= U) return {s, e, e - s};
    if (s <= T && U <= e) return {S, E, E - S};
    return kNotFound;
}

// Writes an interval into an entry in arc form.
void writeArc(Curve& entry, double start, double end) {
    double a = withinOneTurn(start);
    const double b = withinOneTurn(end);
    if (a > b) a = a - 360;
    entry.start = a;
    entry.end = b;
}

// Writes a candidate into an entry. One that covers nothing (the intervals
// touch a turn apart) becomes an arc of zero length at its start; written as
// it reads, (0, 360) would bring back the whole curve.
void writeCandidate(Curve& entry, const Interval& candidate) {
    if (candidate.covered == 0) {
        writeArc(entry, candidate.start, candidate.start);
    } else {
        writeArc(entry, candidate.start, candidate.end);
    }
}

// The first candidate whose start is not negative; -1 when none is.
int firstUsable(const Interval* candidates) {
    for (int k = 0; k < 3; ++k) {
        if (candidates[k].start >= 0) return k;
    }
    return -1;
}

// The piece left beside the used candidate: candidate 3, else candidate 2,
// if not the used one and starting above 0. A piece starting at exactly 0
// is a real piece of curve too (entry (-60, 30) seen over (0, 350) keeps
// (0, 30)) and is taken when it covers some length. Candidate 1, when found,
// is always the used one.
bool isSecondPiece(const Interval& candidate) {
    return candidate.start > 0 || (candidate.start == 0 && candidate.covered > 0);
}

int secondPiece(const Interval* candidates, int used) {
    if (used != 2 && isSecondPiece(candidates[2])) return 2;
    if (used != 1 && isSecondPiece(candidates[1])) return 1;
    return -1;
}

// Moves an interval a turn up where its start is negative.
void turnUpIfNegative(double& from, double& to) {
    if (from < 0) {
        from += 360;
        to += 360;
    }
}

// Appends the piece left beside candidate `used`, which entry i now holds,
// if there is one.
bool appendSecondPiece(CurvePass& pass, int i, const Interval* candidates, int used) {
    const Curve entry = pass.table().entry(i);
    const int second = secondPiece(candidates, used);
    if (second < 0) return false;
    Curve piece = entry;
    writeCandidate(piece, candidates[second]);
    // A visible interval (start, 0) with a positive start can make the
    // second candidate the same arc as the first: one copy is drawn.
    if (piece.start == entry.start && piece.end == entry.end) return false;
    const double entryX = entry.x;
    // A piece of a curve that a later circle covers entirely is covered too.
    if (!pass.appendPiece(i, piece.start, piece.end, pass.table().hidden[i])) return false;
    pass.trace().print(
        TraceLine::ClipAppended,
        "# ===== UP UP UP UP UP ====i(%d)== iCA(%d)+j(%d)+ ===xi(%.2f) st(%.2f)==xj(%.2f)\n", i,
        pass.currentIndex(), pass.appended(), entryX, piece.start, piece.x);
    return true;
}

}  // namespace

bool clipToVisible(CurvePass& pass, int i, double start, double end) {
    ArcTable& table = pass.table();
    Trace& trace = pass.trace();
    Curve entry = table.entry(i);
    double S = entry.start;
    double E = entry.end;
    turnUpIfNegative(S, E);
    double s = start;
    double e = end;
    turnUpIfNegative(s, e);
    trace.print(TraceLine::ClipIntervals,
                "# KSORT()  sta_0(%.2f) end_0(%.2f) start(%.2f) end(%.2f)\n", S, E, s, e);

    if (s == S && e == E) {
        writeArc(entry, S, E);
        table.setAngles(i, entry.start, entry.end);
        trace.print(TraceLine::ClipSameInterval, "## )))) same st(%.2f) en(%.2f)\n", entry.start,
                    entry.end);
        return false;
    }

    const Interval candidates[3] = {candidateAsTheyStand(S, E, s, e),
                                    candidateVisibleTurnUp(S, E, s, e),
                                    candidateStoredTurnUp(S, E, s, e)};
    trace.print(TraceLine::ClipCandidates,
                "#      st1(%.2f)en1(%.2f)  st2(%.2f)en2(%.2f)  st3(%.2f)en3(%.2f)\n",
                candidates[0].start, candidates[0].end, candidates[1].start, candidates[1].end,
                candidates[2].start, candidates[2].end);

    const int used = firstUsable(candidates);
    if (used < 0) {
        table.markRemoved(i);
        trace.print(TraceLine::ClipRemoved, "### r zero\n");
        return false;
    }
    // A closed entry spans two turns: its candidates repeat one part of the
    // curve, so it never gets a second piece.
    const bool closed = table.isClosed(i);
    writeCandidate(entry, candidates[used]);
    table.setAngles(i, entry.start, entry.end);
    if (closed) return false;
    return appendSecondPiece(pass, i, candidates, used);
}

}  // namespace discveil

/*
 * Works out which part of a circle's outline is covered by other discs, in closed form, and keeps
 * the result as intervals of angle. For one pair of circles, coverOf decides how they lie and
 * finds the direction and half-width of the covered arc, which coveredArc turns into an ArcSet.
 * visibleArc unites these sets over the later discs of a stack and returns the complement. The set
 * operations rely on sorted, disjoint pieces within [0, 2π], so those that append pieces call
 * normalize before anyone reads them.
 */
#include "analytic.h"

#include <algorithm>
#include <cmath>

namespace geomcheck {

Real normalizeAngle(Real angle) {
    Real a = std::fmod(angle, kTwoPi);
    if (a < 0) a += kTwoPi;
    // A tiny negative remainder plus 2π can round to exactly 2π, which this brings back to 0 to
    // keep the range half open.
    if (a >= kTwoPi) a -= kTwoPi;
    return a;
}

Real angleDifference(Real a, Real b) {
    // fmod keeps the sign of its first argument, so d lies strictly between -2π and 2π and one
    // shift is enough: 350° against 10° gives 340°, then -20°.
    Real d = std::fmod(a - b, kTwoPi);
    if (d > kPi) d -= kTwoPi;
    if (d <= -kPi) d += kTwoPi;
    return d;
}

std::pair<Real, Real> pointAt(const Circle& c, Real t) {
    return {c.x + c.r * std::cos(t), c.y + c.r * std::sin(t)};
}

Real distance(std::pair<Real, Real> p, std::pair<Real, Real> q) {
    return std::hypot(p.first - q.first, p.second - q.second);
}

ArcSet ArcSet::whole() {
    ArcSet s;
    s.pieces_.push_back({0, kTwoPi});
    return s;
}

void ArcSet::addArc(Real start, Real end) {
    const Real length = end - start;
    // Written as a negation so that a NaN length is turned away along with zero and negative ones.
    if (!(length > 0)) return;
    // A whole turn, up to the rounding of degrees to radians.
    if (length >= kTwoPi - 1e-15L) {
        *this = whole();
        return;
    }
    // Only the start is reduced; the length is kept, so e may pass 2π and the arc is then cut at
    // angle 0. From -10° to 10° becomes 350° to 370°, stored as 350° to 360° and 0° to 10°.
    const Real s = normalizeAngle(start);
    const Real e = s + length;
    if (e <= kTwoPi) {
        pieces_.push_back({s, e});
    } else {
        pieces_.push_back({s, kTwoPi});
        pieces_.push_back({0, e - kTwoPi});
    }
    normalize();
}

void ArcSet::normalize() {
    std::sort(pieces_.begin(), pieces_.end());
    std::vector<std::pair<Real, Real>> merged;
    for (const auto& p : pieces_) {
        if (!(p.second > p.first)) continue;
        if (!merged.empty() && p.first <= merged.back().second) {
            // The larger end is kept because a piece may lie inside the one before it: 0 to 100
            // followed by 20 to 50 must still end at 100.
            merged.back().second = std::max(merged.back().second, p.second);
        } else {
            merged.push_back(p);
        }
    }
    pieces_ = std::move(merged);
}

ArcSet ArcSet::unite(const ArcSet& other) const {
    ArcSet s = *this;
    s.pieces_.insert(s.pieces_.end(), other.pieces_.begin(), other.pieces_.end());
    s.normalize();
    return s;
}

ArcSet ArcSet::intersect(const ArcSet& other) const {
    ArcSet s;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < pieces_.size() && j < other.pieces_.size()) {
        const Real lo = std::max(pieces_[i].first, other.pieces_[j].first);
        const Real hi = std::min(pieces_[i].second, other.pieces_[j].second);
        if (hi > lo) s.pieces_.push_back({lo, hi});
        // The piece that ends first can meet nothing further, while the other may still overlap
        // the next one.
        if (pieces_[i].second < other.pieces_[j].second) {
            ++i;
        } else {
            ++j;
        }
    }
    s.normalize();
    return s;
}

// Collects the gaps between pieces, so it needs them in ascending order. Pieces 10°-100° and
// 200°-300° give 0°-10°, 100°-200° and 300°-360°; an empty set gives the whole turn.
ArcSet ArcSet::complement() const {
    ArcSet s;
    Real at = 0;
    for (const auto& p : pieces_) {
        if (p.first > at) s.pieces_.push_back({at, p.first});
        at = p.second;
    }
    if (at < kTwoPi) s.pieces_.push_back({at, kTwoPi});
    s.normalize();
    return s;
}

ArcSet ArcSet::symmetricDifference(const ArcSet& other) const {
    return intersect(other.complement()).unite(other.intersect(complement()));
}

Real ArcSet::measure() const {
    Real m = 0;
    for (const auto& p : pieces_) m += p.second - p.first;
    return m;
}

std::vector<std::pair<Real, Real>> ArcSet::components() const {
    std::vector<std::pair<Real, Real>> result = pieces_;
    // Joins the pieces on either side of angle 0, so 0°-10° and 350°-360° become 350°-370°. The
    // size test keeps a whole circle from being joined to itself and erased.
    if (result.size() > 1 && result.front().first <= 0 && result.back().second >= kTwoPi) {
        result.back().second = kTwoPi + result.front().second;
        result.erase(result.begin());
    }
    return result;
}

std::vector<Real> ArcSet::componentLengths() const {
    std::vector<Real> lengths;
    for (const auto& c : components()) lengths.push_back(c.second - c.first);
    return lengths;
}

bool ArcSet::isWhole() const {
    return pieces_.size() == 1 && pieces_[0].first <= 0 && pieces_[0].second >= kTwoPi;
}

bool ArcSet::contains(Real angle) const {
    const Real a = normalizeAngle(angle);
    for (const auto& p : pieces_) {
        if (p.first <= a && a <= p.second) return true;
    }
    return false;
}

CoverResult coverOf(const Circle& c, const Circle& cover) {
    CoverResult result;
    const Real dx = static_cast<Real>(cover.x) - c.x;
    const Real dy = static_cast<Real>(cover.y) - c.y;
    const Real d = std::sqrt(dx * dx + dy * dy);
    const Real r = c.r;
    const Real R = cover.r;
    if (d >= r + R) return result;
    // Equal concentric circles satisfy both this test and the next containment test; asking this
    // one first makes them count as covered.
    if (d + r <= R) {
        result.kind = Cover::All;
        return result;
    }
    if (d + R <= r) return result;
    // The chord of the two crossings lies at distance a from c's centre,
    // along the line of centres; h is half its length.
    const Real a = (d * d + r * r - R * R) / (2 * d);
    // One of the tests above returns when d is 0, so the division by 2d is defined. The factored
    // form loses less precision than r² - a² when a is close to r. Radii 5 and 5 with centres 8
    // apart give a = 4 and h2 = 1 · 9 = 9.
    const Real h2 = (r - a) * (r + a);
    if (!(h2 > 0)) return result;
    result.kind = Cover::Crossing;
    result.direction = std::atan2(dy, dx);
    // a is negative when the chord lies beyond c's centre, and atan2 then gives a half angle above
    // 90°, where more than half the outline is covered.
    result.halfAngle = std::atan2(std::sqrt(h2), a);
    return result;
}

ArcSet coveredArc(const Circle& c, const Circle& cover) {
    const CoverResult k = coverOf(c, cover);
    if (k.kind == Cover::All) return ArcSet::whole();
    ArcSet s;
    if (k.kind == Cover::Crossing) s.addArc(k.direction - k.halfAngle, k.direction + k.halfAngle);
    return s;
}

std::vector<Real> crossingAngles(const Circle& c, const Circle& other) {
    const CoverResult k = coverOf(c, other);
    if (k.kind != Cover::Crossing) return {};
    // Each angle is reduced on its own, so the first can be the larger: direction 0° with half
    // angle 60° gives 300° and 60°.
    return {normalizeAngle(k.direction - k.halfAngle), normalizeAngle(k.direction + k.halfAngle)};
}

Real crossingAngle(const Circle& a, const Circle& b) {
    // At a crossing point the outlines meet at the angle between the two
    // radii to it: the law of cosines in the triangle of centres and point.
    const Real dx = static_cast<Real>(b.x) - a.x;
    const Real dy = static_cast<Real>(b.y) - a.y;
    const Real d2 = dx * dx + dy * dy;
    const Real ra = a.r;
    const Real rb = b.r;
    Real cosine = (ra * ra + rb * rb - d2) / (2 * ra * rb);
    // Rounding near tangency can push the cosine just past ±1, where acos would return NaN.
    cosine = std::max(static_cast<Real>(-1), std::min(static_cast<Real>(1), cosine));
    const Real angle = std::acos(cosine);
    return std::min(angle, kPi - angle);
}

ArcSet visibleArc(const std::vector<Circle>& stack, int index) {
    ArcSet covered;
    const Circle& c = stack[static_cast<std::size_t>(index)];
    // Starts above the circle itself, since earlier discs lie beneath it and hide nothing. The
    // last circle meets no disc and stays whole; index must be a valid position in the stack.
    for (std::size_t j = static_cast<std::size_t>(index) + 1; j < stack.size(); ++j) {
        covered = covered.unite(coveredArc(c, stack[j]));
        if (covered.isWhole()) break;
    }
    return covered.complement();
}

}  // namespace geomcheck

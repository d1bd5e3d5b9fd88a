// Benchmarks of the crossing solver and of the check of one planned cut,
// on a fixed set of crossed pairs with an ellipse: 64 pairs drawn once from
// a fixed seed, each time the whole set, reported per pair.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "occlusion/check/conic_crossings.h"
#include "occlusion/check/judgement.h"
#include "occlusion/check/pair_geometry.h"

namespace {

using discveil::Curve;

struct Pair {
    Curve current;
    Curve stored;
};

// Pairs whose centres lie closer than their smaller semi-axes: they cross.
const std::vector<Pair>& crossedPairs() {
    static const std::vector<Pair> pairs = [] {
        std::mt19937_64 random(2027);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<Pair> all;
        while (all.size() < 64) {
            Pair p;
            p.current = {0, 0, 5 + 5 * unit(random), 0.3 + 0.6 * unit(random), 180 * unit(random)};
            p.stored = {6 * unit(random) - 3, 6 * unit(random) - 3, 5 + 5 * unit(random),
                        0.3 + 0.6 * unit(random), 180 * unit(random)};
            const discveil::ConicCrossings c =
                discveil::findConicCrossings(discveil::conicAlong(p.current, p.stored));
            if (c.count >= 2) all.push_back(p);
        }
        return all;
    }();
    return pairs;
}

void BM_ConicCrossings(benchmark::State& state) {
    const std::vector<Pair>& pairs = crossedPairs();
    for (auto _ : state) {
        for (const Pair& p : pairs) {
            const discveil::ConicCrossings c =
                discveil::findConicCrossings(discveil::conicAlong(p.current, p.stored));
            benchmark::DoNotOptimize(c);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
}

// The judgement of a planned cut that keeps half of the stored curve, with
// the pair's exact visibility (its crossings) found for it.
void BM_CutCheckConic(benchmark::State& state) {
    const std::vector<Pair>& pairs = crossedPairs();
    discveil::DrawnSet half;
    half.add(0, 180);
    for (auto _ : state) {
        for (const Pair& p : pairs) {
            discveil::ExactVisibility exact;
            discveil::exactVisibility(p.current, p.stored, exact);
            const bool wrong = discveil::plannedOutcomeIsPlainlyWrong(
                p.current, p.stored, exact, discveil::DrawnSet::wholeCurve(), half,
                discveil::CutOutcome::Cut);
            benchmark::DoNotOptimize(wrong);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
}

BENCHMARK(BM_ConicCrossings);
BENCHMARK(BM_CutCheckConic);

}  // namespace

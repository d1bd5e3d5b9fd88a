// Benchmarks: single calls of the intersection search, and whole passes in
// memory over the generated inputs (scripts/bench/gen_bench_inputs.py), each with
// the search's fast evaluation ("fast") and with its plain evaluation
// ("plain") where the geometry matters, and without the check of every cut
// ("unchecked"). At the end the ratios of the pairs measured in this run are
// printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "occlusion/search/crossings.h"
#include "pass/whole_pass.h"

namespace {

using discveil::Crossings;
using discveil::Curve;
using discveil::EngineChoices;
using discveil::NullSink;
using discveil::SearchEvaluation;
using discveil::Trace;

// A circle of radius 10 at the origin over a stored circle of equal radius
// (150 x 120 coarse samples) and over one of a tenth of it (150 x 12); both
// cross it twice.
const Curve kCurrent{0, 0, 10, 1, 0};
const Curve kEqualRadii{7, 2, 10, 1, 0};
const Curve kOneTenth{9.5, 0.5, 1, 1, 0};

void searchOnce(benchmark::State& state, const Curve& stored, SearchEvaluation evaluation) {
    NullSink work;
    NullSink out;
    Trace trace(0, {work, out});
    Crossings c;
    for (auto _ : state) {
        const bool found = discveil::findCrossings(kCurrent, stored, evaluation, trace, c);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(c);
    }
}

void BM_SearchFast(benchmark::State& state, Curve stored) {
    searchOnce(state, stored, SearchEvaluation::Fast);
}
void BM_SearchPlain(benchmark::State& state, Curve stored) {
    searchOnce(state, stored, SearchEvaluation::Plain);
}

EngineChoices plainSearch() {
    EngineChoices choices;
    choices.search = SearchEvaluation::Plain;
    return choices;
}

EngineChoices unchecked() {
    EngineChoices choices;
    choices.checkCuts = false;
    return choices;
}

BENCHMARK_CAPTURE(BM_SearchFast, equal_radii, kEqualRadii);
BENCHMARK_CAPTURE(BM_SearchPlain, equal_radii, kEqualRadii);
BENCHMARK_CAPTURE(BM_SearchFast, ratio_1_10, kOneTenth);
BENCHMARK_CAPTURE(BM_SearchPlain, ratio_1_10, kOneTenth);

const std::string& input(const std::string& name) {
    static std::map<std::string, std::string> files;
    auto found = files.find(name);
    if (found != files.end()) return found->second;
    const std::string path = std::string(DISCVEIL_BENCH_INPUTS) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return files.emplace(name, bytes.str()).first->second;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// What the trace of a pass says about the comparisons of the overlap pass
// and how many of them went through a search that found candidates.
void traceCounters(benchmark::State& state, const std::string& text) {
    discveil::Settings settings;
    settings.traceLevel = 2;
    const discveil::PassOutput traced = discveil::runInMemory(text, settings);
    state.counters["comparisons"] = static_cast<double>(count(traced.workFile, "# ---CR("));
    state.counters["searches"] =
        static_cast<double>(count(traced.standardOutput, "# 1st scan end"));
}

void BM_PassFast(benchmark::State& state, const char* name) {
    const std::string& text = input(name);
    const discveil::Settings settings;
    for (auto _ : state) {
        discveil::PassOutput pass = discveil::runInMemory(text, settings);
        benchmark::DoNotOptimize(pass.workFile.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    traceCounters(state, text);
}

void BM_PassPlain(benchmark::State& state, const char* name) {
    const std::string& text = input(name);
    const discveil::Settings settings;
    const EngineChoices choices = plainSearch();
    for (auto _ : state) {
        discveil::PassOutput pass = discveil::runInMemory(text, settings, choices);
        benchmark::DoNotOptimize(pass.workFile.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The pass without the check of every cut against the exact crossings: what
// the check costs.
void BM_PassUnchecked(benchmark::State& state, const char* name) {
    const std::string& text = input(name);
    const discveil::Settings settings;
    for (auto _ : state) {
        discveil::PassOutput pass = discveil::runInMemory(text, settings, unchecked());
        benchmark::DoNotOptimize(pass.workFile.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(BM_PassFast, geometry, "geometry.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassUnchecked, geometry, "geometry.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassPlain, geometry, "geometry.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassFast, ellipses, "ellipses.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassUnchecked, ellipses, "ellipses.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassFast, records, "records.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassFast, mixed, "mixed.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassPlain, mixed, "mixed.txt")->Unit(benchmark::kMillisecond);

// Milliseconds of one whole pass in memory over a stack: the median of 15.
double stackMilliseconds(const std::string& name) {
    const std::string& text = input(name);
    const discveil::Settings settings;
    std::vector<double> times;
    for (int k = 0; k < 15; ++k) {
        const auto start = std::chrono::steady_clock::now();
        discveil::PassOutput pass = discveil::runInMemory(text, settings);
        benchmark::DoNotOptimize(pass.workFile.data());
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The stacks of the generator: the median and the largest of the 41 random
// stacks of 15 circles, and the two constructed hard cases.
void reportStacks() {
    std::vector<double> random;
    for (int k = 0; k < 41; ++k) {
        char name[40];
        std::snprintf(name, sizeof name, "stacks/random-%02d.txt", k);
        random.push_back(stackMilliseconds(name));
    }
    std::sort(random.begin(), random.end());
    std::printf(
        "random stacks of 15 circles, whole pass in memory: median %.3f ms, "
        "largest %.3f ms (41 stacks, each the median of 15 runs)\n",
        random[random.size() / 2], random.back());
    for (const char* name : {"stacks/near-tangent.txt", "stacks/nested-ellipses.txt"})
        std::printf("%s: %.3f ms\n", name, stackMilliseconds(name));
}

// Both evaluations must write the same result, trace included, before their
// times mean anything.
bool enginesAgree() {
    bool same = true;
    for (const char* name : {"geometry.txt", "ellipses.txt", "records.txt", "mixed.txt"}) {
        for (int traceLevel : {0, 1, 2}) {
            discveil::Settings settings;
            settings.traceLevel = traceLevel;
            const discveil::PassOutput fast = discveil::runInMemory(input(name), settings);
            const discveil::PassOutput plain =
                discveil::runInMemory(input(name), settings, plainSearch());
            if (fast.workFile != plain.workFile || fast.standardOutput != plain.standardOutput ||
                fast.circlesStored != plain.circlesStored) {
                std::fprintf(stderr, "the evaluations disagree on %s at trace level %d\n", name,
                             traceLevel);
                same = false;
            }
        }
    }
    return same;
}

// The console report, followed by plain / fast for every pair measured.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Tables without colour codes: the output goes into logs and notes.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // The median of repetitions where there are any, else the run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.run_name.str();
            if (!median && medians_.count(name) > 0) continue;
            if (median) medians_.insert(name);
            times_[name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        printRatios("Plain", "plain / fast");
        printRatios("Unchecked", "fast / unchecked", true);
    }

  private:
    // For every run named with `word`, its time against the run named with
    // "Fast" in its place (inverted: the Fast run's against it).
    void printRatios(const std::string& word, const char* label, bool inverted = false) const {
        for (const auto& [name, time] : times_) {
            const std::string::size_type at = name.find(word);
            if (at == std::string::npos) continue;
            std::string fastName = name;
            fastName.replace(at, word.size(), "Fast");
            const auto fast = times_.find(fastName);
            if (fast == times_.end()) continue;
            const double ratio = inverted ? fast->second / time : time / fast->second;
            std::printf("%-32s %s = %7.2f  (%.6f s against %.6f s)\n", fastName.c_str(), label,
                        ratio, inverted ? fast->second : time, inverted ? time : fast->second);
        }
    }

    std::map<std::string, double> times_;  // seconds
    std::set<std::string> medians_;        // names whose time is a median
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!enginesAgree()) return 1;
    reportStacks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

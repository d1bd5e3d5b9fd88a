// Compiled with discveil defined as discveil_plain, like the rest of the
// plain engine: the search and its trace function below are the ones the
// plain engine's overlap pass and retry call.
#include "plain_engine.h"

#include "occlusion/cross_search.h"
#include "output/whole_pass.h"
#include "reference_cross_search.h"

namespace discveil {

void writeCandidateLines(const CrossCandidates& candidates, TextSink& fpw) {
    reference::writeCandidateLines(candidates, fpw);
}

bool CrossSearch(const Outline& current, const Outline& stored, int isTest, Sinks& sinks,
                 CrossCandidates& result) {
    return reference::CrossSearch(current, stored, isTest, sinks, result);
}

}  // namespace discveil

namespace bench_plain {

Output runInMemory(const std::string& input, int isTest) {
    discveil::Settings settings;
    settings.isTest = isTest;
    discveil::PassOutput pass = discveil::runInMemory(input, settings);
    return {std::move(pass.workFile), std::move(pass.standardOutput), pass.circlesStored};
}

}  // namespace bench_plain

#include "pass/grouped_lay.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

#include "occlusion/curve_groups.h"
#include "occlusion/overlap_pass.h"
#include "text/text_sink.h"
#include "text/trace.h"

namespace discveil {

int threadsToUse(int pinned) {
    if (pinned >= 1) return pinned;
    const unsigned machine = std::thread::hardware_concurrency();  // 0: unknown
    return std::clamp(static_cast<int>(machine), 1, kMachineThreadCap);
}

GroupedLay::GroupedLay(const DrawingCurves& curves, int threads, const EngineChoices& choices)
    : curves_(curves) {
    {
        const CurveGroups groups = groupCurves(curves.store());
        const int tables = tablesFilled(groups, std::min<int>(threads, kNoTable));
        tableOf_ = spreadGroups(groups, std::max(tables, 1));
        for (int t = 0; t < tables; ++t) {
            tables_.push_back(std::make_unique<Laid>(curves.store()));
        }
    }
    if (tables_.size() <= 1) {
        if (!tables_.empty()) layTable(0, choices);
        return;
    }
    // A worker's failure (out of memory) ends the lay as it would on one
    // thread: the first is thrown again once every worker has stopped.
    std::vector<std::exception_ptr> failures(tables_.size());
    auto layCaught = [this, &choices, &failures](int t) {
        try {
            layTable(t, choices);
        } catch (...) {
            failures[static_cast<std::size_t>(t)] = std::current_exception();
        }
    };
    // The caller lays the last table, and any the system gives no thread for.
    std::vector<std::thread> workers;
    int t = 0;
    for (; t + 1 < tables(); ++t) {
        try {
            workers.emplace_back(layCaught, t);
        } catch (const std::system_error&) {
            break;
        }
    }
    for (; t < tables(); ++t) layCaught(t);
    for (std::thread& worker : workers) worker.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

// Lays the curves of table t in drawing order. The pass writes nothing at
// trace level 0, the only level laid on threads, and whole drawings have no
// limit message: a table's pass has no streams.
void GroupedLay::layTable(int t, const EngineChoices& choices) {
    Laid& laid = *tables_[static_cast<std::size_t>(t)];
    NullSink none;
    Trace quiet(0, {none, none});
    OverlapPass pass(laid.table, choices, none, quiet, Intake::WholeDrawing);
    const CircleRecord unshown{0, 0, false};
    for (int k = 0; k < curves_.count(); ++k) {
        if (tableOf_[k] != t) continue;
        const int first = laid.table.count;
        pass.layStored(k, unshown);
        laid.begins.resize(static_cast<std::size_t>(laid.table.count), false);
        laid.begins[static_cast<std::size_t>(first)] = true;
    }
}

int GroupedLay::entries() const {
    int count = 0;
    for (int k = 0; k < curves_.count(); ++k) count += tableOf_[k] == kNoTable ? 1 : 0;
    for (const auto& laid : tables_) count += laid->table.count;
    return count;
}

}  // namespace discveil

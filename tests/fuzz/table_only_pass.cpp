#include "table_only_pass.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "pass/whole_pass.h"
#include "pass/writer.h"
#include "records/attributes.h"
#include "records/record_filter.h"
#include "text/lines.h"
#include "text/trace.h"

namespace discveil::fuzz {
namespace {

// Written out here as the overlap pass writes it: "h# ", "the circle
// envelope limit was exceeded" in Shift_JIS, and the value in brackets.
constexpr const char* kLimitMessage =
    "h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0\x93\x78\x82\xF0"
    "\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(%d)\n";
constexpr int kTableLimitEntries = 30;
constexpr int kCircleRecordsMost = 15;

// SplitMix64: a few well-mixed numbers from the bits of one curve.
class Mixer {
  public:
    explicit Mixer(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)

  private:
    std::uint64_t state_;
};

std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t seedOf(const Curve& c, const CircleRecord& record) {
    std::uint64_t seed = static_cast<std::uint64_t>(record.circleRecordsRead) * 0x100000001B3ull +
                         static_cast<std::uint64_t>(record.lineIndex);
    for (double value : {c.x, c.y, c.radius, c.flatness, c.tilt}) {
        seed = (seed ^ bitsOf(value)) * 0x100000001B3ull;
    }
    return seed;
}

// An arc in the table's arc form: 0 <= end <= 360, -360 < start <= end.
// Besides arcs of any length, ends that print equal with 12 decimals (or
// nearly), ends at exactly 0 and 360, and arcs through parameter angle 0.
void setArc(ArcTable& t, int i, Mixer& mix) {
    Angles e{0, 0};
    const double u = mix.unit();
    const double v = mix.unit();
    switch (mix.next() % 8) {
        case 0:
            e.end = 360 * u;
            e.start = e.end - 359.999 * v;
            break;
        case 1:
            e.end = 360;
            e.start = 360 - 719.999 * v;
            break;
        case 2:
            e.end = 0;
            e.start = -359.999 * v;
            break;
        case 3:  // equal ends
            e.end = 360 * u;
            e.start = e.end;
            break;
        case 4: {  // ends a few rounding steps of "%.12f" apart, or less
            const double steps[] = {1e-15, 1e-13, 4.9e-13, 5.1e-13, 1e-12, 1.5e-12, 3e-12};
            e.end = 360 * u;
            e.start = e.end - steps[mix.next() % 7];
            if (e.start < -360 || e.start > e.end) e.start = e.end;
            break;
        }
        case 5: {  // tiny, through 0: "-0.000000000000" and "0.000000000000"
            e.start = -4e-13 * v;
            e.end = 4e-13 * u;
            break;
        }
        case 6: {  // on a rounding boundary of the twelfth decimal
            const double at = static_cast<double>(mix.next() % 360000) * 1e-3 + 0.5e-12;
            e.end = at;
            e.start = at - 1e-15 * v;
            break;
        }
        default:  // from just above -360
            e.start = -359.9999999999 - 0.0000000000999 * v;
            e.end = 10 * u;
            break;
    }
    t.setAngles(i, e.start, e.end);
}

void storeClosed(ArcTable& t, int i, const Curve& curve) { t.putClosed(i, t.addCurve(curve)); }

}  // namespace

bool TableOnlyOccluder::lay(const Curve& closedCurve, const CircleRecord& record) {
    ArcTable& t = table_;
    if (t.count == 0) {
        storeClosed(t, 0, closedCurve);
        t.count = 1;
        return true;
    }
    const int n = t.count;
    if (n >= kTableLimitEntries) {
        result_.print(kLimitMessage, n);
        return false;
    }
    if (record.circleRecordsRead > kCircleRecordsMost) {
        result_.print(kLimitMessage, record.circleRecordsRead);
        return false;
    }
    storeClosed(t, n, closedCurve);
    t.hidden[n] = false;
    Mixer mix(seedOf(closedCurve, record));
    int appended = 0;
    // n <= 29 and at most two pieces per earlier entry: at most 3n + 1
    // entries, the table's capacity.
    auto append = [&](int from) {
        const int j = n + appended + 1;
        if (j >= kArcCapacity) return;
        t.put(j, t.entry(from));
        t.hidden[j] = false;
        setArc(t, j, mix);
        ++appended;
    };
    for (int i = 0; i < n; ++i) {
        switch (mix.next() % 16) {
            case 6:
            case 7:
                t.hidden[i] = true;
                break;
            case 8:
            case 9:
            case 10:
                setArc(t, i, mix);
                break;
            case 11:
            case 12:
                setArc(t, i, mix);
                append(i);
                break;
            case 13:
                setArc(t, i, mix);
                append(i);
                append(i);
                break;
            case 14:
                t.markRemoved(i);
                break;
            case 15:  // a piece split off an entry that stays as it is
                append(i);
                break;
            default:
                break;
        }
    }
    t.count = n + appended + 1;
    return true;
}

TargetPass runTableOnlyPass(const std::string& exchange, const Settings& settings) {
    struct State {
        Attributes attributes;
        CircleIntake intake;
        ArcTable table;
    };
    auto state = std::make_unique<State>();
    StringSink work;
    StringSink out;
    Trace trace(settings.traceLevel, {work, out});
    TableOnlyOccluder occluder(state->table, work);
    RecordFilter filter(settings, state->attributes, state->intake, occluder, work, trace);
    filter.filterAll(exchange, kLineLimit);
    writeVisibleArcs(state->table, settings, state->attributes, work, trace);
    writeAttributeEpilogue(state->attributes, work);

    TargetPass pass;
    pass.output.workFile = std::move(work.text);
    pass.output.standardOutput = std::move(out.text);
    pass.output.circlesStored = state->table.count;
    pass.table = state->table;
    return pass;
}

}  // namespace discveil::fuzz

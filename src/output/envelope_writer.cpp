#include "output/envelope_writer.h"

#include <cstdio>
#include <cstdlib>

namespace discveil {
namespace {

// Any end angle above this marks a closed entry.
constexpr double kClosedEndAbove = 719;

constexpr const char* kClosedCircleRecord = "ci %.12f %.12f %.12f\n";
constexpr const char* kArcRecord = "ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n";

// Whether two angles read back as one value once written with 12 decimals.
bool readBackEqual(double a, double b) {
    // The largest double in "%.12f" takes 309 digits, a sign, a point and 12 decimals.
    char first[400];
    char second[400];
    std::snprintf(first, sizeof first, "%.12f", a);
    std::snprintf(second, sizeof second, "%.12f", b);
    return std::strtod(first, nullptr) == std::strtod(second, nullptr);
}

bool isClosedCircle(const ArcTable& t, int i) {
    return t.EK0[i] > kClosedEndAbove && t.HP0[i] == 1;
}

// Writes entry i, in offset mode with its y raised by Amp; nothing for a
// removed entry. Replace mode writes y untouched (adding 0 would turn -0 into 0).
void writeEntry(Run& run, int i, bool offsetMode) {
    ArcTable& t = run.table;
    TextSink& fpw = run.sinks.fpw;
    const double y = offsetMode ? t.CY0[i] + run.settings.Amp : t.CY0[i];
    if (isClosedCircle(t, i)) {
        if (offsetMode && run.settings.isTest == 1) {
            fpw.print("# ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n", t.CX0[i], y, t.CR0[i],
                      t.SK0[i], t.EK0[i], 1.0, t.JK0[i]);
        }
        fpw.print(kClosedCircleRecord, t.CX0[i], y, t.CR0[i]);
        return;
    }
    if (t.CR0[i] == 0) return;
    // An arc clipped to (nearly) zero length shows nothing; written, a start
    // and end that read back equal would be a whole closed curve.
    if (t.EK0[i] <= kClosedEndAbove && readBackEqual(t.SK0[i], t.EK0[i])) return;
    if (t.EK0[i] > kClosedEndAbove) t.EK0[i] = 0;
    fpw.print(kArcRecord, t.CX0[i], y, t.CR0[i], t.SK0[i], t.EK0[i], t.HP0[i], t.JK0[i]);
}

}  // namespace

void Lcout(TextSink& fpw, int colour) { fpw.print("lc%d \n", colour); }
void Ltout(TextSink& fpw, int lineType) { fpw.print("lt%d \n", lineType); }

void CIE_ENV_OUT(Run& run) {
    const Attributes& a = run.attributes;
    ArcTable& t = run.table;
    TextSink& fpw = run.sinks.fpw;
    const int isTest = run.settings.isTest;
    if (run.settings.isMOTO == 1) {
        Lcout(fpw, a.COLORw);
        Ltout(fpw, a.TYPEw);
    } else {
        Lcout(fpw, a.COLORi);
        Ltout(fpw, a.TYPEi);
    }
    for (int i = 0; i < t.iCA; ++i) {
        if (t.iCDEL[i] == 1) {
            if (isTest == 1) {
                fpw.print("# xx ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n", t.CX0[i], t.CY0[i],
                          t.CR0[i], t.SK0[i], t.EK0[i], t.HP0[i], t.JK0[i]);
            }
            continue;
        }
        if (run.settings.isHD == 1) {
            writeEntry(run, i, false);
        } else if (run.settings.isHD == 0) {
            if (isTest == 1) fpw.print("#  CI_ENV_OUT  i(%d)  iCA(%d)\n", i, t.iCA);
            writeEntry(run, i, true);
        }
    }
}

void IniZokusei(Run& run) {
    const Attributes& a = run.attributes;
    TextSink& fpw = run.sinks.fpw;
    if (a.MOJIWi > 0) fpw.print("cn0 %.2f %.2f %.2f %d\n", a.MOJIWi, a.MOJIHi, a.MOJIDi, a.MOJICi);
    if (a.MOJISi != 0 && a.MOJISi <= 10) fpw.print("cn%d\n", a.MOJISi);
    fpw.print("lg%x\nly%x\nlt%d\nlc%d\n", static_cast<unsigned>(a.GROUPi),
              static_cast<unsigned>(a.LAYERi), a.TYPEi, a.COLORi);
}

}  // namespace discveil

#include "records/record_filter.h"

#include "occlusion/overlap_pass.h"
#include "records/field_scan.h"

namespace discveil {
namespace {

// Writes a line as it was read. A last line without a line end gets one:
// the records written after it must start on a line of their own.
void echo(Run& run, const std::string& line) {
    run.sinks.fpw.write(line.data(), line.size());
    if (line.empty() || line.back() != '\n') run.sinks.fpw.put("\n");
}

void takeFirstSeen(int& firstSeen, int value) {
    if (firstSeen == kUnsetAttribute) firstSeen = value;
}

void textStyle(Run& run, const std::string& line, char c2) {
    Attributes& a = run.attributes;
    if (run.settings.isHD == 1) echo(run, line);
    if (c2 == '0') {
        a.MOJIS = 0;
        double values[3] = {a.MOJI_W, a.MOJI_H, a.MOJI_D};
        const char* rest = nullptr;
        const int scanned = scanDoubles(line.c_str() + 3, values, 3, &rest);
        a.MOJI_W = values[0];
        a.MOJI_H = values[1];
        a.MOJI_D = values[2];
        if (scanned == 3) scanDecimal(rest, a.MOJI_C);
        if (a.MOJISi == kUnsetAttribute) {
            a.MOJISi = 0;
            a.MOJIWi = a.MOJI_W;
            a.MOJIHi = a.MOJI_H;
            a.MOJIDi = a.MOJI_D;
            a.MOJICi = a.MOJI_C;
        }
    } else {
        scanDecimal(line.c_str() + 2, a.MOJIS);
        takeFirstSeen(a.MOJISi, a.MOJIS);
    }
}

void attribute(Run& run, const std::string& line, char c1) {
    Attributes& a = run.attributes;
    const char* fields = line.c_str() + 2;
    switch (c1) {
        case 'g':
            scanHex(fields, a.GROUP);
            takeFirstSeen(a.GROUPi, a.GROUP);
            break;
        case 'y':
            scanHex(fields, a.LAYER);
            takeFirstSeen(a.LAYERi, a.LAYER);
            break;
        case 't':
            scanDecimal(fields, a.TYPE);
            takeFirstSeen(a.TYPEi, a.TYPE);
            break;
        default:
            scanDecimal(fields, a.COLOR);
            takeFirstSeen(a.COLORi, a.COLOR);
            break;
    }
    if (run.settings.isHD == 1) echo(run, line);
}

// A 3-value record is marked with this flatness until it is routed.
constexpr double kThreeValueMarker = -2;

void circleIntake(Run& run, const std::string& line, int lineIndex) {
    CurrentCircle& c = run.circle;
    const char* fields = line.c_str() + 2;
    if (__SPCNT(fields) == 3) {
        double values[3] = {c.CX, c.CY, c.CR};
        scanDoubles(fields, values, 3);
        c.CX = values[0];
        c.CY = values[1];
        c.CR = values[2];
        c.HP = kThreeValueMarker;
    } else {
        double values[7] = {c.CX, c.CY, c.CR, c.SK, c.EK, c.HP, c.JK};
        scanDoubles(fields, values, 7);
        c.CX = values[0];
        c.CY = values[1];
        c.CR = values[2];
        c.SK = values[3];
        c.EK = values[4];
        c.HP = values[5];
        c.JK = values[6];
    }
    run.table.iCi_cnt += 1;
    const int r = CI_PRO(run, lineIndex);
    if (run.settings.isHD == 1 && r == 1) echo(run, line);
}

char at(const std::string& line, std::size_t k) { return k < line.size() ? line[k] : '\0'; }

}  // namespace

int __SPCNT(const char* text) {
    int blanks = 0;
    const char* p = text;
    while (*p != '\0') {
        if (*p == ' ') ++blanks;
        ++p;
        if (*p == '\r' || *p == '\n') break;
    }
    return blanks;
}

int CI_PRO(Run& run, int lineIndex) {
    CurrentCircle& c = run.circle;
    if (run.settings.isTest == 2) run.sinks.out.put("###--- CI_PRO()\n");
    if (c.HP < 0) {
        c.HP = 1;
        c.SK = 0;
        c.EK = 0;
        c.JK = 0;
        return VORNAX(run, lineIndex, 1);
    }
    if (c.SK == c.EK) return VORNAX(run, lineIndex, 0);
    return 1;
}

void filterLine(Run& run, const std::string& line, int lineIndex) {
    const char c0 = at(line, 0);
    const char c1 = at(line, 1);
    const char c2 = at(line, 2);
    const bool replaceMode = run.settings.isHD == 1;
    if (c0 == 'h' && c1 == 'q' && replaceMode) {
        run.sinks.fpw.put("hd\n");
    } else if (c0 == 'h' && (c1 == 's' || c1 == 'c')) {
        // dropped in both modes
    } else if (c0 == '#' || c0 == 'z' || (c0 == 'b' && c1 == 'z')) {
        echo(run, line);
    } else if (c0 == 'c' && c1 == 'n') {
        textStyle(run, line, c2);
    } else if (c0 == 'c' && c1 == 'i') {
        circleIntake(run, line, lineIndex);
    } else if (c0 == 'l' && (c1 == 'g' || c1 == 'y' || c1 == 't' || c1 == 'c')) {
        attribute(run, line, c1);
    } else if (replaceMode) {
        echo(run, line);
    }
}

bool JW_PATTERN_HD_Ci(Run& run, LineReader& input, unsigned lineLimit) {
    std::string line;
    unsigned lineIndex = 0;
    while (lineIndex < lineLimit && input.next(line)) {
        filterLine(run, line, static_cast<int>(lineIndex));
        lineIndex += piecesOf(line.size());
    }
    return !input.failed();
}

}  // namespace discveil

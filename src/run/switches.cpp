#include "run/switches.h"

#include "records/field_scan.h"

namespace discveil {
namespace {

// Fixed settings that the option echo shows; no switch changes them.
constexpr int wLC1 = 1;
constexpr int wLC2 = 1;
constexpr int wCN = 2;

char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void opt(Settings& settings, const char* argument, TextSink& out, TextSink& err) {
    const char letter = argument[0] == '\0' ? '\0' : lowerCase(argument[1]);
    const char* value = (argument[0] == '\0' || argument[1] == '\0') ? "" : argument + 2;
    const bool hasValue = value[0] != '\0';
    switch (letter) {
        case 'a':
            if (hasValue) settings.Amp = switchNumber(value);
            break;
        case 'c':
            if (hasValue) settings.isMOTO = switchInteger(value) % 2;
            break;
        case 'h':
            if (hasValue) settings.isHD = (switchInteger(value) % 4 == 2) ? 1 : 0;
            break;
        case 't':
            settings.isTest = 0;
            if (value[0] == '1') settings.isTest = 1;
            if (value[0] == '2') settings.isTest = 2;
            if (value[0] == '3') settings.isTest = 3;
            break;
        case 'b':
        case 'd':
        case 'e':
        case 'm':
        case 's':
        case 'w':
            break;
        default:
            err.put("\n illegal Option.\n");
            break;
    }
    if (settings.isTest > 2) {
        out.put("# --- command line option ---------------\n");
        out.print("# --- wLC1=(%d)/(1--9)  wLC2=(%d)/(1--9)  wCN=(%d)/(0--9)\n", wLC1, wLC2, wCN);
    }
}

}  // namespace discveil

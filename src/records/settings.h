// Settings of one run, set only by the command-line switches.
#pragma once

namespace discveil {

struct Settings {
    int isHD = 1;       // output mode: 1 replace mode, 0 offset mode
    double Amp = 10.0;  // y offset of every record written in offset mode
    int isMOTO = 0;     // 1: headers carry the attributes captured at the first circle
    int isTest = 0;     // trace level 0 to 3
};

}  // namespace discveil

// Settings of one run, set only by the command-line switches.
#pragma once

namespace discveil {

// What becomes of the records the program does not take in.
enum class OutputMode {
    Offset,   // only comments, "z" and "bz" are echoed; arcs are written with y raised
    Replace,  // everything is echoed but the circles taken in; "hq" becomes "hd"
};

struct Settings {
    OutputMode mode = OutputMode::Replace;
    double yOffset = 10.0;                // added to every y the writer writes in offset mode
    bool headersFromFirstCircle = false;  // else the headers carry the first-seen attributes
    int traceLevel = 0;                   // 0 to 3
    // --all: every closed curve of a whole drawing is taken (no circle or
    // table limit), each written back under its own group, layer, line type
    // and colour.
    bool wholeDrawing = false;
    // --threads N: how many threads lay a whole drawing's groups of curves;
    // 0 lets the machine decide. Nothing else reads it.
    int threads = 0;
};

}  // namespace discveil

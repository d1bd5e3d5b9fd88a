// Attribute values kept by the record filter for the writer and the epilogue.
#pragma once

namespace discveil {

// Marks a first-seen attribute that no record has set yet.
inline constexpr int kUnsetAttribute = 20;

struct Attributes {
    // Last values, following every record.
    int COLOR = 1;
    int TYPE = 1;
    int LAYER = 0;
    int GROUP = 0;
    int MOJIS = 1;
    double MOJI_W = 0;
    double MOJI_H = 0;
    double MOJI_D = 0;
    int MOJI_C = 0;

    // First-seen values: taken only while the sentinel 20 stands in them.
    int COLORi = kUnsetAttribute;
    int TYPEi = kUnsetAttribute;
    int LAYERi = kUnsetAttribute;
    int GROUPi = kUnsetAttribute;
    int MOJISi = kUnsetAttribute;
    double MOJIWi = -20.0;
    double MOJIHi = 20.0;
    double MOJIDi = 20.0;
    int MOJICi = kUnsetAttribute;

    // Colour and line type current when the first circle was stored.
    int COLORw = 0;
    int TYPEw = 0;
};

}  // namespace discveil

// Attribute values kept by the record filter for the writer and the epilogue.
#pragma once

#include <vector>

namespace discveil {

// Marks a first-seen attribute that no record has set yet.
inline constexpr int kUnsetAttribute = 20;

// Colour, line type, layer, group and text style as records set them.
struct AttributeValues {
    int colour;
    int lineType;
    int layer;
    int group;
    int textStyle;
    double textWidth;  // of text style 0
    double textHeight;
    double textSpacing;
    int textColour;
};

// The group, layer, line type and colour in force at one place of the
// exchange file: the last of each that a record set, and which of them a
// record set at all (an attribute no record set is unset).
struct CurveAttributes {
    enum Kind : unsigned { kGroup = 1, kLayer = 2, kLineType = 4, kColour = 8 };
    int group = 0;
    int layer = 0;
    int lineType = 0;
    int colour = 0;
    unsigned set = 0;  // Kind bits

    bool has(Kind kind) const { return (set & kind) != 0; }
};

struct Attributes {
    // Following every record.
    AttributeValues last{1, 1, 0, 0, 1, 0, 0, 0, 0};
    // Taken only while the unset sentinel stands in them; the four values
    // of text style 0 go by the sentinel in textStyle.
    AttributeValues firstSeen{kUnsetAttribute,
                              kUnsetAttribute,
                              kUnsetAttribute,
                              kUnsetAttribute,
                              kUnsetAttribute,
                              -20.0,
                              20.0,
                              20.0,
                              kUnsetAttribute};
    // Colour and line type current when the first circle was stored.
    int colourAtFirstCircle = 0;
    int lineTypeAtFirstCircle = 0;
    // In force now, as the records read so far set them.
    CurveAttributes inForce;
    // The attributes under which curves were taken, each once: a curve's
    // attributeSet indexes this list.
    std::vector<CurveAttributes> ofCurves;
    bool changedSinceLastCurve = true;
};

}  // namespace discveil

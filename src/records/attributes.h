// Attribute values kept by the record filter for the writer and the epilogue.
#pragma once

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
};

}  // namespace discveil

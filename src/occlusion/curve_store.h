// The curves laid in arc tables, each once: centre, radius, flatness, tilt
// and attribute set. An entry of a table names its curve here, and a piece
// cut from an entry names its parent's curve, so a whole drawing keeps one
// shape per curve however often it is cut.
//
// A store may be shared read-only by several tables (each laying its own
// group of a drawing's curves, filled beforehand); a table made without
// one owns its own.
#pragma once

#include <cstdint>
#include <cstring>

#include "occlusion/block_array.h"
#include "records/curve.h"

namespace discveil {

// A curve takes 28 bytes: centre, radius and one word, its attribute set
// for a circle (flatness exactly 1, tilt exactly +0), else -1 - the slot of
// its flatness, tilt and attribute set among the ellipses'.
class CurveStore {
  public:
    using Id = std::int32_t;

    // Stores the shape and attribute set of `curve` (its angles are not
    // kept) and returns its id: 0, 1, 2 ... in the order of the calls.
    Id add(const Curve& curve) {
        centre_.growTo(size_ + 1);
        form_.growTo(size_ + 1);
        centre_[size_] = Centre{curve.x, curve.y, curve.radius};
        if (isPlainCircle(curve)) {
            form_[size_] = curve.attributeSet;
        } else {
            ellipses_.growTo(ellipseCount_ + 1);
            ellipses_[ellipseCount_] = Form{curve.flatness, curve.tilt, curve.attributeSet};
            form_[size_] = -1 - ellipseCount_++;
        }
        return size_++;
    }

    // The curve `id` with start and end 0.
    Curve shape(Id id) const {
        const Centre& c = centre_[id];
        const std::int32_t form = form_[id];
        Curve curve;
        curve.x = c.x;
        curve.y = c.y;
        curve.radius = c.radius;
        if (form >= 0) {
            curve.flatness = 1;
            curve.tilt = 0;
            curve.attributeSet = form;
        } else {
            const Form& f = ellipses_[-1 - form];
            curve.flatness = f.flatness;
            curve.tilt = f.tilt;
            curve.attributeSet = f.attributeSet;
        }
        return curve;
    }
    double x(Id id) const { return centre_[id].x; }
    double y(Id id) const { return centre_[id].y; }
    double radius(Id id) const { return centre_[id].radius; }

    // Whether curve `id` has exactly the shape and attribute set of `curve`,
    // bit for bit.
    bool holds(Id id, const Curve& curve) const {
        const Curve s = shape(id);
        return sameBits(s.x, curve.x) && sameBits(s.y, curve.y) &&
               sameBits(s.radius, curve.radius) && sameBits(s.flatness, curve.flatness) &&
               sameBits(s.tilt, curve.tilt) && s.attributeSet == curve.attributeSet;
    }

    int size() const { return size_; }
    // Curves that needed a slot of their own for flatness and tilt.
    int ellipses() const { return ellipseCount_; }

  private:
    struct Centre {
        double x;
        double y;
        double radius;
    };
    struct Form {
        double flatness;
        double tilt;
        int attributeSet;
    };

    static std::uint64_t bitsOf(double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    // Bit equality: -0 is not 0, and a NaN is itself.
    static bool sameBits(double a, double b) { return bitsOf(a) == bitsOf(b); }
    // Flatness 1 and tilt +0, bit for bit, and an attribute set that the
    // word can hold.
    static bool isPlainCircle(const Curve& c) {
        return sameBits(c.flatness, 1.0) && sameBits(c.tilt, 0.0) && c.attributeSet >= 0;
    }

    BlockArray<Centre> centre_;
    BlockArray<std::int32_t> form_;
    BlockArray<Form> ellipses_;
    int ellipseCount_ = 0;
    int size_ = 0;
};

}  // namespace discveil

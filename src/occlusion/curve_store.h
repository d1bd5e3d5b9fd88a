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
#include <unordered_map>
#include <vector>

#include "occlusion/block_array.h"
#include "records/curve.h"

namespace discveil {

class CurveStore {
  public:
    using Id = std::int32_t;

    // Stores the shape and attribute set of `curve` (its angles are not
    // kept) and returns its id: 0, 1, 2 ... in the order of the calls.
    Id add(const Curve& curve) {
        centre_.growTo(size_ + 1);
        form_.growTo(size_ + 1);
        centre_[size_] = Centre{curve.x, curve.y, curve.radius};
        form_[size_] = formOf(curve);
        return size_++;
    }

    // The curve `id` with start and end 0.
    Curve shape(Id id) const {
        const Centre& c = centre_[id];
        const Form& f = forms_[static_cast<std::size_t>(form_[id])];
        Curve curve;
        curve.x = c.x;
        curve.y = c.y;
        curve.radius = c.radius;
        curve.flatness = f.flatness;
        curve.tilt = f.tilt;
        curve.attributeSet = f.attributeSet;
        return curve;
    }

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
    // Distinct (flatness, tilt, attribute set) triples stored: few in a
    // drawing of circles, which is what keeps a curve at 28 bytes.
    int forms() const { return static_cast<int>(forms_.size()); }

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
    struct FormKey {
        std::uint64_t flatness;
        std::uint64_t tilt;
        int attributeSet;
        bool operator==(const FormKey& o) const {
            return flatness == o.flatness && tilt == o.tilt && attributeSet == o.attributeSet;
        }
    };
    struct FormHash {
        std::size_t operator()(const FormKey& k) const {
            std::uint64_t h = k.flatness * 0x9E3779B97F4A7C15ull;
            h ^= k.tilt + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
            h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.attributeSet)) *
                 0xC2B2AE3D27D4EB4Full;
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };

    static std::uint64_t bitsOf(double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    // Bit equality: -0 is not 0, and a NaN is itself.
    static bool sameBits(double a, double b) { return bitsOf(a) == bitsOf(b); }

    // The form of `curve`, stored on first sight; the last form looked up is
    // tried first (a drawing's curves mostly come in runs of one form).
    std::int32_t formOf(const Curve& curve) {
        const FormKey key{bitsOf(curve.flatness), bitsOf(curve.tilt), curve.attributeSet};
        if (lastForm_ >= 0 && lastKey_ == key) return lastForm_;
        auto found = formIds_.find(key);
        if (found == formIds_.end()) {
            const auto id = static_cast<std::int32_t>(forms_.size());
            forms_.push_back(Form{curve.flatness, curve.tilt, curve.attributeSet});
            found = formIds_.emplace(key, id).first;
        }
        lastKey_ = key;
        lastForm_ = found->second;
        return lastForm_;
    }

    BlockArray<Centre> centre_;
    BlockArray<std::int32_t> form_;
    std::vector<Form> forms_;
    std::unordered_map<FormKey, std::int32_t, FormHash> formIds_;
    FormKey lastKey_{0, 0, 0};
    std::int32_t lastForm_ = -1;
    int size_ = 0;
};

}  // namespace discveil

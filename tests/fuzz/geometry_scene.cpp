/*
 * Decodes a byte string into a small scene of closed curves by plain arithmetic, with no input
 * rejected. Two header bytes fix the scale, origin and number of curves, then each curve takes ten
 * bytes in a fixed order. Later curves may be placed relative to earlier ones, so the curves are
 * built in sequence and the list so far is part of the decoding.
 */
#include "geometry_scene.h"

#include <cmath>

namespace discveil::fuzz {
namespace {

constexpr double kPi = 3.14159265358979323846;

class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // A read past the end gives 0 and leaves data_ alone, so a short or empty input still decodes.
    unsigned byte() { return at_ < size_ ? data_[at_++] : (++at_, 0u); }
    unsigned word() {
        // The high byte is read in its own statement because the order of two calls within one sum
        // is unspecified.
        const unsigned high = byte();
        return high * 256 + byte();
    }
    double unit() { return word() / 65535.0; }  // [0, 1]

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

double flatnessOf(unsigned b) {
    if (b < 128) return 1;
    if (b < 144) return 0.57735026918962576;  // an isometric circle
    if (b < 152) return 0.99759;              // nearly round
    return 0.1 + 0.9 * (b - 152) / 103.0;
}

double tiltOf(unsigned b) {
    if (b < 64) return 0;
    if (b < 128) return 30.0 * ((b - 64) % 12) - 180;
    return -360 + 720 * (b - 128) / 127.0;
}

bool centredOnAnEarlierCurve(const std::vector<Curve>& earlier, const Curve& c) {
    for (const Curve& e : earlier) {
        if (e.x == c.x && e.y == c.y) return true;
    }
    return false;
}

}  // namespace

GeometryScene decodeScene(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    GeometryScene scene;
    const unsigned head = in.byte();
    // The second remainder folds 6 and 7 back to 0 and 1: a head of 5 gives R = 10^4, a head of 6
    // gives 0.1.
    const double R = std::pow(10.0, static_cast<int>(head % 8 % 6) - 1);
    scene.largestRadius = R;
    const double origins[4][2] = {{0, 0}, {3.7 * R, -2.9 * R}, {1000, -1000}, {100000, 100000}};
    const double* origin = origins[(head >> 3) & 3];
    scene.ellipsesAllowed = (head & 0x20) != 0;
    const unsigned counts = in.byte();
    const int count = 2 + static_cast<int>(counts % 5);
    const int level = static_cast<int>(counts / 5 % 8);
    scene.traceLevel = level < 5 ? 0 : level - 4;

    for (int i = 0; i < count; ++i) {
        // All ten bytes are read whatever the kind uses, so curve i starts at byte 2 + 10 * i.
        const unsigned placement = in.byte();
        const unsigned radiusWord = in.word();
        const double p = in.unit();
        const double q = in.unit();
        const unsigned flatByte = in.byte();
        const unsigned tiltByte = in.byte();
        const unsigned fine = in.byte();

        const int kind = i == 0 ? 0 : static_cast<int>(placement % 8);
        // The pointer stays valid because push_back comes last in the loop. The first curve is
        // forced to kind 0, so the kinds that use ref have one.
        const Curve* ref = i == 0 ? nullptr : &scene.curves[(placement / 8) % i];
        Curve c;
        if (radiusWord == 0 && ref) {
            c.radius = ref->radius;
        } else {
            // The exponent runs from nearly -1 up to 0, so 65535 gives R and 1 gives about R /
            // 250.
            c.radius = R * std::pow(250.0, radiusWord / 65535.0 - 1);
        }
        c.flatness = scene.ellipsesAllowed ? flatnessOf(flatByte) : 1;
        c.tilt = tiltOf(tiltByte);

        double distance = 0;
        const double direction = 2 * kPi * q;
        switch (kind) {
            case 2:
            case 3:
            case 4: {
                const double lo = 0.8 * std::fabs(c.radius - ref->radius);
                const double hi = 1.02 * (c.radius + ref->radius);
                distance = lo + (hi - lo) * p;
                break;
            }
            case 5:
                distance = 0;
                break;
            case 6:
                distance = p < 0.5 ? c.radius + ref->radius : std::fabs(c.radius - ref->radius);
                distance = std::fabs(distance + (static_cast<double>(fine) - 128) * 1e-6);
                break;
            case 7:
                distance = p < 0.5 ? c.radius + ref->radius - 3e-5 * fine / 255
                                   : std::fabs(c.radius - ref->radius) - 3e-5 * fine / 255;
                distance = std::fabs(distance);
                break;
            default:
                break;
        }
        if (kind < 2) {
            c.x = origin[0] + R * (2.4 * p - 1.2);
            c.y = origin[1] + R * (2.4 * q - 1.2);
            if (centredOnAnEarlierCurve(scene.curves, c)) {
                // Bytes past the end place every free curve at one corner.
                const double pAlong = std::fmod(p + 0.6180339887498949 * i, 1.0);
                // For zero bytes and i = 1 the fraction is 0.618, which puts x at 0.283 R from the
                // origin instead of -1.2 R.
                const double qAlong = std::fmod(q + 0.4142135623730950 * i, 1.0);
                c.x = origin[0] + R * (2.4 * pAlong - 1.2);
                c.y = origin[1] + R * (2.4 * qAlong - 1.2);
            }
        } else {
            c.x = ref->x + distance * std::cos(direction);
            c.y = ref->y + distance * std::sin(direction);
        }
        scene.curves.push_back(c);
    }
    return scene;
}

}  // namespace discveil::fuzz

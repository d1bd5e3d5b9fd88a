// Scenes of the geometry fuzz target: a few closed curves decoded from the
// input's bytes as numbers, every byte string a valid scene.
//
//   byte 0   bits 0-2  drawing size: the largest radius R is 10^(e - 1),
//                      e = bits mod 6, from 0.1 to 10000
//            bits 3-4  origin of the drawing: (0, 0), (3.7 R, -2.9 R),
//                      (1000, -1000) or (100000, 100000)
//            bit 5     ellipses allowed (otherwise every curve is a circle)
//   byte 1   curves: 2 + (b mod 5), 2 to 6; trace level: (b / 5) mod 8,
//            0 to 4 giving level 0 and 5 to 7 levels 1 to 3
//   then 10 bytes for each curve:
//     0      placement: kind = b mod 8, reference = an earlier curve,
//            (b / 8) mod (its index); the first curve is always free
//              0, 1     free: centre anywhere within 1.2 R of the origin
//                       (moved along by i times the golden ratio, i the
//                       curve's index, when that centre is an earlier
//                       curve's, as bytes past the end make it)
//              2, 3, 4  chained: centre at a distance from the reference's
//                       between 0.8 |r - rp| and 1.02 (r + rp), mostly crossing
//              5        concentric with the reference
//              6        touching the reference from outside or inside,
//                       give or take up to 1.28e-4
//              7        at the overlap test's margin: overlapping the
//                       reference, or inside it with a clearance, by 0 to 3e-5
//     1, 2   radius: 0 takes the reference's radius, otherwise from 0.004 R
//            to R, evenly on a log scale
//     3, 4   first position number: x (free) or the distance (chained, touching)
//     5, 6   second position number: y (free) or the direction
//     7      flatness, when ellipses are allowed: below 128 a circle, below
//            144 the isometric 1/sqrt(3), below 152 0.99759, else 0.1 to 1
//     8      tilt: below 64 none, below 128 a multiple of 30 degrees from
//            -180 to 150, else -360 to 360 degrees
//     9      fine position: the offset of kinds 6 and 7
// Bytes past the end of the input read as 0. Every value is finite, every
// radius positive and every flatness in (0, 1].
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/curve.h"

namespace discveil::fuzz {

inline constexpr std::size_t kSceneHeaderBytes = 2;
inline constexpr std::size_t kSceneCurveBytes = 10;

struct GeometryScene {
    double largestRadius = 1;
    bool ellipsesAllowed = false;
    int traceLevel = 0;
    std::vector<Curve> curves;  // closed: start and end 0
};

GeometryScene decodeScene(const std::uint8_t* data, std::size_t size);

}  // namespace discveil::fuzz

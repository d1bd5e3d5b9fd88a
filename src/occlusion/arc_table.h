// The arc table, the current circle, the scratch copy of the stored arc
// under comparison, and the angle primitives shared by the occlusion engine.
#pragma once

namespace discveil {

// The double nearest to pi.
inline constexpr double PAI = 3.141592653589793;

// The overlap pass takes no new circle once iCA has reached iCAMAX.
inline constexpr int iCAMAX = 30;
// Once more circle records than this have been read, no further circle is taken.
inline constexpr int iCi_cnt_MAX = 15;
// A pass over n <= 29 stored entries writes the current circle into entry n
// and may split each stored arc into up to three pieces (two hidden arcs of
// an ellipse taken out of it), appending two: at most 3n + 1 entries.
inline constexpr int kArcCapacity = iCAMAX + 2 * (iCAMAX - 1);

// The closed marker: an entry with these angles is a whole circle or ellipse.
inline constexpr double kClosedStart = 0.0;
inline constexpr double kClosedEnd = 720.0;

struct ArcTable {
    double CX0[kArcCapacity] = {};  // centre x
    double CY0[kArcCapacity] = {};  // centre y
    double CR0[kArcCapacity] = {};  // radius along the entry's own x axis; 0 marks removed
    double SK0[kArcCapacity] = {};  // start parameter angle, degrees
    double EK0[kArcCapacity] = {};  // end parameter angle, degrees
    double HP0[kArcCapacity] = {};  // flatness: y semi-axis / CR0
    double JK0[kArcCapacity] = {};  // tilt, degrees
    int iCDEL[kArcCapacity] = {};   // 1 when a later circle covers the entry entirely
    int iCA = 0;                    // entries in use
    int iCi_cnt = 0;                // circle records read so far, arcs included
};

// The circle record being processed.
struct CurrentCircle {
    double CX = 0;
    double CY = 0;
    double CR = 0;
    double SK = 0;
    double EK = 0;
    double HP = 0;
    double JK = 0;
};

// Geometry of the stored arc under comparison, copied at each comparison.
struct StoredCopy {
    double Dxy0[2] = {};
    double Dr0 = 0;
    double Dhen0 = 0;
    double Djik0 = 0;
};

// Rotates the pair src by angle radians into dst; src and dst may be the same.
void __ROT(const double* src, double angle, double* dst);

// Brings an angle in degrees into 0 to 360 by whole turns; both ends possible.
double K0to360(double angle);

// Turns a (start, end) pair in degrees into an increasing interval.
void __KSTEN(double* pair);

// Exchanges the two elements of a pair.
void __XSTEN(double* pair);

}  // namespace discveil

// Runs stacks of circles through the whole pass and judges the written arcs
// against the closed-form visible set (analytic.h).
//
// "Exactly right" for a stack means, for every circle the program took in:
//   - the union of the arcs written for it equals its outline minus the
//     union of the later discs, up to pieces no longer than the tolerance
//     (1e-4 drawing units of arc length by default): every end lies within
//     the tolerance of the true end, no visible part is lost, no covered
//     part is kept;
//   - its written arcs do not overlap one another by more than the tolerance;
//   - and every written record belongs to an input circle.
// An arc whose two ends are written equal counts as the whole circle, as it
// is read back.
// Circles that a table limit refused are left out of the stack (they are
// echoed, not drawn) and counted apart.
//
// When a stack is not exactly right, each wrong circle is explained by the
// pairs (that circle, a later circle) run on their own: what the program
// does to a pair does not depend on the rest of the stack, so a pair that
// comes out wrong on its own is the cause, and its geometry and the search's
// own report tell why. A wrong circle whose every pair is right on its own
// is an interaction between cuts, which nothing by design explains.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "analytic.h"
#include "pass/whole_pass.h"

namespace geomcheck {

// The default tolerance, drawing units.
inline constexpr Real kTolerance = 1e-4L;

// A small reproducible generator (the same numbers on every platform).
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();                      // [0, 1)
    double uniform(double lo, double hi);  // [lo, hi)
    int below(int n);                      // 0 .. n-1

  private:
    std::uint64_t state_;
};

// A random stack of 2 to 15 circles whose largest radius is `largestRadius`:
// mostly large and medium circles, some small ones (radius ratios below 1/80
// and 1/120 included), centres clustered or chained so that most neighbours
// overlap.
std::vector<Circle> randomStack(Random& random, double largestRadius);

// An exchange file of 3-value circle records, and the circles as the
// program reads them (each value rounded to `decimals` as written).
struct StackInput {
    std::vector<Circle> circles;
    std::string text;
};
StackInput makeStackInput(const std::vector<Circle>& circles, int decimals = 9);

// One circle record that the program wrote.
struct WrittenArc {
    int circle = -1;     // index of the input circle, -1 when none matches
    bool whole = false;  // a 3-value record
    double start = 0;    // 7-value record: start and end, degrees
    double end = 0;
    double flatness = 1;
    double tilt = 0;
    bool zeroLength = false;  // 7-value record with start equal to end

    // Its arc in radians, start ≤ end (whole circle: 0 .. 2π).
    std::pair<Real, Real> radians() const;
};

struct ProgramResult {
    std::vector<WrittenArc> arcs;
    int refused = 0;  // limit messages: circles not taken in
    std::string workFile;
    std::string standardOutput;
};

// Which of the program's paths a run takes: the two switches of the run.
struct Path {
    bool retry = true;       // a second attempt where the search made no cut
    bool checkCuts = false;  // every planned cut judged against the exact crossings
};
// The program as it was before every cut was checked, and as it is now.
inline constexpr Path kUnchecked{true, false};
inline constexpr Path kChecked{true, true};

// One whole pass in memory on the given path.
discveil::PassOutput runPass(const std::string& text, const discveil::Settings& settings,
                             Path path);

ProgramResult runProgram(const StackInput& input, Path path, int traceLevel = 0);
// The unchecked path, with or without the retry.
ProgramResult runProgram(const StackInput& input, bool retry, int traceLevel = 0);
ProgramResult parseResult(const std::string& workFile, const std::vector<Circle>& circles);

struct CircleCheck {
    ArcSet written;
    ArcSet expected;
    Real worstDifference = 0;  // longest piece of the symmetric difference, drawing units
    Real overlap = 0;          // written length beyond the measure of its union, drawing units
    int endsOff = 0;           // its arc ends not on a crossing with a later circle
    int midsInside = 0;        // its arc midpoints inside a later disc
    bool right = true;
};

// The direct checks on each written arc.
struct PointChecks {
    int ends = 0;        // end points of 7-value arcs
    int endsOff = 0;     // ... not within the tolerance of a crossing with a later circle
    int mids = 0;        // midpoints of written arcs
    int midsInside = 0;  // ... inside a later disc by more than the tolerance
    int zeroLength = 0;  // 7-value records with start equal to end
};

struct StackCheck {
    std::vector<CircleCheck> circles;  // one per accepted circle
    int accepted = 0;                  // circles taken in: the first ones of the stack
    int refused = 0;                   // circles refused at a limit: all after the accepted ones
    int strays = 0;                    // records that belong to no accepted circle
    PointChecks points;
    std::vector<int> wrongCircles;
    bool right = true;
};

StackCheck checkStack(const StackInput& input, const ProgramResult& result,
                      Real tolerance = kTolerance);

// Whether the path without the retry changes `stored` (cuts, hides or
// removes it) when `current` is laid over it, the two circles on their own.
bool plainPathCuts(const Circle& stored, const Circle& current);

// Why a pair (stored circle, later circle) comes out wrong on its own.
enum class Finding {
    MarginApart,      // overlap below 1e-5: the overlap test counts them apart
    MarginInside,     // inside with clearance below 1e-5, left visible
    NoCoarseSample,   // radius ratio below 1/120: the coarse scan has no sample
    SmallRatio,       // radius ratio below 1/80: refinement passes 2 and 3 see nothing
    ShallowMissed,    // crossing angle below 0.1 rad: the search never comes within 1e-5
    ScaleMissed,      // larger radius beyond 50: the absolute thresholds are not reached
    ThresholdMissed,  // the search never comes within 1e-5, neither shallow nor large
    OneCrossing,      // the valid entries all lie at one crossing: no partner
    RetryTangent,     // retry: the two crossings lie within 1e-5 (near-tangency)
    RetryMissed,      // retry ran where it should cut and did not
    RetryWrong,       // retry cut or hid, and the result is wrong
    CutOneCrossing,   // cut between two refinements of one crossing (or a tangency)
    CutTurnsApart,    // cut between one crossing and itself a whole turn away
    CutImprecise,     // cut right to within the search's resolution, 1e-5 / sin(crossing angle)
    CutWrong,         // cut at wrong places otherwise
    WronglyHidden,    // hidden or removed although partly visible
    Interaction,      // every pair is right on its own, the stack is not
};
const char* findingName(Finding finding);

struct PairFinding {
    int stored = -1;  // index in the stack (-1 for Interaction)
    int current = -1;
    Finding finding = Finding::Interaction;
    bool plainCut = false;  // the path without the retry cut this pair
    Real crossing = 0;      // crossing angle of the pair, radians
};

// Explains every wrong circle of a stack checked with `retry`.
std::vector<PairFinding> explainStack(const StackInput& input, const StackCheck& check, bool retry,
                                      Real tolerance = kTolerance);

// A finding that the retry leaves by design: what the overlap test never
// hands over, a near-tangency, or a cut that the path without the retry made.
bool allowedWithRetry(const PairFinding& finding);
// A finding that the path without the retry has by design: all but an
// interaction and a retry finding.
bool allowedWithoutRetry(const PairFinding& finding);

// Counts over many stacks.
struct Tally {
    int stacks = 0;
    int right = 0;
    int refusedStacks = 0;  // stacks with circles refused at a limit
    int zeroLength = 0;
    int endsOff = 0;                    // arc ends not on a true crossing
    int midsInside = 0;                 // arc midpoints inside a later disc
    std::map<Finding, int> pairs;       // failing pairs per finding
    std::map<Finding, int> stacksWith;  // stacks with at least one such pair
    void add(const StackCheck& check, const std::vector<PairFinding>& findings);
};

// "share right" and the findings, one per line.
void printTally(std::ostream& os, const std::string& title, const Tally& tally);

// Writes value with `decimals` decimals into text, as an input record holds
// it, and returns the value read back from that text.
double rounded(double value, int decimals, std::string& text);

}  // namespace geomcheck

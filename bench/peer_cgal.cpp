// The occlusion job done exactly, with CGAL's circular kernel: the yardstick
// of scripts/bench/compare-peer.sh for what an exact geometry library costs.
//
//   peer_cgal [--stats] [--repeat N] [EXCHANGE]
//
// It reads an exchange file (JWC_TEMP.TXT in the current folder by default)
// and lays every closed circle as a disc on the ones before it, in file
// order. Each curve's visible part is a list of exact circular arcs on its
// circle; every coordinate read is taken as the exact rational value of the
// double it parses to, and the crossings of two circles are exact algebraic
// points (coordinates of the form a + b sqrt(c), c rational). For each new
// disc, every earlier curve that still has a visible part is compared with
// it (no pair is skipped): a curve without two distinct crossings is hidden
// when a rational point of it lies inside the new disc and kept otherwise;
// a crossed curve loses the arc between the crossings that lies inside the
// disc, each of its visible arcs split where a crossing falls inside it.
// Every decision is an exact predicate: equality of points and whether a
// point lies on an arc.
//
// Output, like bench/peer_shapely.py's: every record but the closed circles
// echoed in order, then one "ci" record per visible arc ("ci x y r" for a
// circle left whole), angles in degrees rounded from the exact points, the
// work file JWC_TEMP.$$$ flushed to disk and renamed over the exchange file.
// Ellipses are beyond a circular kernel: an input with a full ellipse is
// refused (status 3). Not reproduced, as in the Shapely peer: discveil's
// limits, the reuse of earlier values for fields that do not parse, the
// switches.
//
// --stats prints the counts, the visible length and the time of each phase
// on standard error; --repeat N runs the geometry N times in the process and
// reports the median of those times as the geometry's (what a pass in memory
// costs, without the process start).
#include <CGAL/Exact_circular_kernel_2.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using CK = CGAL::Exact_circular_kernel_2;
using FT = CK::FT;
using Point = CK::Point_2;
using Circle = CK::Circle_2;
using ArcPoint = CK::Circular_arc_point_2;
using Arc = CK::Circular_arc_2;
using Clock = std::chrono::steady_clock;

struct Curve {
    double x, y, r;
    Circle circle;
};

// What is still drawn of one curve: the whole circle, or arcs on it, each
// counterclockwise from its source to its target.
struct Visible {
    bool whole = true;
    std::vector<Arc> arcs;
    bool empty() const { return !whole && arcs.empty(); }
};

// A closed circle from the fields after "ci"; ellipses are reported.
enum class Record { Other, Circle, Ellipse };

Record parseClosed(const std::string& line, double& x, double& y, double& r) {
    std::istringstream fields(line.substr(2));
    std::vector<double> v;
    std::string field;
    while (fields >> field) {
        char* end = nullptr;
        const double value = std::strtod(field.c_str(), &end);
        if (end == field.c_str() || *end != '\0') return Record::Other;
        v.push_back(value);
    }
    if (v.size() == 3 && v[2] > 0) {
        x = v[0], y = v[1], r = v[2];
        return Record::Circle;
    }
    if (v.size() == 7 && v[3] == v[4] && v[5] != 0 && v[2] > 0) {
        if (v[5] != 1) return Record::Ellipse;
        x = v[0], y = v[1], r = v[2];
        return Record::Circle;
    }
    return Record::Other;
}

// Four rational points of a circle: the ends of its axes.
std::vector<Point> axisPoints(const Curve& c) {
    const FT cx(c.x), cy(c.y), r(c.r);
    return {Point(cx + r, cy), Point(cx - r, cy), Point(cx, cy + r), Point(cx, cy - r)};
}

// Whether a point of an arc's circle lies on the arc, ends included.
bool onArc(const Arc& arc, const ArcPoint& p) { return CK().has_on_2_object()(arc, p); }

// Whether a rational point lies strictly inside a circle.
bool strictlyInside(const Point& p, const Circle& disc) {
    return disc.bounded_side(p) == CGAL::ON_BOUNDED_SIDE;
}

// The common points of two different circles: with `touching`, the points
// where they touch too, else only those where they cross.
std::vector<ArcPoint> commonPoints(const Circle& a, const Circle& b, bool touching) {
    using Result = typename CGAL::CK2_Intersection_traits<CK, Circle, Circle>::type;
    std::vector<Result> found;
    CGAL::intersection(a, b, std::back_inserter(found));
    std::vector<ArcPoint> points;
    for (const Result& r : found) {
        if (const auto* p = boost::get<std::pair<ArcPoint, unsigned>>(&r)) {
            if (p->second == 1 || touching) points.push_back(p->first);
        }
    }
    return points;
}

std::vector<ArcPoint> crossings(const Circle& a, const Circle& b) {
    return commonPoints(a, b, false);
}
std::vector<ArcPoint> crossingsOrTouch(const Circle& a, const Circle& b) {
    return commonPoints(a, b, true);
}

// The arcs of `piece` outside the arc `inside` = (a -> b) of the same circle.
void outsidePart(const Circle& circle, const Arc& piece, const ArcPoint& a, const ArcPoint& b,
                 const Arc& inside, std::vector<Arc>& out) {
    const ArcPoint& s = piece.source();
    const ArcPoint& t = piece.target();
    auto interior = [&](const ArcPoint& p) { return p != s && p != t && onArc(piece, p); };
    // The breakpoints in their order along the piece.
    std::vector<ArcPoint> cuts{s};
    const bool hasA = interior(a);
    const bool hasB = interior(b);
    if (hasA && hasB) {
        const bool aFirst = onArc(Arc(circle, s, b), a);
        cuts.push_back(aFirst ? a : b);
        cuts.push_back(aFirst ? b : a);
    } else if (hasA) {
        cuts.push_back(a);
    } else if (hasB) {
        cuts.push_back(b);
    }
    cuts.push_back(t);
    // Between two breakpoints the piece lies wholly inside the disc or
    // wholly outside it: the arc from a on is inside, from b on outside, and
    // one from any other point is as that point is.
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const ArcPoint& u = cuts[k];
        const bool in = u == a || (u != b && onArc(inside, u));
        if (!in) out.emplace_back(circle, u, cuts[k + 1]);
    }
}

// Lays the disc of `top` over what is visible of `below`.
void lay(const Curve& top, const Curve& below, Visible& seen) {
    if (top.circle == below.circle) {  // the same circle: covered
        seen.whole = false;
        seen.arcs.clear();
        return;
    }
    const std::vector<ArcPoint> points = crossings(below.circle, top.circle);
    if (points.size() < 2) {
        // Apart, touching or one inside the other: the whole curve lies on
        // one side, told by a point of it that is no touching point.
        std::vector<ArcPoint> touching = crossingsOrTouch(below.circle, top.circle);
        for (const Point& m : axisPoints(below)) {
            if (std::find(touching.begin(), touching.end(), ArcPoint(m)) != touching.end())
                continue;
            if (strictlyInside(m, top.circle)) {
                seen.whole = false;
                seen.arcs.clear();
            }
            break;
        }
        return;
    }
    // The inside arc is the one of (p -> q), (q -> p) that a point of the
    // curve inside the disc lies on; the arc between the crossings that
    // holds a rational point tells which by that point's side.
    const ArcPoint &p = points[0], &q = points[1];
    const Arc pq(below.circle, p, q);
    bool pqInside = false;
    for (const Point& m : axisPoints(below)) {
        const ArcPoint am(m);
        if (am == p || am == q) continue;
        pqInside = onArc(pq, am) == strictlyInside(m, top.circle);
        break;
    }
    const ArcPoint& a = pqInside ? p : q;
    const ArcPoint& b = pqInside ? q : p;
    const Arc inside = pqInside ? pq : Arc(below.circle, q, p);
    std::vector<Arc> kept;
    if (seen.whole) {
        kept.emplace_back(below.circle, b, a);
        seen.whole = false;
    } else {
        for (const Arc& piece : seen.arcs) outsidePart(below.circle, piece, a, b, inside, kept);
    }
    seen.arcs = std::move(kept);
}

struct Stats {
    std::size_t pairs = 0;
};

std::vector<Visible> occlude(const std::vector<Curve>& curves, Stats& stats) {
    std::vector<Visible> visible;
    visible.reserve(curves.size());
    for (std::size_t k = 0; k < curves.size(); ++k) {
        for (std::size_t j = 0; j < k; ++j) {
            if (visible[j].empty()) continue;
            lay(curves[k], curves[j], visible[j]);
            ++stats.pairs;
        }
        visible.emplace_back();
    }
    return visible;
}

double degrees(const Curve& c, const ArcPoint& p) {
    const double t = std::atan2(CGAL::to_double(p.y()) - c.y, CGAL::to_double(p.x()) - c.x) *
                     180.0 / 3.141592653589793;
    return t < 0 ? t + 360.0 : t;
}

std::string format(const char* f, double a, double b, double c) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, f, a, b, c);
    return buffer;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    bool stats = false;
    int repeat = 1;
    const char* exchange = "JWC_TEMP.TXT";
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--stats") == 0) {
            stats = true;
        } else if (std::strcmp(argv[k], "--repeat") == 0 && k + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++k]));
        } else {
            exchange = argv[k];
        }
    }

    const Clock::time_point readStart = Clock::now();
    std::ifstream file(exchange, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "peer_cgal: cannot read %s\n", exchange);
        return 1;
    }
    const std::string data((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::vector<std::string> echoed;
    std::vector<Curve> curves;
    std::size_t at = 0;
    while (at < data.size()) {
        std::size_t end = data.find('\n', at);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        double x = 0, y = 0, r = 0;
        const Record kind = line.rfind("ci", 0) == 0 ? parseClosed(line, x, y, r) : Record::Other;
        if (kind == Record::Ellipse) {
            std::fprintf(stderr, "peer_cgal: a full ellipse, beyond circular arcs: %s\n",
                         line.c_str());
            return 3;
        }
        if (kind == Record::Circle) {
            curves.push_back({x, y, r, Circle(Point(FT(x), FT(y)), FT(r) * FT(r))});
        } else {
            echoed.push_back(std::move(line));
        }
    }
    const double readMs = millisecondsSince(readStart);

    Stats counts;
    std::vector<Visible> visible;
    std::vector<double> geometryMs;
    for (int k = 0; k < repeat; ++k) {
        counts = Stats();
        const Clock::time_point start = Clock::now();
        visible = occlude(curves, counts);
        geometryMs.push_back(millisecondsSince(start));
    }
    std::sort(geometryMs.begin(), geometryMs.end());

    const Clock::time_point writeStart = Clock::now();
    std::string out;
    for (const std::string& line : echoed) out += line + "\r\n";
    std::size_t arcs = 0;
    double length = 0;
    for (std::size_t k = 0; k < curves.size(); ++k) {
        const Curve& c = curves[k];
        if (visible[k].whole) {
            out += format("ci %.12f %.12f %.12f", c.x, c.y, c.r) + "\r\n";
            length += 2 * 3.141592653589793 * c.r;
            ++arcs;
            continue;
        }
        for (const Arc& arc : visible[k].arcs) {
            double start = degrees(c, arc.source());
            const double end = degrees(c, arc.target());
            if (end <= start) start -= 360.0;
            out += format("ci %.12f %.12f %.12f", c.x, c.y, c.r) +
                   format(" %.12f %.12f %.6f", start, end, 1.0) + " 0.000000\r\n";
            length += c.r * (end - start) * 3.141592653589793 / 180.0;
            ++arcs;
        }
    }
    const int fd = open("JWC_TEMP.$$$", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size()) ||
        fsync(fd) != 0 || close(fd) != 0 || std::rename("JWC_TEMP.$$$", exchange) != 0) {
        std::fprintf(stderr, "peer_cgal: cannot write the result\n");
        return 1;
    }
    const double writeMs = millisecondsSince(writeStart);

    if (stats) {
        std::fprintf(stderr,
                     "peer: %zu closed curves, %zu differences, %zu visible pieces, visible length "
                     "%.9f\n",
                     curves.size(), counts.pairs, arcs, length);
        std::fprintf(stderr, "peer: read %.3f ms, geometry %.3f ms, write %.3f ms\n", readMs,
                     geometryMs[geometryMs.size() / 2], writeMs);
    }
    return 0;
}

// Whole drawings made for the tests: site plans of trees, piping plans of
// flanges with insulation rings and bolt circles, isometric ellipses. Each
// drawing is the exchange file's text and, for every closed curve in it, its
// record's numbers and the attributes in force when it was read.
#pragma once

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace discveil {
namespace drawings {

struct DrawnCurve {
    double x, y, radius, flatness, tilt;
    std::string key;  // "x y r" as the writer prints them (12 decimals)
    // The last group, layer, line type and colour read before it (-1: none).
    int group = -1, layer = -1, lineType = -1, colour = -1;
};

struct Drawing {
    std::string text;
    std::vector<DrawnCurve> curves;
};

inline std::string keyOf(double x, double y, double r) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.12f %.12f %.12f", x, y, r);
    return buffer;
}

class Maker {
  public:
    explicit Maker(unsigned seed) : random_(seed) {}

    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }
    // A number as the records carry it, 3 decimals, and its value.
    double rounded(double v) { return std::round(v * 1000) / 1000; }

    void line(const std::string& text) { drawing_.text += text + "\n"; }
    void group(int g) { attribute("lg%x", g, group_); }
    void layer(int l) { attribute("ly%x", l, layer_); }
    void lineType(int t) { attribute("lt%d", t, lineType_); }
    void colour(int c) { attribute("lc%d", c, colour_); }

    void circle(double x, double y, double r) { curve(x, y, r, 1, 0, false); }
    void ellipse(double x, double y, double r, double flatness, double tilt) {
        curve(x, y, r, flatness, tilt, true);
    }

    Drawing take() { return std::move(drawing_); }

  private:
    void attribute(const char* format, int value, int& held) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, format, value);
        line(buffer);
        held = value;
    }
    void curve(double x, double y, double r, double flatness, double tilt, bool sevenValues) {
        x = rounded(x);
        y = rounded(y);
        r = rounded(r);
        char buffer[160];
        if (sevenValues) {
            std::snprintf(buffer, sizeof buffer, "ci %.3f %.3f %.3f 0 0 %.5f %.0f", x, y, r,
                          flatness, tilt);
        } else {
            std::snprintf(buffer, sizeof buffer, "ci %.3f %.3f %.3f", x, y, r);
        }
        line(buffer);
        DrawnCurve c{x, y, r, flatness, tilt, keyOf(x, y, r)};
        c.group = group_;
        c.layer = layer_;
        c.lineType = lineType_;
        c.colour = colour_;
        drawing_.curves.push_back(c);
    }

    std::mt19937 random_;
    Drawing drawing_;
    int group_ = -1, layer_ = -1, lineType_ = -1, colour_ = -1;
};

// Trees of radius 3 to 8 on a square sheet sized so that each meets about
// three others; the layer changes every 40 trees and the colour every 25.
inline Drawing sitePlan(int trees, unsigned seed) {
    Maker m(seed);
    const double meet = 121 + 25.0 / 6;  // the mean of (r1 + r2)^2
    const double side = std::sqrt(trees * 3.14159 * meet / 3);
    m.line("hq");
    m.group(0);
    m.lineType(1);
    for (int k = 0; k < trees; ++k) {
        if (k % 40 == 0) m.layer(k / 40 % 16);
        if (k % 25 == 0) m.colour(2 + k / 25 % 7);
        m.circle(m.uniform(0, side), m.uniform(0, side), m.uniform(3, 8));
    }
    return m.take();
}

// Flanges along runs, 9 or 13 apart (the rings of flanges 9 apart cross):
// an insulation ring of radius 6, the flange of radius 5 and a bolt circle
// of eight bolts; a layer a run, a line type for the bolts.
inline Drawing pipingPlan(int flanges, unsigned seed) {
    Maker m(seed);
    m.line("hq");
    m.group(1);
    m.colour(3);
    const int perRun = 20;
    const double side = 11.0 * perRun;
    const double pi = 3.14159265358979;
    for (int made = 0, run = 0; made < flanges; ++run) {
        m.layer(run % 16);
        const bool horizontal = run % 2 == 0;
        const double across = m.uniform(0, side);
        const double from = m.uniform(-side / 2, side / 2) + run / 2 * 8.0;
        double along = from;
        for (int k = 0; k < perRun && made < flanges; ++k, ++made) {
            along += m.uniform(0, 1) < 0.5 ? 9 : 13;
            const double x = horizontal ? along : across;
            const double y = horizontal ? across : along;
            m.lineType(1);
            m.circle(x, y, 6);
            m.circle(x, y, 5);
            m.lineType(2);
            for (int b = 0; b < 8; ++b) {
                const double a = 2 * pi * b / 8 + pi / 8;
                m.circle(x + 4 * std::cos(a), y + 4 * std::sin(a), 0.4);
            }
        }
    }
    return m.take();
}

// Ellipses of flatness 0.57735 tilted 0, 60 or 120 degrees, semi-axes 4 to
// 10, about three neighbours each; a group a hundred.
inline Drawing isometric(int count, unsigned seed) {
    Maker m(seed);
    const double meet = 14.0 * 14 + 6;
    const double side = std::sqrt(count * 3.14159 * meet / 3);
    m.line("hq");
    m.lineType(1);
    m.colour(5);
    for (int k = 0; k < count; ++k) {
        if (k % 100 == 0) m.group(k / 100);
        const double tilt = 60.0 * (k % 3);
        m.ellipse(m.uniform(0, side), m.uniform(0, side), m.uniform(4, 10), 0.57735, tilt);
    }
    return m.take();
}

}  // namespace drawings
}  // namespace discveil

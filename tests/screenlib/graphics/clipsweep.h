#pragma once
// The line-clip sweep shared by the test and its bench: seeded segments
// aimed at the clip rectangle's edges and corners (steep, shallow, through
// a corner, along an edge, points, ends inside and outside, reaching from a
// tenth of the area to a thousand times it, in user units of 1 to 1e6),
// drawn on one device each, and what each device drew for each segment
// checked against clip_ref.py's exact clip.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "screenlib/graphics/zgraphics.h"

namespace clipsweep {

// A segment in user units and the user range it is drawn in.
struct Segment {
    float ux1 = 0, uy1 = 0, ux2 = 0, uy2 = 0;
    float umin = 0, vmin = 0, umax = 1, vmax = 1;
    int kind = 0;
};

// What clip_ref.py says of a segment (device units).
struct Reference {
    int verdict = 0;  // 2 must be drawn, 1 either way, 0 must not be drawn
    double c[4] = {};  // part inside the clip rectangle
    double v[4] = {};  // part inside the visibility rectangle
};

// A drawn piece, device units.
struct Piece {
    double x1, y1, x2, y2;
};

inline const char* kindName(int k) {
    static const char* const names[] = {"random",        "steep",         "shallow",
                                        "through corner", "through edge", "point",
                                        "along edge",    "straddling",    "one end far",
                                        "just outside"};
    return names[k % 10];
}

// N segments for the current clip rectangle, from SEED.
inline std::vector<Segment> makeSegments(unsigned seed, int n) {
    const GrState& s = IGRSTAT;
    std::mt19937 rng(seed);
    auto U = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto I = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const double X1 = s.CLIPX1, Y1 = s.CLIPY1, X2 = s.CLIPX2, Y2 = s.CLIPY2;
    const double W = X2 - X1, H = Y2 - Y1, M = std::max(W, H);
    std::vector<Segment> out;
    for (int k = 0; k < n; ++k) {
        Segment g;
        g.kind = k % 10;
        const double reach = M * std::pow(10.0, U(-1.0, 3.0));
        const double ang = U(0.0, 6.283185307179586);
        double x1, y1, x2, y2;
        auto edgeValue = [&](bool xaxis) {
            const double lo = xaxis ? X1 : Y1, hi = xaxis ? X2 : Y2;
            switch (I(0, 4)) {
                case 0: return lo;
                case 1: return hi;
                case 2: return lo + U(-1e-3, 1e-3);
                case 3: return hi + U(-1e-3, 1e-3);
                default: return U(lo, hi);
            }
        };
        switch (g.kind) {
            case 0:
                x1 = U(X1 - W, X2 + W), y1 = U(Y1 - H, Y2 + H);
                x2 = U(X1 - W, X2 + W), y2 = U(Y1 - H, Y2 + H);
                break;
            case 1: {  // steep: a tiny x range, the y range across an edge
                const double x = edgeValue(true), d = U(0.0, 1.0) < 0.5 ? 0.0 : std::pow(10.0, U(-6, -1));
                x1 = x - d * U(0, 1), x2 = x + d * U(0, 1);
                y1 = U(Y1 - reach, Y2 + reach), y2 = U(Y1 - reach, Y2 + reach);
                break;
            }
            case 2: {
                const double y = edgeValue(false), d = U(0.0, 1.0) < 0.5 ? 0.0 : std::pow(10.0, U(-6, -1));
                y1 = y - d * U(0, 1), y2 = y + d * U(0, 1);
                x1 = U(X1 - reach, X2 + reach), x2 = U(X1 - reach, X2 + reach);
                break;
            }
            case 3: {  // through (or just past) a corner
                const double cx = I(0, 1) ? X2 : X1, cy = I(0, 1) ? Y2 : Y1;
                const double px = cx + (I(0, 2) ? 0.0 : U(-1e-3, 1e-3)),
                             py = cy + (I(0, 2) ? 0.0 : U(-1e-3, 1e-3));
                const double a = U(0, reach), b = U(0, reach);
                x1 = px - a * std::cos(ang), y1 = py - a * std::sin(ang);
                x2 = px + b * std::cos(ang), y2 = py + b * std::sin(ang);
                break;
            }
            case 4: {  // through a point on an edge
                double px, py;
                if (I(0, 1)) px = I(0, 1) ? X1 : X2, py = U(Y1, Y2);
                else py = I(0, 1) ? Y1 : Y2, px = U(X1, X2);
                const double a = U(0, reach) * (I(0, 3) ? 1.0 : 0.0), b = U(0, reach);
                x1 = px - a * std::cos(ang), y1 = py - a * std::sin(ang);
                x2 = px + b * std::cos(ang), y2 = py + b * std::sin(ang);
                break;
            }
            case 5:  // a point: inside, on an edge, outside
                x1 = x2 = I(0, 2) ? edgeValue(true) : U(X1 - W, X2 + W);
                y1 = y2 = I(0, 2) ? edgeValue(false) : U(Y1 - H, Y2 + H);
                break;
            case 6:  // along an edge, or just off it
                if (I(0, 1)) {
                    x1 = x2 = edgeValue(true);
                    y1 = U(Y1 - reach, Y2 + reach), y2 = U(Y1 - reach, Y2 + reach);
                } else {
                    y1 = y2 = edgeValue(false);
                    x1 = U(X1 - reach, X2 + reach), x2 = U(X1 - reach, X2 + reach);
                }
                break;
            case 7: {  // ends a hair to either side of a whole unit, one far out
                const double e = std::pow(10.0, U(-5, -2));
                const bool up = I(0, 1) != 0;
                if (I(0, 1)) {
                    const double x = std::floor(U(X1, X2)) + 1.0;
                    x1 = x - e, x2 = x + e, y1 = U(Y1, Y2), y2 = up ? Y2 + U(1, reach) : Y1 - U(1, reach);
                } else {
                    const double y = std::floor(U(Y1, Y2)) + 1.0;
                    y1 = y - e, y2 = y + e, x1 = U(X1, X2), x2 = up ? X2 + U(1, reach) : X1 - U(1, reach);
                }
                if (I(0, 1)) std::swap(x1, x2), std::swap(y1, y2);
                break;
            }
            case 8:
                x1 = U(X1, X2), y1 = U(Y1, Y2);
                x2 = x1 + reach * std::cos(ang) * 10.0, y2 = y1 + reach * std::sin(ang) * 10.0;
                if (I(0, 1)) std::swap(x1, x2), std::swap(y1, y2);
                break;
            default: {  // just outside an edge, parallel or slanting away
                const double gap = std::pow(10.0, U(-2.5, 0.5));
                const double t1 = U(-reach, reach), t2 = U(-reach, reach);
                switch (I(0, 3)) {
                    case 0: x1 = X1 - gap, x2 = X1 - gap - U(0, reach), y1 = Y1 + t1, y2 = Y1 + t2; break;
                    case 1: x1 = X2 + gap, x2 = X2 + gap + U(0, reach), y1 = Y1 + t1, y2 = Y1 + t2; break;
                    case 2: y1 = Y1 - gap, y2 = Y1 - gap - U(0, reach), x1 = X1 + t1, x2 = X1 + t2; break;
                    default: y1 = Y2 + gap, y2 = Y2 + gap + U(0, reach), x1 = X1 + t1, x2 = X1 + t2; break;
                }
                if (I(0, 1)) std::swap(x1, x2), std::swap(y1, y2);
                break;
            }
        }
        // User units of 1 to 1e6 across the area, from a start of their own.
        const double su = std::pow(10.0, U(0, 6)), sv = std::pow(10.0, U(0, 6));
        g.umin = float(U(-su, su));
        g.vmin = float(U(-sv, sv));
        g.umax = float(double(g.umin) + su);
        g.vmax = float(double(g.vmin) + sv);
        const double ku = (double(g.umax) - double(g.umin)) / W, kv = (double(g.vmax) - double(g.vmin)) / H;
        g.ux1 = float((x1 - X1) * ku + g.umin);
        g.uy1 = float((y1 - Y1) * kv + g.vmin);
        g.ux2 = float((x2 - X1) * ku + g.umin);
        g.uy2 = float((y2 - Y1) * kv + g.vmin);
        // A point stays a point.
        if (x1 == x2) g.ux2 = g.ux1;
        if (y1 == y2) g.uy2 = g.uy1;
        out.push_back(g);
    }
    return out;
}

// The segment's ends in device units as the library works them out.
inline void deviceEnds(const Segment& g, float& x1, float& y1, float& x2, float& y2) {
    ZGrUserUnits(g.umin, g.vmin, g.umax, g.vmax);
    ZGrUnitsToDevice(g.ux1, g.uy1, x1, y1);
    ZGrUnitsToDevice(g.ux2, g.uy2, x2, y2);
}

inline void draw(const Segment& g) {
    ZGrUserUnits(g.umin, g.vmin, g.umax, g.vmax);
    ZGrLineUser(g.ux1, g.uy1, g.ux2, g.uy2);
}

// The line of clip_ref.py for segment G.
inline std::string referenceLine(const Segment& g) {
    const GrState& s = IGRSTAT;
    float x1, y1, x2, y2;
    deviceEnds(g, x1, y1, x2, y2);
    const float v[12] = {s.CLIPX1, s.CLIPY1, s.CLIPX2, s.CLIPY2, s.VISX1, s.VISY1,
                         s.VISX2,  s.VISY2,  x1,       y1,       x2,       y2};
    std::string line;
    char buf[64];
    for (float f : v) {
        std::snprintf(buf, sizeof buf, "%a ", double(f));
        line += buf;
    }
    return line;
}

inline std::vector<Reference> parseReferences(const std::string& text) {
    std::vector<Reference> r;
    std::istringstream in(text);
    for (Reference e; in >> e.verdict >> e.c[0] >> e.c[1] >> e.c[2] >> e.c[3] >> e.v[0] >> e.v[1] >>
                      e.v[2] >> e.v[3];)
        r.push_back(e);
    return r;
}

// Distance from (px, py) to the segment a.
inline double distance(double px, double py, const double* a) {
    const double dx = a[2] - a[0], dy = a[3] - a[1], l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - a[0]) * dx + (py - a[1]) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a[0] + t * dx), py - (a[1] + t * dy));
}

// Checks the pieces a device drew for one segment against the reference,
// in device units, TOL the device's rounding: a segment that meets the clip
// rectangle is drawn, and the part inside is covered; nothing is drawn of a
// segment that misses the visibility rectangle; every drawn end lies on the
// reference's visible part and inside the visibility rectangle.  An empty
// string when all holds.
inline std::string checkPieces(const Reference& ref, const std::vector<Piece>& drawn, double tol) {
    const GrState& s = IGRSTAT;
    std::ostringstream why;
    if (ref.verdict == 2 && drawn.empty()) why << "dropped; ";
    if (ref.verdict == 0 && !drawn.empty()) why << "drawn though wholly outside; ";
    if (ref.verdict == 2 && !drawn.empty())
        for (int e = 0; e < 2; ++e) {
            double best = 1e300;
            for (const Piece& p : drawn) {
                const double a[4] = {p.x1, p.y1, p.x2, p.y2};
                best = std::min(best, distance(ref.c[2 * e], ref.c[2 * e + 1], a));
            }
            if (best > tol) why << "inside part's end " << e + 1 << " not covered (" << best << "); ";
        }
    if (ref.verdict != 0)
        for (const Piece& p : drawn)
            for (int e = 0; e < 2; ++e) {
                const double x = e ? p.x2 : p.x1, y = e ? p.y2 : p.y1;
                if (distance(x, y, ref.v) > tol) why << "drawn end off the segment; ";
                if (x < s.VISX1 - tol || x > s.VISX2 + tol || y < s.VISY1 - tol || y > s.VISY2 + tol)
                    why << "drawn end outside the clip; ";
            }
    return why.str();
}

}  // namespace clipsweep

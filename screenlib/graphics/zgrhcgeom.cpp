#include "screenlib/graphics/zgrhcgeom.h"

#include <algorithm>
#include <cmath>

#include "screenlib/graphics/zgrstate.h"

HcBox ZGrHcClipBox() {
    const GrState& s = IGRSTAT;
    return {double(s.CLIPX1), double(s.CLIPY1), double(s.CLIPX2), double(s.CLIPY2)};
}

std::vector<HcPoint> ZGrHcClipPolygon(const std::vector<HcPoint>& p, const HcBox& box) {
    for (const HcPoint& q : p)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return {};
    std::vector<HcPoint> cur = p, next;
    // One edge of the box at a time: keep what lies on its inner side.
    for (int edge = 0; edge < 4 && !cur.empty(); ++edge) {
        auto inside = [&](const HcPoint& q) {
            switch (edge) {
                case 0:
                    return q.x >= box.x1;
                case 1:
                    return q.x <= box.x2;
                case 2:
                    return q.y >= box.y1;
                default:
                    return q.y <= box.y2;
            }
        };
        // The crossing is worked out from the end nearer the box edge: from
        // a far end (1e20 and more out) the near part of the edge is lost.
        auto along = [](double u, double ua, double va, double ub, double vb) {
            const double v = std::fabs(u - ua) <= std::fabs(u - ub)
                                 ? va + (u - ua) / (ub - ua) * (vb - va)
                                 : vb + (u - ub) / (ua - ub) * (va - vb);
            return std::clamp(v, std::min(va, vb), std::max(va, vb));
        };
        auto cross = [&](const HcPoint& a, const HcPoint& b) {
            if (edge <= 1) {
                const double x = edge == 0 ? box.x1 : box.x2;
                return HcPoint{x, along(x, a.x, a.y, b.x, b.y)};
            }
            const double y = edge == 2 ? box.y1 : box.y2;
            return HcPoint{along(y, a.y, a.x, b.y, b.x), y};
        };
        next.clear();
        for (std::size_t i = 0; i < cur.size(); ++i) {
            const HcPoint& a = cur[i];
            const HcPoint& b = cur[(i + 1) % cur.size()];
            const bool ina = inside(a), inb = inside(b);
            if (ina) next.push_back(a);
            if (ina != inb) next.push_back(cross(a, b));
        }
        cur.swap(next);
    }
    if (cur.size() < 3) cur.clear();
    return cur;
}

namespace {

struct EllipseWalk {
    double cx, cy, rx, ry;
    HcBox box;
    std::vector<HcPoint> out;
    HcPoint at(double t) const { return {cx + rx * std::cos(t), cy + ry * std::sin(t)}; }
    // Points of the arc (t0, t1]: halved where the arc can reach the box and
    // its chord is still more than a twentieth of a unit from the curve.
    void arc(double t0, double t1, const HcPoint& a, const HcPoint& b, int depth) {
        const double sag = std::max(rx, ry) * (1.0 - std::cos(0.5 * (t1 - t0)));
        const bool near = std::min(a.x, b.x) - sag <= box.x2 && std::max(a.x, b.x) + sag >= box.x1 &&
                          std::min(a.y, b.y) - sag <= box.y2 && std::max(a.y, b.y) + sag >= box.y1;
        if (near && sag > 0.05 && depth < 60 && out.size() < 40000) {
            const double tm = 0.5 * (t0 + t1);
            if (tm > t0 && tm < t1) {
                const HcPoint m = at(tm);
                arc(t0, tm, a, m, depth + 1);
                arc(tm, t1, m, b, depth + 1);
                return;
            }
        }
        out.push_back(b);
    }
};

// The points of the whole curve, closer where it can reach BOX (the start
// point not repeated); empty for numbers that make no ellipse.
std::vector<HcPoint> ellipsePoints(double cx, double cy, double rx, double ry, const HcBox& box) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry) ||
        !(rx > 0.0) || !(ry > 0.0))
        return {};
    EllipseWalk w{cx, cy, rx, ry, box, {}};
    constexpr int kStart = 64;
    constexpr double kTwoPi = 6.283185307179586;
    HcPoint prev = w.at(0.0);
    w.out.push_back(prev);
    for (int i = 0; i < kStart; ++i) {
        const double t0 = kTwoPi * i / kStart, t1 = kTwoPi * (i + 1) / kStart;
        const HcPoint next = i + 1 == kStart ? w.at(0.0) : w.at(t1);
        w.arc(t0, t1, prev, next, 0);
        prev = next;
    }
    w.out.pop_back();  // the start point again
    return w.out;
}

// The part of the segment A-B inside BOX (Liang-Barsky, worked out from
// the end nearer each box edge); false when none is.
bool clipSegment(HcPoint& a, HcPoint& b, const HcBox& box) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x1, box.x2 - a.x, a.y - box.y1, box.y2 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const HcPoint a0 = a, b0 = b;
    if (t0 > 0.0) a = t0 <= 0.5 ? HcPoint{a0.x + t0 * dx, a0.y + t0 * dy}
                                : HcPoint{b0.x - (1.0 - t0) * dx, b0.y - (1.0 - t0) * dy};
    if (t1 < 1.0) b = t1 <= 0.5 ? HcPoint{a0.x + t1 * dx, a0.y + t1 * dy}
                                : HcPoint{b0.x - (1.0 - t1) * dx, b0.y - (1.0 - t1) * dy};
    a.x = std::clamp(a.x, box.x1, box.x2);
    a.y = std::clamp(a.y, box.y1, box.y2);
    b.x = std::clamp(b.x, box.x1, box.x2);
    b.y = std::clamp(b.y, box.y1, box.y2);
    return true;
}

}  // namespace

std::vector<HcPoint> ZGrHcEllipsePolygon(double cx, double cy, double rx, double ry,
                                         const HcBox& box) {
    return ZGrHcClipPolygon(ellipsePoints(cx, cy, rx, ry, box), box);
}

std::vector<std::vector<HcPoint>> ZGrHcEllipseOutline(double cx, double cy, double rx, double ry,
                                                      const HcBox& box) {
    const std::vector<HcPoint> p = ellipsePoints(cx, cy, rx, ry, box);
    std::vector<std::vector<HcPoint>> pieces;
    bool open = false;  // the last piece goes on from the last segment's end
    for (std::size_t i = 0; i < p.size(); ++i) {
        HcPoint a = p[i], b = p[(i + 1) % p.size()];
        const bool whole_end = b.x >= box.x1 && b.x <= box.x2 && b.y >= box.y1 && b.y <= box.y2;
        if (!clipSegment(a, b, box)) {
            open = false;
            continue;
        }
        if (!open) pieces.push_back({a});
        pieces.back().push_back(b);
        open = whole_end;
    }
    return pieces;
}

#include "screenlib/graphics/zgrclip.h"

#include <algorithm>
#include <cmath>

#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrstate.h"

void ZGrClipSet(real x1, real y1, real x2, real y2) {
    GrState& s = IGRSTAT;
    x1 = std::max(x1, 0.0f);
    y1 = std::max(y1, 0.0f);
    x2 = std::min(x2, s.DEVW);
    y2 = std::min(y2, s.DEVH);
    s.VISX1 = x1 - 0.001f;
    s.VISY1 = y1 - 0.001f;
    s.VISX2 = x2 + 0.001f;
    s.VISY2 = y2 + 0.001f;
    s.ICLPX1 = ZGrTrunc(x1);
    s.ICLPY1 = ZGrTrunc(y1);
    s.ICLPX2 = ZGrTrunc(x2);
    s.ICLPY2 = ZGrTrunc(y2);
    s.ICLPW = s.ICLPX2 - s.ICLPX1 + 1;
    s.ICLPH = s.ICLPY2 - s.ICLPY1 + 1;
    s.CLIPX1 = x1;
    s.CLIPY1 = y1;
    s.CLIPX2 = x2;
    s.CLIPY2 = y2;
    s.CLIPDW = x2 - x1;
    s.CLIPDH = y2 - y1;
    ZGrScreenDriverCall(GrOpClip);
}

void ZGrLocatorLimits(real fx1, real fy1, real fx2, real fy2) {
    GrState& s = IGRSTAT;
    GrLocator& l = IGRLOC;
    l.lx1 = std::max(fx1 * s.DEVW, 0.0f);
    l.lx2 = std::min(fx2 * s.DEVW, s.DEVW);
    l.ly1 = std::max(fy1 * s.DEVH, 0.0f);
    l.ly2 = std::min(fy2 * s.DEVH, s.DEVH);
    l.ilx1 = ZGrTrunc(l.lx1);
    l.ilx2 = ZGrTrunc(l.lx2);
    l.ily1 = ZGrTrunc(l.ly1);
    l.ily2 = ZGrTrunc(l.ly2);
}

bool ZGrPointVisible(real x, real y) {
    const GrState& s = IGRSTAT;
    return s.VISX1 <= x && x <= s.VISX2 && s.VISY1 <= y && y <= s.VISY2;
}

bool ZGrPointOnSegment(real x, real y, real x1, real y1, real x2, real y2) {
    return ZGrPointVisible(x, y) && x >= std::min(x1, x2) && x <= std::max(x1, x2) &&
           y >= std::min(y1, y2) && y <= std::max(y1, y2);
}

namespace {
// The co-ordinate V of the segment (u1, v1)-(u2, v2) where it meets U = u,
// interpolated from the end nearer that crossing, so that a far end (1e30)
// costs the near part no precision.
double nearCrossing(double u1, double v1, double u2, double v2, double u) {
    const double slope = (v2 - v1) / (u2 - u1);
    return std::fabs(u - u1) <= std::fabs(u2 - u) ? v1 + (u - u1) * slope : v2 + (u - u2) * slope;
}
}  // namespace

// The segment is clipped in double precision against the visibility
// rectangle (the clip rectangle widened by 0.001), parametrically: a
// segment with any part in it, an end or a point lying on its edge
// included, is visible.  A visible end is kept as it is; an end outside is
// moved to where the segment enters the rectangle, on the clip rectangle's
// own edge, the other co-ordinate worked out there from the nearer end and
// held within the segment's own range and the clip rectangle.
void ZGrClipLine(real& x1, real& y1, real& x2, real& y2, bool& visible) {
    const GrState& s = IGRSTAT;
    visible = false;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    const double ax = x1, ay = y1, bx = x2, by = y2, dx = bx - ax, dy = by - ay;
    // Entering and leaving parameters, and the edge that set each (0 none,
    // 1 left, 2 right, 3 bottom, 4 top).
    double t0 = 0, t1 = 1;
    int e0 = 0, e1 = 0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - double(s.VISX1), double(s.VISX2) - ax, ay - double(s.VISY1),
                         double(s.VISY2) - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1) return;
            if (r > t0) {
                t0 = r;
                e0 = i + 1;
            }
        } else {
            if (r < t0) return;
            if (r < t1) {
                t1 = r;
                e1 = i + 1;
            }
        }
    }
    visible = true;
    // The point where the segment meets edge E, inside the clip rectangle.
    auto onEdge = [&](int e, real& x, real& y) {
        double cx, cy;
        if (e <= 2) {
            cx = e == 1 ? double(s.CLIPX1) : double(s.CLIPX2);
            cy = std::clamp(nearCrossing(ax, ay, bx, by, cx), std::min(ay, by), std::max(ay, by));
        } else {
            cy = e == 3 ? double(s.CLIPY1) : double(s.CLIPY2);
            cx = std::clamp(nearCrossing(ay, ax, by, bx, cy), std::min(ax, bx), std::max(ax, bx));
        }
        x = std::clamp(real(cx), s.CLIPX1, s.CLIPX2);
        y = std::clamp(real(cy), s.CLIPY1, s.CLIPY2);
    };
    real nx1 = x1, ny1 = y1, nx2 = x2, ny2 = y2;
    if (e0 != 0) onEdge(e0, nx1, ny1);
    if (e1 != 0) onEdge(e1, nx2, ny2);
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
}

namespace {
void lineFromOperands() {
    bool visible = false;
    ZGrClipLine(IGROPND.RX(1), IGROPND.RY(1), IGROPND.RX(2), IGROPND.RY(2), visible);
    if (!visible) return;
    IGROPND.I1 = 0;
    if (IDEVSEL.ISCRON > 0) {
        IGROPND.IX(1) = ZGrTrunc(IGROPND.RX(1));
        IGROPND.IY(1) = ZGrTrunc(IGROPND.RY(1));
        IGROPND.IX(2) = ZGrTrunc(IGROPND.RX(2));
        IGROPND.IY(2) = ZGrTrunc(IGROPND.RY(2));
        ZGrScreenDriverCall(GrOpLine);
    }
    if (IDEVSEL.IHCON > 0) ZGrHardcopyDriverCall(GrOpLine);
}
}  // namespace

void ZGrLineDevice(real x1, real y1, real x2, real y2) {
    IGROPND.RX(1) = x1;
    IGROPND.RY(1) = y1;
    IGROPND.RX(2) = x2;
    IGROPND.RY(2) = y2;
    lineFromOperands();
}

void ZGrLineUser(real x1, real y1, real x2, real y2) {
    ZGrUnitsToDevice(x1, y1, IGROPND.RX(1), IGROPND.RY(1));
    ZGrUnitsToDevice(x2, y2, IGROPND.RX(2), IGROPND.RY(2));
    lineFromOperands();
}

namespace {
// kFar: no crossing (an edge along the scan line).  A crossing beyond the
// int range is held to kReach on its own side, far outside any device but
// never taken for kFar: a shape whose edges cross the scan line far out on
// either side still covers what lies between.
constexpr real kFar = 2147480064.0f;
constexpr real kReach = 1073741824.0f;
real limitFar(real v) {
    if (std::isnan(v)) return kFar;
    return std::clamp(v, -kReach, kReach);
}
}  // namespace

// A segment reaching far beyond the device (its ends more than 2^20 units
// out) is interpolated in double precision from the end nearer the point
// asked for: in single precision from the far end the near part of the
// segment is lost (a far end at 1e30 puts every point of it at 0).
bool farSegment(real a1, real a2) { return !(std::fabs(a1) < 1048576.0f && std::fabs(a2) < 1048576.0f); }

real nearInterpolation(real fu1, real fv1, real fu2, real fv2, real fu) {
    const double u1 = double(fu1), v1 = double(fv1), u2 = double(fu2), v2 = double(fv2),
                 u = double(fu);
    // The fraction is taken from the nearer end itself: as 1 - t it is lost
    // when the far end is so far out that t rounds to 1.
    const double v = std::fabs(u - u1) <= std::fabs(u2 - u)
                         ? v1 + (u - u1) / (u2 - u1) * (v2 - v1)
                         : v2 - (u2 - u) / (u2 - u1) * (v2 - v1);
    if (std::isnan(v)) return kFar;
    return real(std::clamp(v, -double(kReach), double(kReach)));
}

real ZGrXAtY(real x1, real y1, real x2, real y2, real y) {
    real dy = y2 - y1, dx = x2 - x1;
    if (dy != 0 && (farSegment(x1, x2) || farSegment(y1, y2)))
        return nearInterpolation(y1, x1, y2, x2, y);
    if (dy > 0) return limitFar((y - y1) * dx / dy + x1);
    if (dy < 0) return limitFar((y - y2) * dx / dy + x2);
    return kFar;
}

real ZGrYAtX(real x1, real y1, real x2, real y2, real x) {
    real dx = x2 - x1, dy = y2 - y1;
    if (dx != 0 && (farSegment(x1, x2) || farSegment(y1, y2)))
        return nearInterpolation(x1, y1, x2, y2, x);
    if (dx > 0) return limitFar((x - x1) * dy / dx + y1);
    if (dx < 0) return limitFar((x - x2) * dy / dx + y2);
    return kFar;
}

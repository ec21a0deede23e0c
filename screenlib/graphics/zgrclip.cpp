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
// costs the near part no precision; in extended precision, so that a
// segment with both ends far out still crosses where it does.
double nearCrossing(double u1, double v1, double u2, double v2, double u) {
    using L = long double;
    const L slope = (L(v2) - L(v1)) / (L(u2) - L(u1));
    const L v = std::fabs(u - u1) <= std::fabs(u2 - u) ? L(v1) + (L(u) - L(u1)) * slope
                                                        : L(v2) + (L(u) - L(u2)) * slope;
    return std::clamp(double(v), std::min(v1, v2), std::max(v1, v2));
}

// The segment (ax, ay)-(bx, by) clipped in place against the visibility
// rectangle (the clip rectangle widened by 0.001): a segment with any part
// in it, an end or a point lying on its edge included, is visible.  An end
// inside is kept as it is.  An end outside is moved along the segment to
// the clip rectangle's edge on the side it lies beyond, one edge at a time, the crossing worked out from
// the end nearer it (never from a parameter along the whole segment, which
// loses the near part of a segment whose other end is far out), and at last
// held within the clip rectangle itself.
bool clipSegment(double& ax, double& ay, double& bx, double& by) {
    const GrState& s = IGRSTAT;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
        return false;
    const double x1 = double(s.VISX1), y1 = double(s.VISY1), x2 = double(s.VISX2), y2 = double(s.VISY2);
    auto code = [&](double x, double y) {
        return (x < x1 ? 1 : x > x2 ? 2 : 0) | (y < y1 ? 4 : y > y2 ? 8 : 0);
    };
    int c1 = code(ax, ay), c2 = code(bx, by);
    const bool out1 = c1 != 0, out2 = c2 != 0;
    // Each move puts an end on an edge it lay beyond: at most four each.
    for (int moves = 0; (c1 | c2) != 0; ++moves) {
        if ((c1 & c2) != 0 || moves >= 8) return false;
        const bool first = c1 != 0;
        const int c = first ? c1 : c2;
        // To the clip rectangle's own edge, within the segment.
        double x, y;
        if (c & 3) {
            x = std::clamp(double((c & 1) ? s.CLIPX1 : s.CLIPX2), std::min(ax, bx), std::max(ax, bx));
            y = nearCrossing(ax, ay, bx, by, x);
        } else {
            y = std::clamp(double((c & 4) ? s.CLIPY1 : s.CLIPY2), std::min(ay, by), std::max(ay, by));
            x = nearCrossing(ay, ax, by, bx, y);
        }
        if (first) {
            ax = x, ay = y, c1 = code(x, y);
        } else {
            bx = x, by = y, c2 = code(x, y);
        }
    }
    // (A clip rectangle narrower than nothing, its edges crossed by less
    // than the margin, holds to its far edge.)
    auto hold = [&](double& x, double& y) {
        x = std::min(std::max(x, double(s.CLIPX1)), double(s.CLIPX2));
        y = std::min(std::max(y, double(s.CLIPY1)), double(s.CLIPY2));
    };
    if (out1) hold(ax, ay);
    if (out2) hold(bx, by);
    return true;
}
}  // namespace

void ZGrClipLine(real& x1, real& y1, real& x2, real& y2, bool& visible) {
    double ax = double(x1), ay = double(y1), bx = double(x2), by = double(y2);
    visible = clipSegment(ax, ay, bx, by);
    if (!visible) return;
    x1 = real(ax);
    y1 = real(ay);
    x2 = real(bx);
    y2 = real(by);
}

namespace {
// The clipped segment of the operands drawn on the devices that are on.
void drawClipped() {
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

void lineFromOperands() {
    bool visible = false;
    ZGrClipLine(IGROPND.RX(1), IGROPND.RY(1), IGROPND.RX(2), IGROPND.RY(2), visible);
    if (visible) drawClipped();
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
    const real far = 1048576.0f;
    bool near = true;
    for (real v : {IGROPND.RX(1), IGROPND.RY(1), IGROPND.RX(2), IGROPND.RY(2)})
        near = near && std::fabs(v) < far;
    if (near) {
        lineFromOperands();
        return;
    }
    // An end far out (or beyond the reals in single precision, where the
    // device co-ordinates are held): mapped and clipped in double
    // precision, so that the part inside keeps the segment's own course.
    const GrState& s = IGRSTAT;
    auto dev = [](real u, real umin, real scale, real origin) {
        return (double(u) - double(umin)) * double(scale) + double(origin);
    };
    double ax = dev(x1, s.UXMIN, s.UXSCAL, s.CLIPX1), ay = dev(y1, s.UYMIN, s.UYSCAL, s.CLIPY1),
           bx = dev(x2, s.UXMIN, s.UXSCAL, s.CLIPX1), by = dev(y2, s.UYMIN, s.UYSCAL, s.CLIPY1);
    if (!clipSegment(ax, ay, bx, by)) return;
    IGROPND.RX(1) = real(ax);
    IGROPND.RY(1) = real(ay);
    IGROPND.RX(2) = real(bx);
    IGROPND.RY(2) = real(by);
    drawClipped();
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

#pragma once
// Geometry for the vector hardcopy drivers (PostScript, HP-GL): filled
// shapes are cut to the clip rectangle before their corners are written, so
// that every number in a plot file stays within the field it is written in
// whatever the operands, and large ellipses become polygons that follow the
// curve closely where it crosses the clip rectangle.  Device units.
#include <vector>

struct HcPoint {
    double x = 0, y = 0;
};

struct HcBox {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The clip rectangle of the graphics state.
HcBox ZGrHcClipBox();

// The closed polygon P cut to BOX (Sutherland-Hodgman); empty when nothing
// of it lies inside; points with a non-finite co-ordinate make it empty.
std::vector<HcPoint> ZGrHcClipPolygon(const std::vector<HcPoint>& p, const HcBox& box);

// The outline of the ellipse of centre (CX, CY) and half-axes RX, RY as a
// closed polygon cut to BOX: within a twentieth of a unit of the curve
// inside BOX (coarser only where the curve is too large for double
// precision to follow).
std::vector<HcPoint> ZGrHcEllipsePolygon(double cx, double cy, double rx, double ry,
                                         const HcBox& box);

// The same curve as open polylines, cut to BOX: the pieces of the outline
// that lie inside it (an outline drawn as lines, where the device's own
// ellipse cannot take the numbers).
std::vector<std::vector<HcPoint>> ZGrHcEllipseOutline(double cx, double cy, double rx, double ry,
                                                      const HcBox& box);

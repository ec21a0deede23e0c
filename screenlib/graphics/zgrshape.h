#pragma once
// Lines, shapes, fills and markers in user units (device units where a
// routine says so).  Outlines and hatching are clipped lines; solid and
// mixed-colour fills go to a device as one fill op when it can do them.  Each
// filled shape is drawn in two passes: the screen, then the hardcopy device.
//
// Errors: 22 rectangle/triangle of zero width or height; 20 ellipse radius or
// ratio <= 0; 49 polygon too complex (more than 99 active edges).
#include "runtime/real.h"

void ZGrDrawMode(const char* mode);  // N copy, O or, A and, E exclusive-or
// Styles -2..4 (negative: no border); density 1..5 (omitted -1: 2); angle
// 1..4 (omitted -1: 3).
void ZGrFillStyle(int istyle, int idensity = -1, int iangle = -1);
void ZGrMoveAbs(real x, real y);
void ZGrMoveRel(real dx, real dy);
void ZGrLineAbs(real x, real y);
void ZGrLineRel(real dx, real dy);
void ZGrLineSegment(real x1, real y1, real x2, real y2);
void ZGrPointRel(real dx, real dy);
void ZGrRectangle(real x1, real y1, real x2, real y2);
void ZGrCircle(real x, real y, real radius);
void ZGrMarker(real x, real y, int isymbol);
void ZGrMarkerCurrent(int isymbol);
void ZGrAreaClear();
void ZGrLineType(int n = 0);
void ZGrEllipse(real x, real y, real radius, real ratio);
void ZGrTriangle(real x1, real y1, real x2, real y2, real x3, real y3);
// N points of X, Y (user units when DEVICE = 0, device units otherwise).
void ZGrPolygonComplex(const real* x, const real* y, int n, int device);
void ZGrPolyline(const real* x, const real* y, int n, int device);
void ZGrRectBorder(real x1, real y1, real x2, real y2);  // device units
// Spacing of fill lines for one pass (1 screen, 2 hardcopy).
void ZGrHatchSpacing(int pass, int density, int& ispy, int& ispx, real& rspy, real& rspx,
                     real& inset, bool& alternate);
int ZGrFillSolidSwap(int solid_op, int op);
void ZGrMixLineColour(int pass, int& counter);

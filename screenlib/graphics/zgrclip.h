#pragma once
// Clip rectangle, visibility and clipped lines (device units).  Every
// straight line of the library passes through ZGrLineDevice.
#include "runtime/real.h"

void ZGrClipSet(real x1, real y1, real x2, real y2);
void ZGrLocatorLimits(real fx1, real fy1, real fx2, real fy2);
bool ZGrPointVisible(real x, real y);
// Clips the segment in place; visible = something remains.
void ZGrClipLine(real& x1, real& y1, real& x2, real& y2, bool& visible);
bool ZGrPointOnSegment(real x, real y, real x1, real y1, real x2, real y2);
void ZGrLineDevice(real x1, real y1, real x2, real y2);
void ZGrLineUser(real x1, real y1, real x2, real y2);
real ZGrXAtY(real x1, real y1, real x2, real y2, real y);
real ZGrYAtX(real x1, real y1, real x2, real y2, real x);

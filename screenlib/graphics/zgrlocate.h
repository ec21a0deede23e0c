#pragma once
// Locator and rubber band: the user points at a place in the graphics area
// with the mouse or the cursor keys.  Positions in and out are user units;
// the exit class (IGRLOC.exitClass) says what ended the input: 21 button 1 /
// Enter, 22 button 2 / F1, 23 button 3 / Esc, 259 graphics exposed, 260 close.
#include "runtime/real.h"

void ZGrLocate(real& x, real& y);
// ISTYLE 1 rubber box from the anchor (X, Y), 2 moving box of fixed size, 3
// anchor picked with the locator first.
void ZGrRubberBand(real& x, real& y, real& width, real& height, int istyle);
void ZGrLocatorDevice(const char* letters);  // K: keys only
// 2 begin, 6 clamp, 3 show, 5 one step of input, 4 hide, other: end.
void ZGrLocatorOp(int code);
void ZGrLocCrossHair(real x, real y);
void ZGrLocKey(int code);

#pragma once
// Drawing one set of plot points in the axis box of the current frame, the
// two data colours, and the curve catalogue that erases model curves by
// drawing them again in exclusive-or mode.
#include "runtime/farray.h"
#include "runtime/real.h"

// Palette colours of the plots.
inline constexpr int kColNormal = 224;  // data, frame, text
inline constexpr int kColMasked = 192;  // masked data points
inline constexpr int kColTheory = 79;   // theory curve, markers, arrows
inline constexpr int kColResid = 143;   // residual curve
inline constexpr int kColOffset = 231;  // offset curves
inline constexpr int kColFlash = 210;   // offset curves while Flash runs

// Drawing modes of DATPLT.
inline constexpr int kModeBars = -1;
inline constexpr int kModeLines = 0;
inline constexpr int kModeCircles = 11;

// DATPLT: N points X, Y (error S) in plot units, M true = point in use, in
// MODE (-1 error bars, 0 lines, 1..9 marker, 11 small circles, other:
// nothing) with marker size SIZE, as curve KIND (0 data, 1 theory, 2
// residual, -k offset curve k).  Sets the area AXAREA with units AXUNITS.
// Kind 0 is drawn normally, masked points in grey (and as circles on a hard
// copy); other kinds go through CATFUN and are drawn in exclusive-or mode,
// always as lines.  Points with a non-finite or far-off value are not drawn;
// a line resumes at the next drawable point.  Reads CALMODE, HCOPYON; sets
// THDRAWN, RSDRAWN, OTDRAWN.  Kinds other than 0, 1, 2, -1..-14 draw nothing.
void DATPLT(int N, FView1<const real> X, FView1<const real> Y, FView1<const real> S,
            FView1<const bool> M, int MODE, real SIZE, int KIND);

void GNORMC();  // colour 224
void GMASKC();  // colour 192

// CATFUN: exclusive-or mode and the colour of KIND (1, 2, -1..-14); erases the
// kept curve of that kind when it is on the plot (in the colour and with the
// points it was drawn with); keeps the N points (at most 2048) with the
// colour and the calibration sign; returns in normal drawing mode.
void CATFUN(int KIND, int N, FView1<const real> X, FView1<const real> Y);
// Redraw the kept theory, residual and offset curve K in exclusive-or mode,
// each in its own kept colour.
void THRERA();
void RESERA();
void SUBERA(int K);

// The colour of a catalogued KIND now (FLASHON decides the offset colour).
int curveColour(int KIND);
// True when (x, y) can be handed to the graphics core: finite and within a
// million axis widths of the axis box.
bool drawablePoint(real x, real y);

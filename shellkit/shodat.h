#pragma once
// The spectrum plot entry: every spectrum-like curve is drawn through SHODAT;
// SHOACT redraws the current list entry.
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

inline constexpr int kPlotPts = 2048;  // points one SHODAT call can draw

// SHOACT: redraws entry ICUR of SPCLST (and its information panel when SHOPAN
// is on and HARDCOPY false).  Without a current entry the plot box is cleared
// (when GRAPHICS) and the text screen cleared.
void SHOACT(bool HARDCOPY);

// SHODAT: one curve of N points (at most 2048 and the arrays' length) in plot
// units of SCLDAT.  NEWFRAME true clears the plot area and draws titles and
// axes for the curve's range (or the zoom or fixed limits); false draws into
// the last frame.  KIND 0 measured data (error bars, lines, symbols, points
// by the switches), 1 theory, 2 residual, -k offset curve k raised by k tick
// steps; kinds other than 0 replace the curve of that kind drawn since the
// last frame.  Nothing is drawn with GRAPHICS off or for an unknown data type
// IHDR(10) (message).  Non-finite plot values are not drawn and never reach
// the axis ranges; with nothing finite the range is 0..1.  The data passed
// are not changed.  FLAG is not used.  Reads SWITCH, PLTLAY, TXTSCR, NSUB of
// PARTAB; writes HCFRAME of PLTFNT, the frame fields of PLTLAY, CURCAT.
void SHODAT(bool NEWFRAME, int N, FView1<const real> X, FView1<const real> Y,
            FView1<const real> SIG, FView1<const int4> IHDR, FView1<const real> RHDR,
            FView1<const bool> MASK, real YFACTOR, bool FLAG, int KIND, std::string_view NAME,
            FView1<const FText<72>> COMMENTS, bool HARDCOPY);

// Smallest and largest finite value of A(1..N) (false when there is none).
bool finiteRange(FView1<const real> A, int N, real& lo, real& hi);

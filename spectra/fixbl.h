#pragma once
// Baseline removal from a raw spectrum and the mask editor with its point
// picker.  The dialogs talk on the message row and the plot; the
// least-squares fit and the range and cursor rules are routines of their own.
#include <string_view>

#include "runtime/farray.h"
#include "runtime/real.h"

// The baseline of one part: the least-squares line (ncoef 2) or parabola
// (ncoef 3) in (i - c), c = (len + 1) / 2, through the values y(i) of the
// channels i = 1..len whose use flag is true (SGELSS, singular values at or
// below 1e-9 of the largest count as zero); base(i) := the fitted curve at
// every channel of the part.  A part without any used channel gets the
// baseline 0.  len 1..1024.  info: the solver's status (0 success); on a
// failure base is left as it was.
void fitBaseline(int4 ncoef, int4 len, FView1<const real> y, FView1<const bool> use,
                 FView1<real> base, int4& info);

// FIXBL: the baseline dialogue on y(1..n) in `parts` parts (2: two halves of
// n / 2 channels, 1: the whole); sig and x are plotted only (x the channel
// numbers).  For each part: "~L~inear or ~P~arabolic baseline?", the mask
// editor, the fit, the baseline drawn, "~ESC~ aborts; any other key to
// continue...".  Then "Subtract baseline correction (~Y~/~N~) ?": yes gives
// y(i) - b(i) + b(1) (the first channel keeps its value; with two parts the
// second half loses its own baseline and is lifted by the first half's value
// at channel 1); with an odd n and two parts the last channel takes the
// baseline of the channel before it.  status 0 (applied or not), -999 Esc
// (y as it was), the solver's status (y as it was), 707 n outside 1..2048 or
// parts not 1 or 2.  SWITCH.XSCALE is the caller's again on return.
void FIXBL(std::string_view name, int4 parts, int4 n, FView1<real> y, FView1<real> sig,
           FView1<real> x, int4& status);

// The range rule of the mask editor: every point i = 1..n whose x(i) lies
// between x1 and x2 (either order, ends included) gets mask(i) := !clear.
void markRange(int4 n, FView1<const real> x, real x1, real x2, bool clear, FView1<bool> mask);

// MARK: the mask editor over y/x (ihdr(1) points) on the current plot;
// mask(1..ihdr(1)) edited in place.  Pairs of picks bracket a range; A and C
// switch between masking (ADD) and clearing; Esc leaves.
void MARK(FView1<real> y, FView1<real> sig, FView1<real> x, FView1<real> rhdr, FView1<int4> ihdr,
          FView1<bool> mask, std::string_view name, std::string_view comment);

// The keyboard rule of the point picker: the index after key (130 right,
// 131 left, 138 ten right, 139 ten left, 140 Home, 141 End), wrapped into
// 1..n (modulo n); 0 when the key ends the choice.
int getpntKey(int n, int ipt, int key);
// The mouse rule: the point picked by a locator at x: the last point whose
// x is not greater than it, at least 1 (n when none is greater).
int getpntMouse(int n, FView1<const real> xp, real x);

// GETPNT: picks a point among xp/yp(1..n) by keys (SWITCH.MOUSE off) or the
// locator; ipt in/out the point, key the ending key (13 or 27 with the
// mouse).
void GETPNT(int4 n, FView1<const real> xp, FView1<const real> yp, FView1<const real> sp, int4& ipt,
            int4& key);

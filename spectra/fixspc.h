#pragma once
// Velocity calibration of a raw spectrum against alpha iron: the user marks
// the lines of each half, a fit started from the iron parameter files
// ("femetl4.spi", "femetl6.spi" in the data directory) refines their
// positions, NLAPP derives step, zero channel and folding point and
// resamples the spectrum, the calibration log records it and the result
// window shows the pair values.
#include <string_view>

#include "runtime/farray.h"
#include "runtime/real.h"

// FIXSPC: parts 2 (two ramps) or 1; n channels (each part at most 1024, n at
// most 2048); y the raw counts, resampled onto the linear scale on success.
// fp, zero, step set on success.  status: 0; -999 cancelled (Esc, a line
// count other than 4 or 6, or halves marked with different counts); -1 fit
// aborted or failed, or line positions that give no scale; the read status
// of an iron parameter file that cannot be read; after a completed
// calibration the open status of "cal.hst"; 707 for parts or n out of range.
// Leaves the iron parameter set loaded (PARTAB.PARIN its file), the fit table
// marked absent, no entry flagged for it; SWITCH.XSCALE, YSCALE, CALMODE
// and the sign of y as they were.  The fit is DOFIT(3):
// nothing shown, nothing added to the list; its result is used when
// FITSTA.FITSTA < 2.
void FIXSPC(std::string_view name, int4 parts, int4 n, FView1<real> y, real& fp, real& zero,
            real& step, int4& status);

// CALLIN: marks the lines of one part.  code 1 first half, 2 second half, 0
// the whole spectrum; y, sig, x its n (negated) counts, sigma and raw
// channel numbers.  The automatic search is offered first; N marks by hand
// (up to six points, Esc ends).  nl the count, lpos(1..6) the raw channels
// (nearest integers), others 0; status 0, or -999 on Esc or a count other
// than 4 or 6.
void CALLIN(int4 code, int4 n, FView1<const real> y, FView1<const real> sig, FView1<const real> x,
            int4& nl, Arr1<int4, 6>& lpos, int4& status);

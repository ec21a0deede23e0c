#pragma once
// Spectrum arithmetic on the list SPCLST: resampling onto another velocity
// scale, Condense by 2, Stretch and Exp. Add.  Arithmetic in 32-bit reals;
// counts of an entry are RHDR(4) * Y + RHDR(3).  The dialogs of Stretch and
// Exp. Add are on the 80 x 25 text screen.
#include "runtime/farray.h"
#include "runtime/real.h"

// INTERP: resamples the source (headers ihs/rhs, values ys, noise es) onto
// the target's channel count, V=0 channel and step (iht(1), rht(6), rht(7)),
// into yo/eo.  The same scale: a plain copy, the target header untouched.
// Otherwise target channel i lies at source channel x = (i - c_t) d_t / d_s
// + c_s, interpolated linearly between its neighbours (noise in
// quadrature), the end channels beyond the ends; the result is normalised
// by the target's data type (MBNORM, target slots 3 and 4) and scaled by the
// |sum| of the source values.  For counts (data type below 1000, not 60) the
// target header then describes counts per target channel, d_t / d_s times
// the source's counts at the same velocity: slot 4 the area and slot 3 the
// baseline, so that slot 4 x value + slot 3 gives them; for other types
// target slot 3 := d_t * source slot 3 / d_s.  nr is the header length (10).  Channel counts are
// held within 0..1024 (and the arrays); a source step that is not a positive finite number cannot
// be resampled from: the first channels are copied as they are and the target header is left
// untouched.
void INTERP(int4 nr, FView1<const int4> ihs, FView1<const real> rhs, FView1<const real> ys,
            FView1<const real> es, FView1<const int4> iht, FView1<real> rht, FView1<real> yo,
            FView1<real> eo);

// CNDNS: Condense by 2 on the current entry: neighbouring channel pairs of
// counts summed (an odd last channel dropped, channels past the new count
// zero), folding point 0, V=0 channel c/2 + 0.25, step doubled, then MBNORM,
// CALADJ and the plot.  "No data loaded." on an empty list.
void CNDNS();

// STRTCH: Stretch: a chosen entry resampled onto a typed step and V=0
// channel, stored under a typed name as a new entry (with a full list it
// replaces entry 128 and says so) that becomes current.  A step that is not
// positive asks again ("Invalid calibration information! Try again."); Esc
// in the step field with a step that is not positive ends the command
// without an entry.
void STRTCH();

// ADDEXP: Exp. Add: the counts of two chosen measured spectra (data type 0)
// added channel by channel over the channels both have (spectra of different
// lengths are warned about; the sum has the shorter length), normalised, noise
// sqrt(baseline) / area in every channel, stored under a typed name as a new
// entry with every channel used (a full list: entry 128 replaced, with a
// message); the new entry becomes current.
void ADDEXP();

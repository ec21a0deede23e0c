#pragma once
// Preparation of raw instrument spectra: folding of a spectrum recorded over
// a symmetric (triangular) velocity sweep, and the single-ramp (sawtooth)
// counterpart.  The dialogs talk on the message row, the fold window and the
// plot; the numerical work is in FOLDER and autoFold.
#include <string_view>

#include "runtime/farray.h"
#include "runtime/real.h"

inline constexpr int kMaxRaw = 2048;  // raw channels a preparation takes

// FOLDER: folds raw(1..n) about the channel position fp.  The halves are
// interpolated linearly at fp - (j - 0.5) and fp + (j - 0.5), j = 1..n/2,
// wrapping around the ends of the spectrum (modulo n).  Folded channel k
// holds h1(k) + h2(k) and lies at raw channel fp - nout + k - 0.5 of the
// first half; chi2 := sum of (h1 - h2)^2 / |h1 + h2| over the channels whose
// sum is not 0.  nout := n / 2 (an odd n leaves the width of one channel
// opposite fp out).  folded, h1, h2 need n / 2 elements.  A fp
// that is not finite is taken as n / 2; fp is held within -n..2n.  n below 2
// (or arrays too short) gives nout 0 and chi2 0.
void FOLDER(FView1<const real> raw, real fp, int4 n, FView1<real> folded, FView1<real> h1,
            FView1<real> h2, real& chi2, int4& nout);

// The automatic search for the folding point: from fp, two passes of a
// correction of the parabolic asymmetry of the two halves and a scan of 11
// trial points in steps of 0.5 and then 0.1 channels for the lowest chi2 of
// the corrected spectrum (the later trial wins a tie).  Writes "*** Chi
// Square not smooth ***" on the message row when the chi2 of a scan does not
// fall towards its best point.  Out: fp the point found, folded/chi2/nout the
// fold of raw (not of the corrected copy) at fp.  n up to 2048.
void autoFold(FView1<const real> raw, int4 n, real& fp, FView1<real> folded, real& chi2,
              int4& nout);

// FOLDOP: the "Fold" window; choice 1 Manual Fold, 2 Auto Fold, 3 First
// Half, 4 Second Half, 5 Iron Cal, 6 No Fold, 0 Esc.
void FOLDOP(int4& choice);
// One key in the fold window: the new current entry (1..6), or -1 when the
// key ends the window (Enter returns the current entry, Esc 0).
int foldopKey(int current, int key);

// FALT: the folding dialogue for raw(1..n) (n 2..2048; raw changed in
// place by the exchange of halves, baseline removal and scale correction).
// An odd n gives n / 2 channels on the scale that n - 1 would give (the
// halves are 1..n/2 and n/2+1..2(n/2)); a warning names the channel left out.
//   nout    out: channels of the result, n / 2 (n for "No Fold").
//   folded  out: the result; "No Fold" needs room for n channels, otherwise
//           the fold window is shown again with a message.
//   fp      in: starting folding point (below 1: n / 2); out: the folding
//           point or a folding code (-1 first half, -2 second half, -6 not
//           folded).
//   zero, step  in/out: set by a calibration or the scale correction only.
//   status  0; -999 Esc at a question or in the fold window; the status of
//           a failed calibration-log read; the solver status of a failed
//           baseline fit (carried to the end); 707 n outside 2..2048 or the
//           arrays too short (nothing asked).
// SWITCH.XSCALE and SWITCH.NNEGAREAS are the caller's again on return.
void FALT(std::string_view name, int4 n, FView1<real> raw, int4& nout, FView1<real> folded,
          real& fp, real& zero, real& step, int4& status);

// FIXSAWTH: the same for a single ramp: earlier calibration, baseline
// removal, iron calibration or scale correction; out(1..n) := raw(1..n) as
// prepared, fp := -3.0 (also after Esc).  n in/out: the channel count.
// status 0, -999, a log or calibration status, 706 when n exceeds the room
// in out (nothing asked, with a message), 707 n below 1.
void FIXSAWTH(std::string_view name, FView1<real> raw, FView1<real> out, int4& n, real& fp,
              real& zero, real& step, int4& status);

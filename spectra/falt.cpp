/*
 * Prepares raw counts for use as a spectrum, either folded (FALT) or kept in full length
 * (FIXSAWTH). Both dialogues are loops over a step variable: a shared step function asks its
 * question, may change raw in place, and returns an Outcome from which the loop picks the next
 * step. FOLDER does the folding arithmetic, and autoFold calls it repeatedly to search for the
 * best folding point. The steps share the scratch W, so setupPlot must run before anything is
 * plotted or a baseline is fitted, and W.pos must come from a chosen calibration before the
 * nonlinear correction uses it.
 */
#include "spectra/falt.h"

#include <cmath>
#include <string>

#include "runtime/ftext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/zwin.h"
#include "shellkit/message.h"
#include "shellkit/screens.h"
#include "blocks/shellblk.h"
#include "spectra/fixbl.h"
#include "screenlib/text/zkey.h"
#include "shellkit/geti.h"
#include "spectra/fixspc.h"
#include "spectra/nlapp.h"
#include "spectra/plotcall.h"
#include "spectra/selcal.h"

namespace {

constexpr int kEsc = 27;
constexpr int kCtrlP = 16;
constexpr int kYes = 'Y';
constexpr int kNo = 'N';

// Working storage of the dialogues (one set for the run).
struct PrepWork {
    Arr1<real, kMaxRaw> x;     // plot abscissae 1..n
    Arr1<real, kMaxRaw> sig;   // zero noise
    Arr1<bool, kMaxRaw> use;   // all channels used
    Arr1<real, kHdrLen> rhdr;  // plot header
    Arr1<int4, kHdrLen> ihdr;
    Arr1<FText<kCommLen>, kCommLines> comm;  // line 1: the plot comment
    Arr1<real, 12> pos;                      // line positions of a calibration from the log
    Arr1<real, kMaxRaw> copy;                // auto fold: corrected copy
    // Half length is enough, since FOLDER makes n / 2 channels out of n.
    Arr1<real, kMaxRaw / 2> h1, h2, hx1, hx2, fx;
    Arr1<real, 20> trial;  // chi2 of the trial points
};
// scratch of one dialogue (static for its size; the last plot frame points
// into it until the dialogue ends)
PrepWork W;

void setupPlot(int4 n, std::string_view comment) {
    // The full arrays are filled whatever n is, because W still holds what an earlier dialogue
    // left. FIXBL also receives sig and x, not only the plot.
    for (int i = 1; i <= kMaxRaw; ++i) {
        W.x(i) = real(i);
        W.sig(i) = 0.0f;
        W.use(i) = true;
    }
    const real r[kHdrLen] = {0, 0, 100, 1, 0, 0, 1, 0, 0, 0};
    for (int j = 1; j <= kHdrLen; ++j) {
        W.rhdr(j) = r[j - 1];
        W.ihdr(j) = 0;
    }
    W.ihdr(1) = n;
    for (int l = 1; l <= kCommLines; ++l) W.comm(l) = "";
    W.comm(1) = comment;
}

void plotRaw(std::string_view name, int4 n, FView1<const real> raw, bool hardcopy = false) {
    PlotCall c;
    c.newFrame = true;
    c.n = n;
    c.x = W.x.data();
    c.y = raw.data();
    c.sig = W.sig.data();
    c.ihdr = W.ihdr.data();
    c.rhdr = W.rhdr.data();
    c.mask = W.use.data();
    c.name = name;
    c.comments = W.comm.data();
    c.hardcopy = hardcopy;
    c.channels = true;
    showPlot(c);
}

// Asks a yes/no question on the message row until Y/y, N/n, Esc (or Ctrl+P
// when allowed) comes; the row is cleared after each key.
int ask(std::string_view question, bool ctrlP) {
    for (;;) {
        MESSAGE(question);
        // Preset to Esc, so if ZKeyRead leaves k unchanged the question ends as a cancel instead
        // of repeating forever.
        int4 k = 27;
        ZKeyRead(k);
        MESSAGE(" ");
        if (k == 'Y' || k == 'y') return kYes;
        if (k == 'N' || k == 'n') return kNo;
        if (k == kEsc) return kEsc;
        if (ctrlP && k == kCtrlP) return kCtrlP;
    }
}

// The switches a preparation sets for its time.
struct SavedSwitches {
    // These initialisers run before the constructor's body, so they catch the old values before
    // the body overwrites them. The destructor puts them back on whichever path the dialogue is
    // left.
    int4 xscale = SWITCH.XSCALE;
    bool nneg = SWITCH.NNEGAREAS;
    SavedSwitches() {
        SWITCH.NNEGAREAS = false;
        SWITCH.XSCALE = 1;
    }
    ~SavedSwitches() {
        SWITCH.XSCALE = xscale;
        SWITCH.NNEGAREAS = nneg;
    }
};

// Brings a channel number into 1..n by going round the spectrum. With n = 512, 0 becomes 512, 513
// becomes 1 and -1 becomes 511. The remainder of a negative number is negative in C++, hence the
// added n; n must be positive.
int wrap(int a, int n) {
    int r = (a - 1) % n;
    if (r < 0) r += n;
    return r + 1;
}

// FIXBL on the raw spectrum with channel numbers as abscissae.
void baseline(std::string_view name, int4 parts, int4 n, FView1<real> raw, int4& st) {
    FIXBL(name, parts, n, raw, FView1<real>(W.sig.data(), n), FView1<real>(W.x.data(), n), st);
}

// The steps both preparation dialogues (FALT, FIXSAWTH) take.  Each asks its
// question; Esc sets STATUS to -999; Ctrl+P, where the step allows it,
// prints the last plot and plots the spectrum again.  The caller goes on by
// the outcome.
enum class Outcome { kEsc, kPrinted, kNo, kDone, kAgain, kFailed };

// "Use previous calibration": Y chooses a calibration from the log (SELCAL,
// started from *FP when given) and takes its zero and step (and the folding
// point into *FP); a choice left with Esc asks again (kAgain); a log that
// fails ends with its status (kFailed).
Outcome previousCalibration(std::string_view name, int4 n, FView1<const real> raw, real* fp,
                            real& zero, real& step, int4& status) {
    const int k = ask("Use previous calibration (~Y~/~N~) ?", true);
    if (k == kEsc) {
        status = -999;
        return Outcome::kEsc;
    }
    if (k == kCtrlP) {
        printLastPlot();
        plotRaw(name, n, raw);
        return Outcome::kPrinted;
    }
    if (k == kNo) return Outcome::kNo;
    int4 st = 0;
    // SELCAL works on copies, so leaving it with Esc or a failure keeps the caller's folding
    // point, zero and step. Without fp the search starts from 0 and the folding point found is
    // dropped.
    real f = fp ? *fp : 0.0f, z = zero, d = step;
    // W.pos receives the line positions that nonlinearStep needs later. Both dialogues reach that
    // step only after this function has returned kDone.
    SELCAL(f, z, d, FView1<real>(W.pos), st);
    if (st == -999) return Outcome::kAgain;
    if (st != 0) {
        status = st;
        return Outcome::kFailed;
    }
    if (fp) *fp = f;
    zero = z;
    step = d;
    plotRaw(name, n, raw);
    return Outcome::kDone;
}

// "Remove linear or parabolic baseline": Y runs FIXBL over PARTS parts; a
// baseline step left with Esc asks again (kAgain); a solve that fails puts
// its status into FAILED and goes on.
Outcome baselineStep(std::string_view name, int4 parts, int4 n, FView1<real> raw, int4& status,
                     int4& failed) {
    const int k = ask("Remove linear or parabolic baseline (~Y~/~N~) ?", false);
    if (k == kEsc) {
        status = -999;
        return Outcome::kEsc;
    }
    if (k != kYes) return Outcome::kNo;
    int4 st = 0;
    baseline(name, parts, n, raw, st);
    if (st == -999) return Outcome::kAgain;
    // A failed solve does not stop the dialogue. FALT keeps the status aside until its result is
    // made, while FIXSAWTH passes its own status here.
    if (st != 0) failed = st;
    plotRaw(name, n, FView1<const real>(raw.data(), n));
    return Outcome::kDone;
}

// "Apply correction for nonlinear scale": Y corrects the spectrum with the
// calibration's line positions (NLAPP in MODE, 4 or 6 of them), which sets
// FP, ZERO and STEP.
Outcome nonlinearStep(std::string_view name, int4 mode, int4 n, FView1<real> raw, real& fp,
                      real& zero, real& step, int4& status) {
    const int k = ask("Apply correction for nonlinear scale (~Y~/~N~) ?", true);
    if (k == kEsc) {
        status = -999;
        return Outcome::kEsc;
    }
    if (k == kCtrlP) {
        printLastPlot();
        plotRaw(name, n, FView1<const real>(raw.data(), n));
        return Outcome::kPrinted;
    }
    if (k == kNo) return Outcome::kNo;
    // Positions 5 and 6 both zero mean that the calibration has four lines; otherwise six are
    // used.
    const int4 nl = (W.pos(5) == 0.0f && W.pos(6) == 0.0f) ? 4 : 6;
    NLAPP(mode, n, raw, nl, FView1<const real>(W.pos.data(), 12), fp, zero, step, false);
    plotRaw(name, n, FView1<const real>(raw.data(), n));
    return Outcome::kDone;
}

// An odd raw count: the result keeps n / 2 channels, and the one channel
// left over (opposite the folding point FP; the last channel for the
// halves) is named.
void tellOddChannel(int4 n, real fp) {
    // With n = 513 and fp = 100 the opposite point is 356.5, which rounds to channel 357. For the
    // plain halves the caller passes 256.5, which gives 513, the last channel.
    const int left = wrap(static_cast<int>(std::lround(fp + real(n) / 2.0f)), n);
    ERRMSG("~Warning~:  Odd channel count " + std::to_string(n) + ": folded into " +
           std::to_string(n / 2) + "; channel " + std::to_string(left) + " left out.");
}

}  // namespace

// Adds the two sides of raw about fp. Pair j lies at fp - (j - 0.5) and fp + (j - 0.5) and goes to
// place nout - j + 1, so the last folded channel is the one nearest the folding point. With n =
// 512 and fp = 256.5, folded(256) is raw(256) + raw(257) and folded(1) is raw(1) + raw(512). The
// sides stay apart in h1 and h2, and chi2 measures how much they differ. Positions beyond either
// end go round the spectrum.
void FOLDER(FView1<const real> raw, real fp, int4 n, FView1<real> folded, FView1<real> h1,
            FView1<real> h2, real& chi2, int4& nout) {
    chi2 = 0.0f;
    nout = 0;
    // On a bad length or too little room nout stays 0, which is how autoFold recognises that
    // nothing was folded.
    if (n < 2 || n > raw.size()) return;
    const int4 half = n / 2;
    if (half > folded.size() || half > h1.size() || half > h2.size()) return;
    nout = half;
    // A folding point that is not finite, or is far outside, would make the conversion to int
    // below undefined. It is replaced by the middle or held within -n..2n.
    if (!std::isfinite(fp)) fp = real(n / 2);
    if (fp < real(-n)) fp = real(-n);
    if (fp > real(2 * n)) fp = real(2 * n);
    const int k0 = static_cast<int>(std::floor(fp));
    const real f = fp - real(k0);
    // The two channels around each position fp -/+ (j - 0.5) are
    // interpolated, whatever the parity of n (an odd n would otherwise
    // extrapolate from the pair beside them).
    const int m = f > 0.5f ? 1 : 0;
    const int b = k0 + m;
    // The weight w serves both sides. For fp = 256.75, k0 is 256, f is 0.75, m is 1, b is 257 and
    // w is 0.25. Pair 1 then reads position 256.25 between channels 256 and 257, and 257.25
    // between 257 and 258, each half a channel from fp.
    const real w = f - real(m) + 0.5f;
    for (int j = 1; j <= nout; ++j) {
        const int k = nout - j + 1;
        const int a1 = wrap(b - j, n);
        const int a2 = wrap(b - j + 1, n);
        const int c1 = wrap(b + j - 1, n);
        const int c2 = wrap(b + j, n);
        h1(k) = raw(a1) + w * (raw(a2) - raw(a1));
        h2(k) = raw(c1) + w * (raw(c2) - raw(c1));
        folded(k) = h1(k) + h2(k);
        const real d = h1(k) - h2(k);
        const real s = std::fabs(folded(k));
        // The absolute sum is the divisor because raw may hold negative values. A pair that sums
        // to zero adds nothing to chi2, which avoids a division by zero.
        if (s > 0.0f) chi2 = chi2 + d * d / s;
    }
}

// Improves fp in two passes. Each pass estimates how the two halves differ as a parabola over the
// channels, removes that from a copy, searches the copy for the fp with the least chi2, and folds
// the uncorrected raw there. The new halves feed the next pass. On entry fp is the starting point;
// the search can move it by at most 3 channels in each pass.
void autoFold(FView1<const real> raw, int4 n, real& fp, FView1<real> folded, real& chi2,
              int4& nout) {
    nout = 0;
    chi2 = 0.0f;
    if (n < 2 || n > kMaxRaw || n > raw.size()) return;
    FView1<real> h1(W.h1), h2(W.h2), hx1(W.hx1), hx2(W.hx2), fx(W.fx);
    FOLDER(raw, fp, n, folded, h1, h2, chi2, nout);
    if (nout < 1) return;
    FView1<const real> copy(W.copy.data(), n);
    for (int pass = 1; pass <= 2; ++pass) {
        // For nout = 256, c is 128.5 and q becomes i * (i - 257): near zero at both ends of the
        // half and largest in size at its middle.
        const real c = real(nout / 2) + 0.5f;
        real sum = 0.0f;
        for (int i = 1; i <= nout; ++i) {
            const real q = real(i) * real(i) - 2.0f * real(i) * c;
            const real s = h1(i) + h2(i);
            // Terms that would divide by zero (an odd half length, halves
            // summing to zero) carry no information on the asymmetry.
            if (q != 0.0f && s != 0.0f) sum = sum + (h1(i) - h2(i)) / (2.0f * s) / q;
        }
        // The skipped terms count as zero in this mean, since the divisor is always nout.
        const real a = (1.0f / real(nout)) * sum;
        // Each pass starts again from raw, so corrections do not pile up. With an odd n the middle
        // channel keeps its raw value.
        for (int i = 1; i <= n; ++i) W.copy(i) = raw(i);
        for (int i = 1; i <= nout; ++i) {
            const real q = real(i) * real(i) - 2.0f * real(i) * c;
            const real t = q * a;
            const real lo = 1.0f + 2.0f * t;
            const real hi = 1.0f - 2.0f * t;
            // If q * a matches the difference exactly, both halves come out at their mean. For h1
            // = 110 and h2 = 90, t is 20 / 400 = 0.05, the divisors are 1.1 and 0.9, and both
            // values become 100. A zero divisor leaves the raw value in the copy.
            if (lo != 0.0f) W.copy(i) = raw(i) / lo;
            if (hi != 0.0f) W.copy(n - i + 1) = raw(n - i + 1) / hi;
        }
        real best = 0.0f;
        int4 nx = 0;
        FOLDER(copy, fp, n, fx, hx1, hx2, best, nx);
        real p = 1.0f;
        for (int s = 1; s <= 2; ++s) {
            p = p * 0.1f;
            // The first round steps by 0.5 channel and reaches 2.5 to each side. The second steps
            // by 0.1 around the point just found and reaches 0.5.
            const real step = p * real(s) * 5.0f;
            // Trial 6 has offset 0, so fp stays put when no other trial is as good. Because of the
            // <= below, the last of several equal trials wins.
            int ibest = 6;
            for (int t = 1; t <= 11; ++t) {
                FOLDER(copy, fp + real(t - 6) * step, n, fx, hx1, hx2, W.trial(t), nx);
                if (W.trial(t) <= best) {
                    best = W.trial(t);
                    ibest = t;
                }
            }
            for (int t = 1; t <= 10; ++t) {
                // Chi2 should fall up to the best trial and rise after it. A breach is only
                // reported; the best trial is used all the same.
                if ((t < ibest && W.trial(t) < W.trial(t + 1)) ||
                    (t > ibest && W.trial(t) > W.trial(t + 1)))
                    MESSAGE("*** Chi Square not smooth ***");
            }
            fp = fp + real(ibest - 6) * step;
        }
        FOLDER(raw, fp, n, folded, h1, h2, chi2, nout);
    }
}

// Gives the menu row after a key, or -1 when the menu is to end. Rows stop at 1 and 6 without
// going round, and unknown keys change nothing.
int foldopKey(int current, int key) {
    if (key == 129) return current < 6 ? current + 1 : 6;
    if (key == 128) return current > 1 ? current - 1 : 1;
    if (key == 13 || key == kEsc) return -1;
    return current;
}

void FOLDOP(int4& choice) {
    static constexpr std::string_view kRows[6] = {"Manual Fold", "Auto Fold  ", "First Half ",
                                                  "Second Half", "Iron Cal   ", "No Fold    "};
    ZWinOptions("CFP");
    ZWinOpenTitled(0, 0, 13, 8, "Fold");
    int cur = 1;
    for (;;) {
        for (int r = 1; r <= 6; ++r) {
            std::string row = " ";
            row += kRows[r - 1];
            row += ' ';
            if (r == cur) ZTextAttributes("R");
            ZWinWriteAt(1, r + 1, row);
            if (r == cur) ZTextAttributes("");
        }
        int4 k = 27;
        ZKeyRead(k);
        const int next = foldopKey(cur, k);
        if (next < 0) {
            // Both Enter and Esc end the menu, so the key is looked at again: Enter returns the
            // marked row, Esc returns 0, which FALT turns into a cancel.
            choice = k == 13 ? cur : 0;
            break;
        }
        cur = next;
    }
    ZWinClose(1);
}

void FALT(std::string_view name, int4 n, FView1<real> raw, int4& nout, FView1<real> folded,
          real& fp, real& zero, real& step, int4& status) {
    status = 0;
    nout = 0;
    if (n < 2 || n > kMaxRaw || n > raw.size() || n / 2 > folded.size()) {
        status = 707;
        return;
    }
    // A caller without a folding point may pass 0. The negative codes that this routine leaves in
    // fp for unfolded results are also replaced by the middle here.
    if (fp < 1.0f || !std::isfinite(fp)) fp = real(n / 2);
    SavedSwitches saved;
    setupPlot(n, "Unfolded data.");
    // A read-only view of the same memory as raw, so each new plot shows the changes made in
    // place.
    FView1<const real> craw(raw.data(), n);
    const int half = n / 2;
    int carried = 0;  // status of a failed baseline solve
    int choice = 0;
    // Without a calibration the path is kExchange, kPrevCal, kBase, kWindow, kFold. A calibration
    // from the log leads from kPrevCal to kBaseCal and kNonlin, and from there to kFold, or to
    // kWindow when the correction is declined. A step that leaves s unchanged is asked again.
    enum Step { kExchange, kPrevCal, kBase, kBaseCal, kNonlin, kWindow, kFold, kEnd };
    Step s = kExchange;
    plotRaw(name, n, craw);
    // A resize or Alt+R while a step waits draws its plot again.
    const ScreenPicture picture(redrawLastPlot);
    while (s != kEnd) {
        switch (s) {
            case kExchange: {
                const int k = ask("Interchange 1st & 2nd halves of spectrum? (~Y~/~N~) ?", false);
                if (k == kEsc) {
                    status = -999;
                    s = kEnd;
                } else if (k == kYes) {
                    // With an odd n the last channel stays in place. The question then comes back,
                    // and a second Y undoes the exchange.
                    for (int i = 1; i <= half; ++i) {
                        const real t = raw(i);
                        raw(i) = raw(half + i);
                        raw(half + i) = t;
                    }
                    plotRaw(name, n, craw);
                } else {
                    s = kPrevCal;
                }
                break;
            }
            case kPrevCal:
                switch (previousCalibration(name, n, craw, &fp, zero, step, status)) {
                    case Outcome::kEsc:
                    case Outcome::kFailed:
                        s = kEnd;
                        break;
                    case Outcome::kPrinted:
                        s = kExchange;
                        break;
                    case Outcome::kNo:
                        s = kBase;
                        break;
                    case Outcome::kDone:
                        s = kBaseCal;
                        break;
                    case Outcome::kAgain:
                        break;
                }
                break;
            case kBase:
            case kBaseCal: {
                const Outcome o = baselineStep(name, 2, n, raw, status, carried);
                if (o == Outcome::kEsc) s = kEnd;
                // Esc inside the baseline step returns kAgain, which matches neither test, so the
                // same question is put again.
                if (o == Outcome::kNo || o == Outcome::kDone) s = s == kBase ? kWindow : kNonlin;
                break;
            }
            case kNonlin: {
                const Outcome o = nonlinearStep(name, 2, n, raw, fp, zero, step, status);
                if (o == Outcome::kEsc) s = kEnd;
                if (o == Outcome::kNo) s = kWindow;
                if (o == Outcome::kDone) {
                    // The correction has already set fp, so the menu is skipped and the spectrum
                    // is folded there, as after an iron calibration.
                    choice = 5;
                    s = kFold;
                }
                break;
            }
            case kWindow: {
                plotRaw(name, n, craw);
                choice = 0;
                FOLDOP(choice);
                // The entry check only made sure that half the channels fit, so an unfolded result
                // needs its own check. The step stays the same and the menu opens again.
                if (choice == 6 && n > folded.size()) {
                    ERRMSG("Too many channels to keep unfolded (at most 1024).");
                    break;
                }
                if (choice == 5) {
                    int4 st = 0;
                    // FIXSPC gets copies, so fp, zero and step stay as they were if it fails or is
                    // cancelled, and the menu returns. It runs under the caller's XSCALE, after
                    // which the dialogue's value 1 is set again.
                    real f = fp, z = zero, d = step;
                    SWITCH.XSCALE = saved.xscale;
                    FIXSPC(name, 2, n, raw, f, z, d, st);
                    SWITCH.XSCALE = 1;
                    if (st != 0) break;
                    fp = f;
                    zero = z;
                    step = d;
                    W.comm(1) = "Spectrum corrected for nonlinear scale.";
                }
                s = kFold;
                break;
            }
            case kFold: {
                FView1<real> h1(W.h1), h2(W.h2);
                real chi2 = 0.0f;
                int4 no = 0;
                switch (choice) {
                    case 1: {
                        for (;;) {
                            MESSAGE("Folding point [channels] ? ");
                            int4 key = 0;
                            real f = fp;
                            GETR(0, 0, f, key, false);
                            // A point outside 1..n, or one that is not finite, is asked for again,
                            // and fp changes only once a value is accepted.
                            if (std::isfinite(f) && f >= 1.0f && f <= real(n)) {
                                fp = f;
                                break;
                            }
                            ERRMSG("Folding point must lie within the spectrum.");
                        }
                        FOLDER(craw, fp, n, folded, h1, h2, chi2, no);
                        break;
                    }
                    case 2:
                        autoFold(craw, n, fp, folded, chi2, no);
                        break;
                    case 3:
                        for (int i = 1; i <= half; ++i) folded(i) = raw(i);
                        // Results that were not folded leave a negative code in fp instead of a
                        // position: -1 first half, -2 second half, -6 unfolded.
                        fp = -1.0f;
                        break;
                    case 4:
                        for (int i = 1; i <= half; ++i) folded(i) = raw(half + i);
                        fp = -2.0f;
                        break;
                    case 5:
                        FOLDER(craw, fp, n, folded, h1, h2, chi2, no);
                        break;
                    case 6:
                        for (int i = 1; i <= n; ++i) folded(i) = raw(i);
                        fp = -6.0f;
                        break;
                    default:
                        // Choice 0 comes from Esc in the menu; nout then stays 0.
                        status = -999;
                        break;
                }
                if (choice >= 1 && choice <= 5) nout = half;
                if (choice == 6) nout = n;
                if (status == 0 && choice >= 1 && choice <= 5 && n % 2 == 1)
                    tellOddChannel(n, choice <= 2 || choice == 5 ? fp : real(n / 2) + 0.5f);
                // A baseline solve that failed earlier is reported only now, so folded and nout
                // are already filled although the status is not 0.
                if (status == 0) status = carried;
                s = kEnd;
                break;
            }
            case kEnd:
                break;
        }
    }
    MESSAGE(" ");
}

void FIXSAWTH(std::string_view name, FView1<real> raw, FView1<real> out, int4& n, real& fp,
              real& zero, real& step, int4& status) {
    status = 0;
    // The code -3 marks a sawtooth spectrum, which has no folding point. It is set on the early
    // returns too.
    fp = -3.0f;
    if (n < 1 || n > kMaxRaw || n > raw.size()) {
        status = 707;
        return;
    }
    if (n > out.size()) {
        ERRMSG("Too many channels for one spectrum (at most 1024).");
        status = 706;
        return;
    }
    SavedSwitches saved;
    setupPlot(n, "Sawtooth file");
    FView1<const real> craw(raw.data(), n);
    enum Step { kPrevCal, kBase, kIron, kBaseCal, kNonlin, kEnd };
    Step s = kPrevCal;
    plotRaw(name, n, craw);
    const ScreenPicture picture(redrawLastPlot);
    while (s != kEnd) {
        switch (s) {
            case kPrevCal: {
                const Outcome o = previousCalibration(name, n, craw, nullptr, zero, step, status);
                if (o == Outcome::kEsc || o == Outcome::kFailed) s = kEnd;
                if (o == Outcome::kNo) s = kBase;
                if (o == Outcome::kDone) s = kBaseCal;
                break;
            }
            case kBase:
            case kBaseCal: {
                // The same variable serves as status and as failure store. A failed solve
                // therefore leaves its status set while the dialogue goes on to the next step.
                const Outcome o = baselineStep(name, 1, n, raw, status, status);
                if (o == Outcome::kEsc) s = kEnd;
                if (o == Outcome::kNo || o == Outcome::kDone) s = s == kBase ? kIron : kNonlin;
                break;
            }
            case kIron: {
                plotRaw(name, n, craw);
                const int k = ask("Is this an Iron calibration spectrum? (~Y~/~N~) ?", false);
                if (k == kEsc) {
                    status = -999;
                    s = kEnd;
                } else if (k == kNo) {
                    s = kEnd;
                } else {
                    int4 st = 0;
                    real f = fp, z = zero, d = step;
                    SWITCH.XSCALE = saved.xscale;
                    FIXSPC(name, 1, n, raw, f, z, d, st);
                    SWITCH.XSCALE = 1;
                    // Esc inside FIXSPC leaves s unchanged, so the iron question comes again over
                    // a new plot.
                    if (st == -999) break;
                    W.comm(1) = "Sawtooth spec. corrected for nonlinear scale.";
                    zero = z;
                    step = d;
                    plotRaw(name, n, craw);
                    // An earlier baseline failure takes precedence over the outcome of FIXSPC.
                    if (status == 0) status = st;
                    s = kEnd;
                }
                break;
            }
            case kNonlin: {
                real f = fp;  // the sawtooth keeps its folding-point code
                const Outcome o = nonlinearStep(name, 1, n, raw, f, zero, step, status);
                // After Ctrl+P the outcome is kPrinted, which is not in this test, so the question
                // is repeated.
                if (o == Outcome::kEsc || o == Outcome::kNo || o == Outcome::kDone) s = kEnd;
                break;
            }
            case kEnd:
                break;
        }
    }
    // This copy is made after a cancel or a failed step as well, so the caller must look at status
    // before using out.
    for (int i = 1; i <= n; ++i) out(i) = raw(i);
    fp = -3.0f;
    MESSAGE(" ");
}

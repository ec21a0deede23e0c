/*
 * Writes a Monte Carlo sample table to a text file and, separately, bins such samples into one
 * histogram per parameter. STOMC carries a single status through its writes, so the first failure
 * skips the rest and decides whether the close keeps or deletes the output. MAKHST makes two
 * passes, since a bin width needs the complete range. The two index SAMPLES differently: a sample
 * is a column in STOMC and a row in MAKHST.
 */
#include "fitting/stomc.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "blocks/partab.h"
#include "runtime/recio.h"
#include "blocks/shellblk.h"
#include "shellkit/message.h"

void STOMC(int NS, int LD, int NP, FView2<const real> SAMPLES, FView1<const real> RCHI,
           FView1<const FText<10>> NAMES) {
    NS = std::clamp(NS, 0, kMcMaxSamples);
    if (NP > LD)
        ERRMSG("Monte Carlo file: only the first " + std::to_string(LD) + " of " +
                  std::to_string(NP) + " parameters are written.");
    NP = std::clamp(NP, 0, LD);
    const std::string_view name = trimRight(CFGPTH.MONTE.view());
    if (name.empty()) return;
    const std::string failed =
        "Error:  Monte Carlo results ~NOT~ written to " + std::string(name) + "!";
    if (ioOpen(kMcUnit, name, FileStatus::kReplace) != Io::kOk) {
        ERRMSG(failed);
        return;
    }
    const FText<20> out = PARTAB.PAROUT.view();
    const FText<10> label = "Red. xi2  ";
    int st = writeFmt(kMcUnit, "(2X,I10,', ',I10,', ')", NS, NP);
    if (st == Io::kOk) st = writeFmt(kMcUnit, "(2X,A20)", out);
    if (st == Io::kOk)
        st = writeFmt(kMcUnit, "(2X,21(A10,3X))", label, FView1<const FText<10>>(NAMES.data(), NP));
    for (int s = 1; s <= NS && st == Io::kOk; ++s) {
        // With NP = 0 no element of SAMPLES is addressed, and the line carries the chi-squared
        // alone.
        const FView1<const real> vals(NP > 0 ? &SAMPLES(1, s) : nullptr, NP);
        st = writeFmt(kMcUnit, "(1X,20(E12.5,','))", RCHI(s), vals);
    }
    // A buffered write that fails shows only at the close.
    const int cl = ioClose(kMcUnit, st == Io::kOk ? CloseMode::kKeep : CloseMode::kDelete);
    if (st != Io::kOk || cl != Io::kOk) ERRMSG(failed);
}

void MAKHST(int /*LD*/, int NPMAX, FView2<const real> SAMPLES, int NSAMP, int NPAR, int NBIN,
            FView2<real> HIST, FView1<real> XMIN, FView1<real> XMAX) {
    NPAR = std::clamp(NPAR, 0, NPMAX);
    if (NBIN < 1) return;
    for (int j = 1; j <= NPAR; ++j) {
        bool any = false;
        real lo = 0.0f, hi = 0.0f;
        for (int s = 1; s <= NSAMP; ++s) {
            const real x = SAMPLES(s, j);
            if (!std::isfinite(x)) continue;
            if (!any || x < lo) lo = x;
            if (!any || x > hi) hi = x;
            any = true;
        }
        if (hi <= lo) {
            hi += 0.01f;
            lo -= 0.01f;
        }
        XMIN(j) = lo;
        XMAX(j) = hi;
        for (int b = 1; b <= NBIN; ++b) HIST(b, j) = 0.0f;
    }
    if (NSAMP < 1) return;
    // The divisor counts skipped samples too: with one NaN among ten, that parameter's bins add up
    // to 0.9, not 1.
    const real w = 1.0f / static_cast<real>(NSAMP);
    for (int s = 1; s <= NSAMP; ++s) {
        for (int j = 1; j <= NPAR; ++j) {
            const real x = SAMPLES(s, j);
            if (!std::isfinite(x)) continue;
            const real width = (XMAX(j) - XMIN(j)) / static_cast<real>(NBIN);
            const real t = (x - XMIN(j)) / width;
            int bin = 1;
            // For a range 0..10 and five bins, x = 3 gives t = 1.5 and bin 2; the maximum gives t
            // = 5, which would become bin 6 without this case.
            if (t >= static_cast<real>(NBIN)) {
                bin = NBIN;
            } else if (t > 0.0f) {
                bin = static_cast<int>(t) + 1;
            }
            HIST(bin, j) += w;
        }
    }
}

/*
 * Turns a stored curve into the units it is plotted in and picks the axis titles to match.
 * scaleData and plotTitles do the work silently and report an unknown data type by returning
 * false; SCLDAT and PLTITL wrap them and put the error message on the screen. Nothing is kept
 * between calls: results go into the caller's arrays and texts.
 */
#include "shellkit/scldat.h"

#include "shellkit/plotmsg.h"

namespace {
// Type 60 lies below 200 but is left out here, so that scaleData passes its values through
// unscaled.
bool isSpectrumType(int t) { return t < 200 && t != 60; }
bool isRawType(int t) { return t == 60 || (t >= 201 && t <= 203) || (t >= 4000 && t <= 4999); }
}  // namespace

bool knownDataType(int DATTYP) { return isSpectrumType(DATTYP) || isRawType(DATTYP); }

bool scaleData(int DATTYP, int N, FView1<const real> X, FView1<const real> Y,
               FView1<const real> SIG, FView1<const bool> MASK, FView1<const real> RHDR, int XSCALE,
               int YSCALE, FView1<real> XP, FView1<real> YP, FView1<real> SP, FView1<bool> MP) {
    for (int i = 1; i <= N; ++i) {
        MP(i) = MASK(i);
        XP(i) = XSCALE == 1 ? real(i) : X(i);
    }
    if (isSpectrumType(DATTYP)) {
        const real base = RHDR(3), area = RHDR(4);
        if (YSCALE == 1) {
            for (int i = 1; i <= N; ++i) {
                // With area 1e6 and baseline 2e6, Y = -0.1 gives (-1e5 + 2e6) / 1e6 = 1.9. The
                // error takes the factor but not the baseline, because an offset does not change a
                // spread.
                YP(i) = (Y(i) * area + base) / 1000000.0f;
                SP(i) = SIG(i) * area / 1000000.0f;
            }
        } else {
            for (int i = 1; i <= N; ++i) {
                // The same point (Y = -0.1, area 1e6, baseline 2e6) gives -5 percent here; the
                // baseline itself is 0.
                YP(i) = Y(i) * area / base * 100.0f;
                SP(i) = SIG(i) * area / base * 100.0f;
            }
        }
        return true;
    }
    if (isRawType(DATTYP)) {
        for (int i = 1; i <= N; ++i) {
            YP(i) = Y(i);
            SP(i) = SIG(i);
        }
        return true;
    }
    return false;
}

bool plotTitles(int XSCALE, int YSCALE, FView1<const int4> IHDR, FTextRef XT, FTextRef YT) {
    XT = "";
    YT = "";
    const int t = IHDR(10);
    // An XSCALE other than 1 or 2 leaves the X title blank.
    auto xtitle = [&](const char* vel) {
        if (XSCALE == 1)
            XT = "Channel #";
        else if (XSCALE == 2)
            XT = vel;
    };
    if (t < 200) {
        xtitle("Source Velocity [mm/s]");
        if (YSCALE == 1)
            YT = "Counts [Millions]";
        else if (YSCALE == 2)
            YT = "Absorption [%]";
        else if (YSCALE == 3)
            YT = "Velocity error [mm/s]";
    } else if (t >= 201 && t <= 203) {
        xtitle(t == 201 ? "Shift [mm/s]" : t == 202 ? "dEq [mm/s]" : "z [mm/s]");
        YT = "Probability [per mm/s]";
    } else if (t >= 4000 && t <= 4999) {
        xtitle("Energy [keV]");
        if (YSCALE == 1)
            YT = "Counts";
        else if (YSCALE == 2)
            YT = "Count Rate [1/s]";
    } else {
        return false;
    }
    return true;
}

bool SCLDAT(int DATTYP, int N, FView1<const real> X, FView1<const real> Y, FView1<const real> SIG,
            FView1<const bool> MASK, FView1<const real> RHDR, int XSCALE, int YSCALE,
            FView1<real> XP, FView1<real> YP, FView1<real> SP, FView1<bool> MP) {
    const bool ok = scaleData(DATTYP, N, X, Y, SIG, MASK, RHDR, XSCALE, YSCALE, XP, YP, SP, MP);
    if (!ok) plotErrmsg("Invalid Data Type in subroutine SCLDAT.");
    return ok;
}

void PLTITL(int XSCALE, int YSCALE, int NHDR, FView1<const real> RHDR, FView1<const int4> IHDR,
            FTextRef XT, FTextRef YT) {
    (void)RHDR;
    // plotTitles reads IHDR(10), so a shorter header is refused before that access.
    if (NHDR < 10) {
        XT = "";
        YT = "";
        plotErrmsg("Invalid Data Type in Pltitl");
        return;
    }
    if (!plotTitles(XSCALE, YSCALE, IHDR, XT, YT)) plotErrmsg("Invalid Data Type in Pltitl");
}

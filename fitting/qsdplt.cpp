/*
 * Computes and shows the distribution curves of two fit models, one Gaussian per site plus their
 * total. QSDPLT and HFDPLT run the same distributionPlot with a different DistKind. It checks the
 * model, lets distributionCurves fill gCurves from PARTAB, then redraws and reads keys until
 * escape. Drawing and keeping curves both read the static scratch arrays, so these must be filled
 * before the key loop starts. StyleGuard changes the plot switches for the duration and puts them
 * back.
 */
#include "fitting/qsdplt.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "fitting/makvec.h"
#include "blocks/partab.h"
#include "fitting/prtpar.h"
#include "physics/shape.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/ztext.h"
#include "shellkit/zoom.h"
#include "shellkit/intprn.h"
#include "shellkit/message.h"
#include "shellkit/options41.h"
#include "shellkit/plotmsg.h"
#include "shellkit/screens.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#include "blocks/ad2lst.h"
#include "blocks/spclst.h"

namespace {

// What tells the twins apart.
struct DistKind {
    // Must equal the model number in the fit controls, otherwise the plot ends with the wrongModel
    // message.
    int model;
    // Stored in integer header slot 10 of the plotted and kept curves.
    int dattyp;
    const char* wrongModel;
    const char* narrow;
    const char* comment;
    const char* name;
};

constexpr DistKind kHfd{7,
                        203,
                        "Loaded Parameter Set is not a HFD model.",
                        "Distribution width too small in HFD Plot.",
                        "Hyperfine Field Distribution ( z [mm/s] )",
                        "HFD"};
constexpr DistKind kQsd{6,
                        202,
                        "Loaded Parameter Set is not a QSD model.",
                        "Distribution width too small in QSD Plot.",
                        "Quadrupole Splitting Distribution",
                        "QSD"};

// The plot entry (static: nothing is allocated while the program runs):
// scratch of one plot.
DistCurves gCurves;
Arr1<real, kDistPts> gErr;
Arr1<bool, kDistPts> gMask;
Arr1<real, kHdrLen> gRhdr;
Arr1<int4, kHdrLen> gIhdr;
Arr1<FText<kCommLen>, kCommLines> gComm;

// Smallest site width accepted; one narrower site rejects the whole plot.
constexpr real kMinWidth = 0.02f;

int sitesInUse() { return std::clamp(int(PARTAB.NSUB()), 0, kMaxSites); }

// Restores the four plot-style switches on every way out.
struct StyleGuard {
    bool errorbars, lines, points, symbols;
    StyleGuard()
        : errorbars(SWITCH.ERRORBARS),
          lines(SWITCH.LINES),
          points(SWITCH.POINTS),
          symbols(SWITCH.SYMBOLS) {
        // The saved values were taken in the initializer list, before these assignments overwrite
        // them.
        SWITCH.ERRORBARS = false;
        SWITCH.LINES = true;
        SWITCH.POINTS = false;
        SWITCH.SYMBOLS = false;
    }
    ~StyleGuard() { restore(); }
    // May run more than once: distributionPlot calls it early and the destructor repeats it with
    // the same saved values.
    void restore() const {
        SWITCH.ERRORBARS = errorbars;
        SWITCH.LINES = lines;
        SWITCH.POINTS = points;
        SWITCH.SYMBOLS = symbols;
    }
    // A copy would restore the switches a second time at the end of its own life, so copying is
    // ruled out.
    StyleGuard(const StyleGuard&) = delete;
    StyleGuard& operator=(const StyleGuard&) = delete;
};

void drawCurves(std::string_view name, bool hardcopy) {
    const DistCurves& c = gCurves;
    const FView1<const real> x(c.X.data(), kDistPts);
    const FView1<const real> err(gErr.data(), kDistPts);
    const FView1<const int4> ih(gIhdr.data(), kHdrLen);
    const FView1<const real> rh(gRhdr.data(), kHdrLen);
    const FView1<const bool> mask(gMask.data(), kDistPts);
    const FView1<const FText<72>> comm(gComm.data(), kCommLines);
    // The total is drawn first, with the first argument true; the site curves follow with false
    // and share its grid, headers and mask.
    SHODAT(true, kDistPts, x, FView1<const real>(c.TOTAL.data(), kDistPts), err, ih, rh, mask, 1.0f,
           false, 0, name, comm, hardcopy);
    if (!SWITCH.PLOTSUBS) return;
    for (int s = 1; s <= c.nsub; ++s)
        SHODAT(false, kDistPts, x, FView1<const real>(&c.SITE(1, s), kDistPts), err, ih, rh, mask,
               1.0f, false, 0, name, comm, hardcopy);
}

// Appends one curve to the list; false with "List is full!" when there is no room.
void keepCurve(std::string_view name, const real* y) {
    if (SPCLST.NSPEC >= kMaxSpec) {
        plotErrmsg("List is full!");
        return;
    }
    // The count is raised first because the new last position is also the slot AD2LST is given.
    SPCLST.NSPEC = SPCLST.NSPEC + 1;
    AD2LST(SPCLST.NSPEC, name, FView1<const FText<kCommLen>>(gComm.data(), kCommLines),
           FView1<const real>(y, kDistPts), FView1<const real>(gErr.data(), kDistPts),
           FView1<const real>(gCurves.X.data(), kDistPts),
           FView1<const bool>(gMask.data(), kDistPts), FView1<const real>(gRhdr.data(), kHdrLen),
           FView1<const int4>(gIhdr.data(), kHdrLen));
}

void distributionPlot(const DistKind& k) {
    // Declared before the first check so that the early returns restore the switches as well.
    StyleGuard guard;
    if (FITCTL.MODEL() != k.model) {
        plotErrmsg(k.wrongModel);
        return;
    }
    for (int i = 1; i <= kHdrLen; ++i) {
        gRhdr(i) = 0.0f;
        gIhdr(i) = 0;
    }
    gIhdr(1) = kDistPts;
    gIhdr(10) = k.dattyp;
    for (int i = 1; i <= kCommLines; ++i) gComm(i) = "";
    gComm(1) = k.comment;
    // On failure the curves may be left from an earlier plot, so nothing below may use them.
    if (!distributionCurves(gCurves)) {
        plotErrmsg(k.narrow);
        return;
    }
    gRhdr(7) = gCurves.step;
    for (int j = 1; j <= kDistPts; ++j) {
        // Calculated curves carry zero errors, and the mask is set to true for every point.
        gErr(j) = 0.0f;
        gMask(j) = true;
    }
    const std::string name = k.name;
    auto draw = [&name] {
        plotMessage("~K~eep,  ~P~rint Params,  Print P~l~ot,  ~Z~oom,  ~O~ptions,  ~ESC~ape.");
        drawCurves(name, false);
    };
    // A resize or Alt+R while the plot (or what it opens) waits draws it
    // again at the window's size.
    const ScreenPicture picture(draw);
    for (;;) {
        // Each key, even an unknown one, leads back here, so whatever a command left on the screen
        // is replaced by a fresh plot.
        ZScreenClear();
        draw();
        int key = 0;
        ZKeyRead(key);
        if (key == 'K' || key == 'k') {
            // Every call checks the room again, so the total can be kept while later site curves
            // no longer fit.
            keepCurve(name, gCurves.TOTAL.data());
            if (SWITCH.KEEPSUBS)
                for (int s = 1; s <= gCurves.nsub; ++s)
                    keepCurve(name + " " + char('0' + s), &gCurves.SITE(1, s));
        } else if (key == 'P' || key == 'p') {
            // The report reads PARTAB, so the values and bounds held in PARVEC are copied there
            // first.
            GETVEC();
            LSTPAR();
        } else if (key == 'O' || key == 'o') {
            OPTIONS41();
        } else if (key == 16 || key == 'L' || key == 'l') {
            hardCopyOf([&] {
                NORMAL();
                ZGrArea(0.0f, 0.0f, 1.0f, 1.0f);
                ZGrAreaClear();
                drawCurves(name, false);
            });
            // Sets the full area again after the hard copy and clears it before the loop redraws.
            ZGrArea(0.0f, 0.0f, 1.0f, 1.0f);
            ZGrAreaClear();
        } else if (key == 178 || key == 'Z' || key == 'z') {
            // The key alternates: a zoomed plot returns to the full view, and a full view starts
            // ZOOM.
            if (!SWITCH.NOTZOOMED)
                SWITCH.NOTZOOMED = true;
            else
                ZOOM();
        } else if (key == 27) {
            break;
        }
    }
    // SHOACT would otherwise draw the current entry with the lines-only style of this plot; the
    // destructor would come too late.
    guard.restore();  // before the current entry is drawn
    SHOACT(false);
    SHOLST();
}

}  // namespace

bool distributionCurves(DistCurves& c) {
    const int nsub = sitesInUse();
    // Row 2 of the local parameters is used as the centre and row 3 as the width. Site 1's centre
    // is read even with no sites in use, where it alone places the grid.
    const real c1 = PARTAB.LOCPAR.VAL(2, 1);
    if (!std::isfinite(c1)) return false;
    // The grid spans at least one unit to each side of the first centre, however narrow the sites
    // are.
    real lo = c1 - 1.0f;
    real hi = c1 + 1.0f;
    for (int s = 1; s <= nsub; ++s) {
        const real cs = PARTAB.LOCPAR.VAL(2, s);
        const real ws = PARTAB.LOCPAR.VAL(3, s);
        // The negated comparison also rejects a NaN width. All checks come before the first write
        // to c, so a false return leaves c unchanged.
        if (!(ws >= kMinWidth) || !std::isfinite(ws) || !std::isfinite(cs)) return false;
        // One site with centre 0.5 and width 1 widens the range from -0.5..1.5 to -1.5..2.5.
        lo = std::min(lo, cs - 2.0f * ws);
        hi = std::max(hi, cs + 2.0f * ws);
    }
    // Finite centres far apart can still overflow the difference to infinity.
    if (!std::isfinite(hi - lo)) return false;
    // 255 intervals put point 1 at lo and point 256 at hi; the range above gives a step of about
    // 0.0157.
    const real step = (hi - lo) / 255.0f;
    c.nsub = nsub;
    c.step = step;
    for (int j = 1; j <= kDistPts; ++j) {
        c.X(j) = lo + real(j - 1) * step;
        c.TOTAL(j) = 0.0f;
    }
    for (int s = 1; s <= nsub; ++s) {
        const real cs = PARTAB.LOCPAR.VAL(2, s);
        const real ws = PARTAB.LOCPAR.VAL(3, s);
        // Sum of the raw curve over the grid; times step it approximates the area that the scale
        // divides out.
        real sum = 0.0f;
        for (int j = 1; j <= kDistPts; ++j) {
            c.SITE(j, s) = GAUSSN(c.X(j) - cs, ws);
            sum += c.SITE(j, s);
        }
        // The grid reaches two widths past every centre, so the sum is
        // positive; the test keeps a pathological table from dividing by 0.
        const real scale = sum > 0.0f ? PARTAB.AFRPAR.VAL(1, s) / (step * sum) : 0.0f;
        // After scaling, step times the sum of a site curve equals its area fraction. With
        // fraction 0.4, step 0.02 and sum 25 the scale is 0.4 / 0.5 = 0.8, and 0.02 * 25 * 0.8
        // gives 0.4 again.
        for (int j = 1; j <= kDistPts; ++j) {
            c.SITE(j, s) = c.SITE(j, s) * scale;
            c.TOTAL(j) = c.TOTAL(j) + c.SITE(j, s);
        }
    }
    return true;
}

void QSDPLT() { distributionPlot(kQsd); }
void HFDPLT() { distributionPlot(kHfd); }

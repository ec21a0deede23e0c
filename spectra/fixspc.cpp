#include "spectra/fixspc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "blocks/fitdata.h"
#include "fitting/getpar.h"
#include "blocks/partab.h"
#include "physics/shape.h"
#include "runtime/recio.h"
#include "runtime/status.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zstr.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "shellkit/screens.h"
#include "shellkit/shodat.h"
#include "shellkit/zoom.h"
#include "fitting/dofit.h"
#include "spectra/files.h"
#include "blocks/fittab.h"
#include "spectra/fixbl.h"
#include "spectra/maktab.h"
#include "spectra/nlapp.h"
#include "spectra/selcal.h"
#include "blocks/spclst.h"

namespace {

constexpr int kRawMax = 2048;

// One key of a message-row question: 1 yes, 0 no, -1 Esc; others read again.
int yesNoEsc() {
    for (;;) {
        int key = 0;
        ZKeyRead(key);
        if (key == 'Y' || key == 'y') return 1;
        if (key == 'N' || key == 'n') return 0;
        if (key == 27) return -1;
    }
}

const real kNeutralRhdr[10] = {0, 0, 100, 1, 0, 0, 1, 0, 0, 0};

// Baseline of one part's counts: the highest mean of five neighbouring
// channels (fewer for a shorter part), which sits on the flat stretches
// between the lines and is not pulled up by a single noisy channel.
real partBaseline(int4 n, FView1<const real> counts) {
    const int w = std::min(5, n);
    real best = -std::numeric_limits<real>::infinity();
    for (int i = 1; i + w - 1 <= n; ++i) {
        real s = 0.0f;
        for (int j = i; j < i + w; ++j) s += counts(j);
        best = std::max(best, s / real(w));
    }
    return best;
}

// Why the automatic search of a part found no usable lines (not 4 or 6),
// and what can be done: a channel far from all others (a dead or hot first
// channel) takes the search's range, so no line stands out by a fifth of
// it; then the channel is named.  y: the part as searched, x: its channel
// numbers in the raw spectrum.
void explainSearch(int4 code, int4 n, int4 nl, FView1<const real> y, FView1<const real> x) {
    const char* part = code == 1 ? "the first half" : code == 2 ? "the second half" : "the spectrum";
    std::string what = nl == 0 ? "No lines found" : std::to_string(nl) + (nl == 1 ? " line" : " lines") +
                                                          " found (4 or 6 needed)";
    int far = 0;  // channel (of the part) far from all others
    if (n >= 3) {
        int ihi = 1, ilo = 1;
        for (int i = 2; i <= n; ++i) {
            if (y(i) > y(ihi)) ihi = i;
            if (y(i) < y(ilo)) ilo = i;
        }
        for (int cand : {ihi, ilo}) {
            real lo = std::numeric_limits<real>::infinity(), hi = -lo;
            for (int i = 1; i <= n; ++i)
                if (i != cand) {
                    lo = std::min(lo, y(i));
                    hi = std::max(hi, y(i));
                }
            // Without it the range would shrink to less than half.
            if (2.0f * (hi - lo) < y(ihi) - y(ilo)) {
                far = cand;
                break;
            }
        }
    }
    if (far > 0) {
        const std::string ch = std::to_string(static_cast<long>(std::lround(x(far))));
        ERRMSG(what + " in " + part + ": channel " + ch + " lies far from all the others.");
        ERRMSG("Answer ~N~ to mark the lines by hand, or mask channel " + ch +
               " and calibrate again.");
    } else {
        ERRMSG(what + " in " + part + ": its lines are too shallow or noisy for the search.");
        ERRMSG("Answer ~N~ to mark the lines by hand.");
    }
}

}  // namespace

void CALLIN(int4 code, int4 n, FView1<const real> y, FView1<const real> sig, FView1<const real> x,
            int4& nl, Arr1<int4, 6>& lpos, int4& status) {
    static Arr1<real, kMaxChan> xp;  // scratch of one call (static for its size)
    static Arr1<bool, kMaxChan> use;  // scratch of one call (static for its size)
    status = 0;
    nl = 0;
    for (int i = 1; i <= 6; ++i) lpos(i) = 0;
    n = std::clamp(n, 0, std::min({kMaxChan, y.size(), sig.size(), x.size()}));
    if (n < 1) {
        status = -999;
        return;
    }
    for (int i = 1; i <= n; ++i) {
        xp(i) = real(i);
        use(i) = true;
    }
    Arr1<real, 10> rh;
    for (int i = 1; i <= 10; ++i) rh(i) = kNeutralRhdr[i - 1];
    Arr1<int4, 10> ih;
    ih(1) = n;
    Arr1<FText<kCommLen>, kCommLines> comm;
    comm(1) = code == 1 ? "First half." : code == 2 ? "Second half." : "";
    // The screen before (the raw display, the fit of the first half with its
    // parameter boxes) is wider than this plot: nothing of it stays.
    CLRALL();
    SHODAT(true, n, FView1<const real>(xp.data(), n), y, sig, FView1<const int4>(ih.data(), 10),
           FView1<const real>(rh.data(), 10), FView1<const bool>(use.data(), n), 1.0f, false, 0, "",
           FView1<const FText<kCommLen>>(comm.data(), kCommLines), false);

    // Automatic search on the part's own channel numbers, arrows over it.
    Arr1<int4, 6> at;
    callinSearch(n, y, FView1<const real>(xp.data(), n), nl, at);
    for (int k = 1; k <= nl; ++k) {
        lpos(k) = static_cast<int4>(std::lround(x(at(k))));
        ARROW(real(at(k)), y(at(k)), sig(at(k)));
    }
    const char* q = code == 1   ? "Use these lines for fitting the first half (~Y~/~N~) ?"
                    : code == 2 ? "Use these lines for fitting the second half (~Y~/~N~) ?"
                                : "Use these lines for fitting the spectrum (~Y~/~N~) ?";
    MESSAGE(q);
    const int a = yesNoEsc();
    if (a < 0) {
        status = -999;
        return;
    }
    if (a == 1 && nl != 4 && nl != 6) explainSearch(code, n, nl, y, x);
    if (a == 0) {
        for (int k = 1; k <= nl; ++k) ARROW(real(at(k)), y(at(k)), sig(at(k)));  // erased
        nl = 0;
        for (int i = 1; i <= 6; ++i) lpos(i) = 0;
        int ipt = 1;
        while (nl < 6) {
            MESSAGE("Mark 4 or 6 lines; ~ENTER~: mark; ~ESC~ exits.  Cursor at: ");
            int4 key = 0;
            GETPNT(n, FView1<const real>(xp.data(), n), y, sig, ipt, key);
            if (key == 27) break;
            ipt = std::clamp(ipt, 1, n);
            lpos(++nl) = static_cast<int4>(std::lround(x(ipt)));
            ARROW(real(ipt), y(ipt), sig(ipt));
        }
    }
    if (nl != 4 && nl != 6) status = -999;
}

void FIXSPC(std::string_view name, int4 parts, int4 n, FView1<real> y, real& fp, real& zero,
            real& step, int4& status) {
    static Arr1<real, kRawMax> xw, sw;  // scratch of one call (static for its size)
    static Arr1<real, 12> lines;  // scratch of one call (static for its size)
    status = 0;
    if ((parts != 1 && parts != 2) || n < parts || n > std::min(kRawMax, y.size()) ||
        n / parts > kMaxChan) {
        ERRMSG("~ERROR~: the raw spectrum cannot be calibrated (channel count).");
        status = St::kInvalidArg;
        return;
    }
    const bool saveFlip = SWITCH.CALMODE;
    const int4 saveX = SWITCH.XSCALE, saveY = SWITCH.YSCALE;
    SWITCH.CALMODE = true;
    SWITCH.XSCALE = 1;
    for (int i = 1; i <= n; ++i) {
        y(i) = -y(i);
        xw(i) = real(i);
        sw(i) = 1.0f;
    }
    for (int i = 1; i <= 12; ++i) lines(i) = 0.0f;
    // Its plots with their line marks are not drawn again: a resize keeps
    // them scaled (the fits it runs draw theirs again).
    const ScreenPicture kept{std::function<void()>()};
    int4 nl = 0, nlFirst = 0;
    const int plen = n / parts;

    auto finish = [&]() {
        SWITCH.YSCALE = saveY;
        SWITCH.XSCALE = saveX;
        SWITCH.CALMODE = saveFlip;
        for (int i = 1; i <= n; ++i) y(i) = -y(i);
        MESSAGE(" ");
    };

    if (SWITCH.HAVEPAR) {
        MESSAGE("WARNING:  Save current parameters first (~Y~/~N~) ? ");
        const int a = yesNoEsc();
        if (a < 0) {
            status = -999;
            return finish();
        }
        if (a == 1) {
            int4 save = 7;
            FILES(save);
        }
    }

    for (int part = 1; part <= parts; ++part) {
        const int p = part == 1 ? 1 : plen + 1;
        const int off = part == 1 ? 1 : 7;
        const int code = parts == 1 ? 0 : part;
        FView1<const real> ypart(&y(p), plen), spart(&sw(p), plen), xpart(&xw(p), plen);
        Arr1<int4, 6> lpos;
        CALLIN(code, plen, ypart, spart, xpart, nl, lpos, status);
        if (status != 0) return finish();
        if (part == 1) nlFirst = nl;
        if (nl != nlFirst) {
            ERRMSG("Mark the same number of lines in both halves.");
            status = -999;
            return finish();
        }

        const std::string file = dataFile(nl == 4 ? "femetl4.spi" : "femetl6.spi");
        // The name shown and offered for saving; a path too long for it is
        // never cut (a cut name is another file): the bare file name instead.
        if (int(file.size()) <= PARTAB.PARIN.length)
            PARTAB.PARIN = file;
        else
            PARTAB.PARIN = nl == 4 ? "femetl4.spi" : "femetl6.spi";
        std::string problem;
        int st = openParFile(IOUNIT.IUNIT, file, problem);
        if (st == 0) {
            GETPAR(st);
            (void)ioClose(IOUNIT.IUNIT);
        }
        if (st != 0) {
            ERRMSG("Cannot read initial calibration parameters!");
            status = st;
            return finish();
        }

        SWITCH.HAVEPAR = true;
        INTBLA();
        // A one-spectrum fit table: velocity of table channel k = raw channel.
        FITTAB.TNAME(1) = name;
        FITTAB.TCOMM(1, 1) = parts == 1  ? "Fit to determine calibration"
                             : part == 1 ? "Fit to determine calibration for first half"
                                         : "Fit to determine calibration for second half";
        for (int l = 2; l <= kCommLines; ++l) FITTAB.TCOMM(l, 1) = "";
        for (int j = 1; j <= kHdrLen; ++j) {
            FITTAB.TRHDR(j, 1) = kNeutralRhdr[j - 1];
            FITTAB.TIHDR(j, 1) = 0;
        }
        FITTAB.TRHDR(6, 1) = real(1 - p);
        FITTAB.TIHDR(1, 1) = plen;
        // The table holds the counts negated with unit weights: not count
        // data (type 1, drawn as type 0), so the fit neither reads them as
        // counts below zero nor judges chi-squared by Poisson noise.
        FITTAB.TIHDR(10, 1) = 1;
        for (int i = 1; i <= plen; ++i) {
            FITTAB.TDATA(i, 1) = y(p + i - 1);
            FITTAB.TMEAS(i, 1) = y(p + i - 1);
            FITTAB.TSIG(i, 1) = 1.0f;
            FITTAB.TVEL(i, 1) = xw(p + i - 1);
            FITTAB.TMASK(i, 1) = true;
        }
        MESSAGE("Add mask to this half (~Y~/~N~) ?");
        if (ZKeyYesNo(0)) {
            MARK(FView1<real>(&FITTAB.TDATA(1, 1), kMaxChan),
                 FView1<real>(&FITTAB.TSIG(1, 1), kMaxChan),
                 FView1<real>(&FITTAB.TVEL(1, 1), kMaxChan),
                 FView1<real>(&FITTAB.TRHDR(1, 1), kHdrLen),
                 FView1<int4>(&FITTAB.TIHDR(1, 1), kHdrLen),
                 FView1<bool>(&FITTAB.TMASK(1, 1), kMaxChan), name, FITTAB.TCOMM(1, 1).view());
        }
        SWITCH.HAVETAB = true;
        FITTAB.NTAB = 1;
        Arr1<int4, kMaxTab> nch;
        nch(1) = plen;
        MSKAPP(FView1<const int4>(nch.data(), kMaxTab),
               FView2<const real>(FITTAB.TSIG.data(), kMaxChan, kMaxTab),
               FView2<const bool>(FITTAB.TMASK.data(), kMaxChan, kMaxTab),
               FView1<real>(FITTAB.PACKSG.data(), kMaxPts), FITTAB.NPTS);
        MAKBAS();
        // The width estimate looks for the half-depth crossings of a dip
        // below zero: the part's counts (y holds them negated) less their
        // baseline.
        static Arr1<real, kMaxChan> dip;  // scratch of one call (static for its size)
        for (int i = 1; i <= plen; ++i) dip(i) = -ypart(i);
        const real base = partBaseline(plen, FView1<const real>(dip.data(), plen));
        for (int i = 1; i <= plen; ++i) dip(i) -= base;
        for (int k = 1; k <= nl; ++k) {
            PARTAB.LOCPAR.VAL(1, k) = real(lpos(k));
            real width = 4.0f, area = 0.0f;
            CALWA(real(lpos(k) - p + 1), plen, FView1<const real>(dip.data(), plen), 5.0f, width,
                  area);
            PARTAB.LOCPAR.VAL(2, k) = width;
        }
        PARTAB.BASPAR.KON(1, 1) = 101;
        DOFIT(3);
        SWITCH.HAVETAB = false;
        for (int i = 1; i <= kMaxSpec; ++i) SPCLST.INTAB(i) = false;
        if (FITSTA.FITSTA > 1) {
            status = -1;
            return finish();
        }
        for (int k = 1; k <= nl; ++k) lines(off + k - 1) = PARTAB.LOCPAR.VAL(1, k);
    }

    SWITCH.YSCALE = 3;
    NLAPP(parts, n, y, nl, FView1<const real>(lines.data(), 12), fp, zero, step, true);
    if (!(step > 0.0f)) {
        ERRMSG("~ERROR~: the fitted line positions give no velocity scale.");
        status = -1;
        return finish();
    }
    WRTCAL(name, fp, zero, step, FView1<const real>(lines.data(), 12), status);
    SHOCBR(parts, nl, FView1<const real>(lines.data(), 12), fp, n);
    finish();
}

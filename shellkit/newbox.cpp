/*
 * Lays out and draws the frame of a plot: box, titles, axis texts, legend, date and labelled
 * ticks. NEWBOX first has frameGeometry work out the layout, which goes partly into PLTLAY and
 * partly into a FrameTicks result; DEFAXS and GOODNM supply the round tick steps. Drawing then
 * uses two coordinate systems, fractions of the plot area for the box and texts and axis values
 * for the ticks, and the second stays set on return. yTickValue reads PLTLAY.YSTEP, so it needs
 * the state left by the frameGeometry call that made its FrameTicks.
 */
#include "shellkit/newbox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zscreen.h"
#include "shellkit/convrt.h"
#include "shellkit/datplt.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"

namespace {
// Tolerance of the first tick, in steps.
constexpr real kTickTol = 0.4999995f;

real powerOfTen(int e) {
    real p = 1.0f;
    if (e >= 0) {
        for (int i = 0; i < e; ++i) p *= 10.0f;
    } else {
        for (int i = 0; i < -e; ++i) p /= 10.0f;
    }
    return p;
}
}  // namespace

// Splits X into a factor and a power of ten and replaces the factor by 1, 2, 5 or 10, a near one
// with ROUND and the next one up without: 250 gives 200 with ROUND and 500 without. Subtracting
// kTickTol before rounding acts as a floor that still takes an exact power of ten to its own
// exponent.
real GOODNM(real X, bool ROUND) {
    if (!(X > 0.0f) || !std::isfinite(X)) return 1.0f;
    const int e = int(std::round(std::log10(X) - kTickTol));
    const real p = powerOfTen(e);
    const real f = X / p;
    real nice;
    if (ROUND) {
        nice = f < 1.5f ? 1.0f : f < 3.0f ? 2.0f : f < 7.0f ? 5.0f : 10.0f;
    } else {
        nice = f <= 1.0f ? 1.0f : f <= 2.0f ? 2.0f : f <= 5.0f ? 5.0f : 10.0f;
    }
    return nice * p;
}

// N comes in as the wished number of ticks and goes out as the number that fits. For LO 0.3, HI
// 9.7 and N 8 the raw step 9.4 / 7 = 1.34 becomes 1, FIRST is 1 and nine ticks, 1 to 9, result.
void DEFAXS(real LO, real HI, real BORDER, real& OLO, real& OHI, int& N, real& FIRST, real& STEP) {
    // Two finite limits can still differ by more than a real holds, so the difference is tested as
    // well.
    if (!std::isfinite(LO) || !std::isfinite(HI) || !std::isfinite(HI - LO)) {
        LO = 0.0f;
        HI = 1.0f;
    }
    if (!std::isfinite(BORDER)) BORDER = 0.0f;
    real r = HI - LO;
    if (r <= 0.0f) {
        OLO = LO - 1.0f;
        OHI = LO + 1.0f;
        r = 2.0f;
    } else {
        OLO = LO - r * BORDER;
        OHI = HI + r * BORDER;
    }
    const int req = N > 1 ? N : 2;
    STEP = GOODNM(r / real(req - 1), true);
    // Adding nearly a half before rounding takes the first multiple of STEP not below LO, with a
    // small tolerance for error in the division.
    FIRST = std::round(LO / STEP + kTickTol) * STEP;
    const real n = (HI - FIRST) / STEP + 1.0f;
    N = n <= 0.0f ? 0 : n >= real(kMaxTicks) ? kMaxTicks : int(n);
}

// Counts the characters MOFONT draws, skipping "~" and the character after it: "~2ab" counts 2.
// NEWBOX centres texts by this count, so both routines must skip alike.
int MOLNGT(std::string_view TEXT) {
    const int n = lenTrim(TEXT);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (TEXT[std::size_t(i)] == '~') {
            ++i;  // the font digit is not drawn
            continue;
        }
        ++count;
    }
    return count;
}

void NOBLNK(FTextRef TEXT, int& IBLANK) {
    IBLANK = 0;
    const std::string_view v = TEXT.view();
    const std::size_t b = v.find_first_not_of(' ');
    if (b == std::string_view::npos) {
        IBLANK = 1;
        return;
    }
    std::size_t e = v.find(' ', b);
    if (e == std::string_view::npos) e = v.size();
    if (e - b > 80) e = b + 80;
    // Copied out first because v views TEXT itself, which the assignment overwrites.
    const std::string word(v.substr(b, e - b));
    TEXT = word;
}

FrameTicks frameGeometry(real XMIN, real YMIN, real XMAX, real YMAX, real LLX, real LLY, real URX,
                         real URY, int NSUB) {
    PltlayBlock& p = PLTLAY;
    FrameTicks t;
    p.PLTAREA(1) = LLX;
    p.PLTAREA(2) = LLY;
    p.PLTAREA(3) = URX;
    p.PLTAREA(4) = URY;
    t.cw = 1.0f / (75.0f * (URX - LLX));

    real ylo = YMIN, yhi = YMAX;
    if (SWITCH.CALMODE) {
        // The axis runs on negated values with its ends swapped to keep low before high: -3 to 1
        // becomes -1 to 3. yTickLabel turns the sign back.
        ylo = -YMAX;
        yhi = -YMIN;
    }
    real axlo, axhi, aylo, ayhi, xstep, ystep;
    t.nx = 8;
    DEFAXS(XMIN, XMAX, p.XBORDER, axlo, axhi, t.nx, t.xfirst, xstep);
    t.ny = 5;
    DEFAXS(ylo, yhi, p.YBORDER, aylo, ayhi, t.ny, t.yfirst, ystep);
    p.XSTEP = xstep;
    p.YSTEP = ystep;

    p.TOPM = 0.1f;
    p.RIGHTM = PLTFNT.HCFRAME ? 0.11f : 0.0f;
    p.LEFTM = p.YTMARG;
    p.BOTM = p.XTMARG;
    p.RIGHTL = 1.0f - p.RIGHTM;
    p.TOPL = 1.0f - p.TOPM;

    // The 0.0125 kept free round the box is the length of the ticks NEWBOX draws outwards.
    p.AXFRAC(1) = 0.06f + p.YTMARG + 0.0125f;
    p.AXFRAC(2) = 0.04f + p.XTMARG + 0.0125f;
    p.AXFRAC(3) = p.RIGHTL - 0.0125f;
    p.AXFRAC(4) = p.TOPL - 0.0125f;
    const real aw = URX - LLX, ah = URY - LLY;
    p.AXAREA(1) = LLX + aw * p.AXFRAC(1);
    p.AXAREA(2) = LLY + ah * p.AXFRAC(2);
    p.AXAREA(3) = LLX + aw * p.AXFRAC(3);
    p.AXAREA(4) = LLY + ah * p.AXFRAC(4);

    const int nsub = NSUB > 0 ? NSUB : 0;
    // Each extra step lengthens the axis upwards and adds a tick, up to kMaxTicks: 0 to 10 in
    // steps of 2 has 6 ticks, and NSUB 1 makes it 7 with the top 2 higher.
    t.ny += nsub;
    if (t.ny > kMaxTicks) t.ny = kMaxTicks;
    ayhi += real(nsub) * ystep;

    p.AXUNITS(1) = axlo;
    p.AXUNITS(2) = aylo;
    p.AXUNITS(3) = axhi;
    p.AXUNITS(4) = ayhi;
    p.XPERF = (axhi - axlo) / (p.AXFRAC(3) - p.AXFRAC(1));
    p.YPERF = (ayhi - aylo) / (p.AXFRAC(4) - p.AXFRAC(2));

    // Stretches the axis range over the whole plot area so that the axis ends fall on the box:
    // with AXFRAC(1) 0.2, XPERF 10 and axlo 0, uxmin is -2 and the value 0 lies at 0.2 of the
    // width.
    t.uxmin = axlo - p.AXFRAC(1) * p.XPERF;
    t.uxmax = axhi + (p.RIGHTM + 0.0125f) * p.XPERF;
    t.uymin = aylo - p.AXFRAC(2) * p.YPERF;
    t.uymax = ayhi + (p.TOPM + 0.0125f) * p.YPERF;
    return t;
}

real yTickValue(const FrameTicks& t, int i) {
    real y = t.yfirst + real(i - 1) * PLTLAY.YSTEP;
    // Adding steps can leave a tiny remainder where the tick is 0; a value that small against the
    // axis scale is set to 0 and so labelled "0".
    if (std::fabs(y) < (std::fabs(t.yfirst) + std::fabs(real(t.ny) * PLTLAY.YSTEP)) / 1000.0f)
        y = 0.0f;
    return y;
}

real yTickLabel(const FrameTicks& t, int i) {
    const real y = yTickValue(t, i);
    return SWITCH.CALMODE ? -y : y;
}

// A font chosen by "~" and a digit stays in PLTFNT.IFONT after the text, so the next text starts
// in it; an invalid digit selects the present font again.
void MOFONT(real X, real Y, std::string_view TEXT) {
    const int n = lenTrim(TEXT);
    if (n == 0) return;
    ZGrMoveAbs(X, Y);
    for (int i = 0; i < n; ++i) {
        const char c = TEXT[std::size_t(i)];
        if (c == '~') {
            ++i;
            if (i < n) {
                const int f = TEXT[std::size_t(i)] - '0';
                if (f >= 1 && f <= kMaxFonts) PLTFNT.IFONT = f;
            }
            if (PLTFNT.IFONT >= 1 && PLTFNT.IFONT <= kMaxFonts)
                ZGrCharSet(trimRight(PLTFNT.FONTS(PLTFNT.IFONT).view()));
            continue;
        }
        ZGrCharOutCurrent(std::string_view(&TEXT[std::size_t(i)], 1));
    }
}

std::string frameDateText(int year, int month, int day, int hour, int minute) {
    static const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
    const char* m = (month >= 1 && month <= 12) ? kMonths[month - 1] : "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %d, %4d  %02d:%02d", m, day, year, hour, minute);
    return buf;
}

// With STEP 0.05 two decimals are written, so 0.5 goes from "0.50" to "0.5" to ".5". A text over 8
// characters, or a STEP of 0, falls through to CONVRT.
std::string tickLabel(real X, real STEP) {
    const real a = std::fabs(X);
    const real s = std::fabs(STEP);
    if (std::isfinite(a) && std::isfinite(s) && s > 0.0f) {
        // Decimals of the step (1, 2 or 5 times a power of ten): none for
        // 1 and up, three for 0.005.
        const int e = int(std::floor(std::log10(double(s)) + 1e-4));
        const int d = std::clamp(-e, 0, 7);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", d, double(X));
        std::string t = buf;
        // Zeros are dropped only behind a point; otherwise 10 would become 1.
        if (t.find('.') != std::string::npos) {
            while (t.back() == '0') t.pop_back();
            if (t.back() == '.') t.pop_back();
        }
        if (t == "-0") t = "0";
        // The program's number style: no zero before the point.
        if (t.rfind("0.", 0) == 0) t.erase(0, 1);
        if (t.rfind("-0.", 0) == 0) t.erase(1, 1);
        if (t.size() <= 8) return t;
    }
    FText<8> t;
    CONVRT(X, t, true);
    int iblank = 0;
    NOBLNK(t, iblank);
    return t.trimmed();
}

void NEWBOX(real XMIN, real YMIN, real XMAX, real YMAX, real LLX, real LLY, real URX, real URY,
            int NSUB, int NLEG, FView1<const FText<8>> LEG, FView1<const FText<72>> TITLES,
            std::string_view XT, std::string_view YT) {
    const SwitchBlock& sw = SWITCH;
    PltlayBlock& p = PLTLAY;
    PltfntBlock& f = PLTFNT;
    if (!sw.GRAPHICS) return;
    p.THDRAWN = false;
    p.RSDRAWN = false;
    for (int k = 1; k <= kMaxOffsetFlags; ++k) p.OTDRAWN(k) = false;
    const FrameTicks t = frameGeometry(XMIN, YMIN, XMAX, YMAX, LLX, LLY, URX, URY, NSUB);
    const auto& a = p.AXFRAC;

    ZGrArea(p.PLTAREA(1), p.PLTAREA(2), p.PLTAREA(3), p.PLTAREA(4));
    // With units 0 to 1 the AXFRAC and margin fractions serve directly as coordinates.
    ZGrUserUnits(0.0f, 0.0f, 1.0f, 1.0f);
    ZGrAreaClear();
    GNORMC();
    ZGrFillStyle(0, 1, 1);
    ZGrRectangle(a(1), a(2), a(3), a(4));
    ZGrFillStyle(4, 1, 1);
    ZGrCharSize(1.0f, 1.0f);

    auto charSize = [&](real s) {
        f.CHWID = f.CHHGT = s;
        ZGrCharSize(s, s);
    };
    if (sw.TITLE) {
        ZGrCharJustify("Left");
        charSize(0.8f);
        if (TITLES.size() >= 1) ZGrCharOut(a(1), p.TOPL + 0.5f * p.TOPM, TITLES(1).trimmed());
        if (TITLES.size() >= 2) ZGrCharOut(a(1), p.TOPL + 0.2f * p.TOPM, TITLES(2).trimmed());
    }
    ZGrCharJustify("Left");
    const std::string_view xt = XT.substr(0, std::min<std::size_t>(XT.size(), 72));
    const std::string_view yt = YT.substr(0, std::min<std::size_t>(YT.size(), 72));
    if (p.XTMARG > 0.0f) {
        charSize(1.0f);
        const int l = MOLNGT(xt);
        // MOFONT draws from the left end, so the start lies half the text width before the middle:
        // 10 characters of width 0.02 start 0.1 to the left.
        MOFONT((a(1) + a(3)) / 2.0f - real(l) * t.cw * f.CHWID / 2.0f, p.XTMARG / 2.0f, xt);
    }
    if (p.YTMARG > 0.0f) {
        const int l = MOLNGT(yt);
        ZGrCharAngle(90.0f);
        MOFONT(p.YTMARG / 2.0f, (a(2) + a(4)) / 2.0f - real(l) * t.cw * f.CHWID / 2.0f, yt);
        ZGrCharAngle(0.0f);
    }
    if (f.HCFRAME && sw.SYMBOLS) {
        ZGrCharJustify("Left");
        const real x = 1.0f - 0.8f * p.RIGHTM;
        f.CHWID = f.CHHGT = 0.8f;
        for (int i = 1; i <= NLEG && i <= LEG.size(); ++i) {
            const real y = p.TOPL - 0.1f * real(i);
            ZGrCharSize(1.0f, 0.5f);
            ZGrMarker(x, y, i);
            ZGrCharSize(0.8f, 0.8f);
            ZGrCharOut(x + 0.02f * p.RIGHTM, y, LEG(i).trimmed());
        }
    }
    if (sw.DATETIME) {
        ZGrCharJustify("Right");
        charSize(0.8f);
        int yy, mo, dd, hh, mi, ss;
        ZOsDate(yy, mo, dd);
        ZOsTime(hh, mi, ss);
        ZGrCharOut(1.0f, 0.02f, frameDateText(yy, mo, dd, hh, mi));
    }
    charSize(1.0f);

    ZGrUserUnits(t.uxmin, t.uymin, t.uxmax, t.uymax);
    const real axlo = p.AXUNITS(1), aylo = p.AXUNITS(2), axhi = p.AXUNITS(3), ayhi = p.AXUNITS(4);
    ZGrCharJustify("Centre");
    // These ticks belong to the X axis but run vertically, so their length is scaled by YPERF, the
    // axis units per fraction of the height.
    const real tx = 0.0125f * p.YPERF;
    const real ny = aylo - tx - 0.02f * p.YPERF;
    for (int i = 1; i <= t.nx; ++i) {
        const real x = t.xfirst + real(i - 1) * p.XSTEP;
        ZGrCharOut(x, ny, tickLabel(x, p.XSTEP));
        ZGrMoveAbs(x, aylo);
        ZGrLineRel(0.0f, -tx);
        ZGrMoveAbs(x, ayhi);
        ZGrLineRel(0.0f, tx);
    }
    ZGrCharJustify("Right");
    const real ty = 0.0125f * p.XPERF;
    const real nx = axlo - 1.1f * ty;
    for (int i = 1; i <= t.ny; ++i) {
        const real y = yTickValue(t, i);
        // Placed at the axis value but labelled with the sign turned back in CALMODE.
        ZGrCharOut(nx, y, tickLabel(yTickLabel(t, i), p.YSTEP));
        ZGrMoveAbs(axlo, y);
        ZGrLineRel(-ty, 0.0f);
        ZGrMoveAbs(axhi, y);
        ZGrLineRel(ty, 0.0f);
    }
    ZGrCharJustify("Left");
    charSize(1.0f);
}

// Chart axes: tick scale, label texts, tick marks and numbers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screenlib/graphics/zgrchar.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zpgchart.h"

namespace {
real pow10i(int e) { return std::pow(10.0f, real(e)); }
}  // namespace

// Derives the ticks of the range lo..hi. The positions are first, first + step and so on, count of
// them; label1 and labelstep run alongside and give the number written at each tick. They equal
// the positions on a value axis and differ on a category axis, where ticks sit at bar centres. The
// caller passes lo below hi, because a difference of zero or less falls back to 0..1.
void ZPgTickScale(real lo, real hi, bool category, int nval, int axis, real& first, real& step,
                  int& count, int& decade, real& label1, real& labelstep) {
    (void)axis;
    real R = hi - lo;
    // A range that is empty, not finite or too narrow for a step in single
    // precision gets the default 0..1.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(R) || R <= 0.0f ||
        R < 1.0e-30f * std::max(1.0f, std::fabs(lo))) {
        lo = 0.0f;
        hi = 1.0f;
        R = 1.0f;
    }
    // Value axis: R is written as r times 10^e with r from 1 up to 10, and the step is 1, 2, 5 or
    // 10 tenths of 10^e. For 3..50, R = 47 gives e = 1 and r = 4.7, so m = 5 and s = 5.
    if (!category) {
        int e = 0;
        real r = R;
        while (std::fabs(r) >= 10.0f) {
            r /= 10.0f;
            ++e;
        }
        while (std::fabs(r) < 1.0f) {
            r *= 10.0f;
            --e;
        }
        const real a = std::fabs(r);
        const real m = a < 1.3f ? 1.0f : a < 2.6f ? 2.0f : a < 6.5f ? 5.0f : 10.0f;
        const real s = pow10i(e - 1) * m;
        // A tolerance of a hundred-thousandth of a step absorbs rounding, so a lo that is a
        // multiple of s but for rounding counts as one, and a tick that falls on hi is kept.
        const real t = s / 100000.0f;
        // The first tick is the first multiple of s at or above lo. fmod works on the absolute
        // value, so the sign decides the direction: with s = 5, lo = 3 gives 3 - 3 + 5 = 5, and lo
        // = -7 gives -7 + 2 = -5.
        const real q = std::fmod(std::fabs(lo), s);
        if (std::fabs(q) < t || std::fabs(s) - std::fabs(q) < t)
            first = lo;
        else
            first = lo < 0.0f ? lo + q : lo - q + s;
        // The division counts whole steps, and the test below adds the tick at the far end when a
        // full step is left. For 3..50, int(47 / 5) = 9 ticks end at 45; 5 remain, so n becomes 10
        // and the last tick is 50.
        int n = int((R + t) / s);
        if ((hi + t) - (real(n - 1) * s + first) >= s) ++n;
        step = s;
        count = n;
        decade = e;
        label1 = first;
        labelstep = s;
        return;
    }
    // Category axis: the range is cut into N equal bars of width c. At least one bar is assumed,
    // which keeps the division defined.
    const int N = std::max(1, nval);
    const real c = R / real(N);
    int k = 1;
    // Above 12 bars only each k-th one gets a tick, k being 1, 2 or 5 times a power of ten. 20
    // bars give v = 2 and k = 2; 30 give v = 3 and k = 5; 100 give v = 10 and k = 10.
    if (N > 12) {
        real v = real(N);
        int e = 0;
        while (v > 10.0f) {
            v /= 10.0f;
            ++e;
        }
        k = v < 3.0f   ? 2 * int(pow10i(e - 1) + 0.5f)
            : v < 7.0f ? 5 * int(pow10i(e - 1) + 0.5f)
                       : int(pow10i(e) + 0.5f);
        k = std::max(1, k);
    }
    // Ticks stand at bar centres, half a bar in from lo.
    first = lo + c / 2.0f;
    step = real(k) * c;
    int n = N / k;
    if (hi - (real(n - 1) * step + first) >= step) ++n;
    // Labels spread over N - 1 intervals, so that the first bar reads lo and the last reads hi.
    // For 0..4 with 5 bars the centres are 0.4, 1.2 up to 3.6, while the labels are 0, 1, 2, 3, 4.
    // One bar has no interval, and u = 0 also skips the alignment below.
    const real u = N == 1 ? 0.0f : real(k) * R / real(N - 1);
    label1 = lo;
    if (u > 0.0f) {
        const real q = std::fmod(std::fabs(lo), u);
        // When lo lies a bar or more past a multiple of u, the labels start at the next multiple
        // and the ticks move by the same share of a step. For 1..30 in 30 bars, k = 5 and u = 5:
        // label1 becomes 5 and the first tick moves 4 bars, to the fifth.
        if (q >= c) {
            label1 = lo < 0.0f ? q + lo : lo - std::fmod(lo, u) + u;
            first += (label1 - lo) / u * step;
        }
    }
    labelstep = u;
    count = n;
    // The cast cuts towards zero, so a range of 0.05 gives -1 here but -2 on the value branch.
    // ZPgLabelText makes up for it with one more decimal on category axes.
    decade = int(std::log10(R));
    // The three-dimensional look of chart types 1 and 2 moves the positions
    // towards the low end when they are mapped (ZPgDepthX, ZPgDepthY).
}

// Writes v into buf, with the form chosen by the decade of the range and not by v itself, so that
// the labels of an axis match. first and last return the shown part as 1-based inclusive columns;
// callers cut out exactly that part, since the number is right-justified and trimming leaves
// blanks around it.
void ZPgLabelText(real v, int decade, bool category, FText<13>& buf, int& first, int& last) {
    char tmp[64];
    buf = "";
    auto put = [&](const char* text, int width) {
        int len = int(std::strlen(text));
        if (len > width && std::isfinite(v)) {
            // Too wide for its field: the exponent form with as many digits
            // as fit.
            for (int d = width; d >= 0 && len > width; --d) {
                std::snprintf(tmp, sizeof tmp, "%.*E", d, double(v));
                text = tmp;
                len = int(std::strlen(text));
            }
        }
        if (len > width) {
            for (int i = 1; i <= width; ++i) buf(i) = '*';
            return;
        }
        for (int i = 0; i < len; ++i) buf(width - len + 1 + i) = text[i];
    };
    if (v == 0.0f) {
        buf(1) = '0';
    } else if (!std::isfinite(v)) {
        put("*********", 9);
    } else if (decade >= -4 && decade <= 0) {
        // Value steps go down to a tenth of the decade, hence one decimal more than its size:
        // decade -1 with step 0.05 needs two.
        const int d = std::abs(decade) + (category ? 2 : 1);
        std::snprintf(tmp, sizeof tmp, "%.*f", d, double(v));
        put(tmp, 9);
        if (category && buf(9) == '0') buf(9) = ' ';
    } else if (decade >= 1 && decade <= 5) {
        const real tv = std::trunc(v);
        if (std::fabs(tv) < 1.0e9f) {
            std::snprintf(tmp, sizeof tmp, "%ld", long(tv));
            put(tmp, 9);
        } else {
            put("**********", 9);  // too wide: the exponent form
        }
    } else {
        int d = 1;
        // Small decades need enough digits to tell neighbouring labels apart: v = 0.00123 at
        // decade -5 gives x of about 2.1 and d = 3, so 1.230E-03.
        if (decade < 0) {
            real x = std::fabs(std::log10(std::fabs(v)) - real(decade));
            d = std::min(6, int(x) + 1);
        }
        // Sign, leading digit, point and a four-character exponent add 7 to the d decimals; with d
        // at most 6 this fills the 13 columns of buf at the widest.
        const int w = d + 7;
        std::snprintf(tmp, sizeof tmp, "%.*E", d, double(v));
        put(tmp, w);
    }
    // shown part and its trimming
    int a = 1, b = 13;
    while (a <= 13 && buf(a) == ' ') ++a;
    while (b >= a && buf(b) == ' ') --b;
    if (a > b) {
        buf(1) = '0';
        first = last = 1;
        return;
    }
    const int len = b - a + 1;
    auto text_is = [&](const char* t) {
        int n = int(std::strlen(t));
        if (n != len) return false;
        for (int i = 0; i < n; ++i)
            if (buf(a + i) != t[i]) return false;
        return true;
    };
    // Only one of these trims applies: 0.0 becomes 0, 0.5 becomes .5, -0.5 becomes -.5 and 5.0
    // becomes 5. The minus sign is moved one column right over the dropped zero so that the text
    // stays in one piece.
    if (text_is("0.0")) {
        buf(a + 1) = ' ';
        buf(a + 2) = ' ';
        b = a;
    } else if (buf(a) == '0') {
        if (len <= 2) {
            buf(a + 1) = ' ';
            b = a;
        } else {
            buf(a) = ' ';
            ++a;
        }
    } else if (len >= 2 && buf(a) == '-' && buf(a + 1) == '0') {
        buf(a + 1) = '-';
        buf(a) = ' ';
        ++a;
    } else if (len >= 2 && buf(b - 1) == '.' && buf(b) == '0') {
        if (len == 2) {
            buf(b) = ' ';
            buf(a) = '0';
            b = a;
        } else {
            buf(b) = ' ';
            buf(b - 1) = ' ';
            b -= 2;
        }
    }
    first = a;
    last = b;
}

// Thins labels that would collide. spacing is the distance between neighbours and cell the width
// of a character, in the same units; widest is in characters. Fills shown with one flag per label
// and returns the distance between shown labels, from which the caller works out whether
// characters must shrink too.
real ZPgLabelPick(const std::vector<real>& labels, real spacing, real cell, real widest,
                  std::vector<bool>& shown) {
    const int n = int(labels.size());
    shown.assign(labels.size(), true);
    spacing = std::fabs(spacing);
    const real need = (widest + 1.0f) * cell;
    // The negated comparisons are also true for NaN, so a spacing or size that is not a number
    // leaves the full set shown.
    if (n < 3 || !(spacing > 0.0f) || !(cell > 0.0f) || !(need > spacing)) return spacing;
    const double lstep = (double(labels[std::size_t(n - 1)]) - double(labels[0])) / double(n - 1);
    auto nice = [](double v) {
        v = std::fabs(v);
        if (!(v > 0.0) || !std::isfinite(v)) return false;
        const double m = v / std::pow(10.0, std::floor(std::log10(v)));
        for (double c : {1.0, 2.0, 5.0, 10.0})
            if (std::fabs(m - c) < 1.0e-3 * c) return true;
        return false;
    };
    // Takes the smallest c whose label step is 1, 2, 5 or 10 times a power of ten and whose room
    // suffices. If none has room, the largest such c stays. Labels 5 apart at spacing 30 with need
    // 50 give c = 2: step 10, room 60.
    int k = 0;
    for (int c = 2; c <= n - 1; ++c) {
        if (!nice(double(c) * lstep)) continue;
        k = c;
        if (need <= real(c) * spacing) break;
    }
    if (k == 0) return spacing;
    // Shows the whole multiples of the new step rather than counting from the first label: 5, 10,
    // 15, 20 with k = 2 keeps 10 and 20.
    const double big = double(k) * lstep;
    int whole = 0;
    for (int i = 0; i < n; ++i) {
        const double q = double(labels[std::size_t(i)]) / big;
        const bool on = std::fabs(q - std::round(q)) < 1.0e-3;
        shown[std::size_t(i)] = on;
        whole += on ? 1 : 0;
    }
    // Labels such as 1, 3, 5 never meet a multiple of 10; then each k-th one is shown, counted
    // from the first.
    if (whole < 2)
        for (int i = 0; i < n; ++i) shown[std::size_t(i)] = i % k == 0;
    return real(k) * spacing;
}

namespace {

struct AxisOptions {
    bool numbers = false, ticks = false;
    real dir = 1.0f;
};

// A blank word means numbers and outward ticks. A word with other letters only turns on neither,
// and drawAxis then draws nothing.
AxisOptions parseOptions(std::string_view options) {
    AxisOptions o;
    bool blank = true;
    for (char c : options) {
        if (c != ' ' && c != '\0') blank = false;
        if (c == 'N' || c == 'n') o.numbers = true;
        if (c == 'T' || c == 't') o.ticks = true;
        if (c == 'I' || c == 'i') {
            o.ticks = true;
            o.dir = -1.0f;
        }
    }
    if (blank) o.numbers = o.ticks = true;
    return o;
}

void axis2D(int axis, const AxisOptions& o);

// One axis.  AXIS 1: X (ticks vertical, labels centred below the chart);
// 2: Y (ticks horizontal, labels right-justified to the left).
void drawAxis(int axis, std::string_view options) {
    const PgState& p = IPGSTAT;
    GrText& t = IGRTEXT;
    GrState& s = IGRSTAT;
    if (p.CHTYPE == 9) return;
    const AxisOptions o = parseOptions(options);
    // The axis routines below change justification, angle and character size in the shared state,
    // so these are kept here and put back at the end.
    if (!o.numbers && !o.ticks) return;
    // 1. keep the text state
    const int keep_jus = t.ITXJUS, keep_vrt = t.ITXVRT;
    const real keep_ang = t.TXANG, keep_w = t.CHWFAC, keep_h = t.CHHFAC;
    const int keep_fs = s.IFSTYL, keep_fd = s.IFDENS, keep_fa = s.IFANGL;
    const bool keep_fb = s.IFBORD;
    t.ITXVRT = 0;
    if (p.POLAR || p.THREEDSPACE) {
        if (t.TXANG != p.LABELANG) ZGrCharAngle(p.LABELANG);
        if (p.POLAR)
            ZPgAxisPolar(axis, o.numbers, o.ticks, o.dir);
        else
            ZPgAxis3D(axis, o.numbers, o.ticks, o.dir);
    } else {
        axis2D(axis, o);
    }
    // 5. put back
    t.ITXJUS = keep_jus;
    t.ITXVRT = keep_vrt;
    if (t.TXANG != keep_ang) ZGrCharAngle(keep_ang);
    if (t.CHWFAC != keep_w || t.CHHFAC != keep_h) ZGrCharSize(keep_w, keep_h);
    s.IFSTYL = keep_fs;
    s.IFDENS = keep_fd;
    s.IFANGL = keep_fa;
    s.IFBORD = keep_fb;
}

// Ticks and labels of a two-dimensional chart.
void axis2D(int axis, const AxisOptions& o) {
    const PgState& p = IPGSTAT;
    GrText& t = IGRTEXT;
    GrState& s = IGRSTAT;
    ZGrCharJustify(axis == 1 ? "C" : "R");
    if (t.TXANG != p.LABELANG) ZGrCharAngle(p.LABELANG);
    // 2. tick scale
    const bool category = axis == 1 ? p.CHTYPE == 1 : p.CHTYPE == 2;
    const real lo = axis == 1 ? p.XLOW : p.YLOW, hi = axis == 1 ? p.XHIGH : p.YHIGH;
    real first, step, label1, lstep;
    int count, decade;
    ZPgTickScale(lo, hi, category, p.NVALUES, axis, first, step, count, decade, label1, lstep);
    // corners and geometry
    real X0, Y0, X1, Y1;
    ZPgMapXY(p.XMIN, p.YMIN, X0, Y0);
    ZPgMapXY(p.XMAX, p.YMAX, X1, Y1);
    real len, line;
    if (axis == 1) {
        // Y0 is the lower chart edge, so the length is negative for dir = 1 and the tick points
        // down, out of the chart; dir = -1 turns it inwards. Ticks sit on the zero line when zero
        // lies inside the range, otherwise on the chart edge.
        len = (Y0 - Y1) * o.dir / p.TICKDIV * p.TICKFAC[0];
        line = (p.YMIN < 0.0f && 0.0f < p.YMAX) ? ZPgMapY(ZPgDepthY(0.0f)) : Y0;
    } else {
        len = (X0 - X1) * o.dir / p.TICKDIV * p.TICKFAC[1];
        line = (p.XMIN < 0.0f && 0.0f < p.XMAX) ? ZPgMapX(ZPgDepthX(0.0f)) : X0;
    }
    const real label_y = Y0 - p.LABELOFF * (Y0 - s.UYMIN);
    const real label_x = X0 - p.LABELGAP * std::fabs(len);
    // 3.-4. two passes: tick marks and label widths, then the labels
    real widest = 0.0f;
    std::vector<real> labels;
    std::vector<bool> shown;
    real last_at = 0.0f, before_at = 0.0f;
    // Pass 1 draws the ticks and collects labels and the widest text; pass 2 writes the labels,
    // once thinning and character size are settled.
    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 2) {
            if (!o.numbers) break;
            shown.assign(labels.size(), true);
            if (axis == 1) {
                // A slanted label takes less width: 6 characters at 60 degrees count as 3.
                widest *= std::cos(p.LABELANG * 0.017453292f);
                if (widest != 0.0f && count >= 2) {
                    // Labels one character apart: every k-th tick when all
                    // do not fit, else smaller characters.
                    const real cell = t.CHWFAC * s.UXRNG / t.CHNX;
                    const real room = ZPgLabelPick(labels, std::fabs(last_at - before_at), cell,
                                                   widest, shown);
                    // The size factor at which the widest label plus one blank just fills the
                    // room. It is only ever used to shrink, with a small margin against rounding.
                    const real sfac = room / s.UXRNG * t.CHNX / (widest + 1.0f);
                    if (t.CHWFAC > sfac * 1.0001f) ZGrCharSize(sfac, t.CHHFAC);
                }
            }
        }
        real pos = first, lab = label1;
        std::size_t shown_at = 0;
        for (int i = 1; i <= count; ++i) {
            if (i > 1) {
                pos += step;
                real prev = lab;
                lab += lstep;
                // Summed steps may miss zero by a rounding error, as in -0.2, -0.1, 0.00000001; a
                // drop to under a hundredth of the previous label is taken as zero.
                if (prev != 0.0f && std::fabs(lab / prev) < 0.01f) lab = 0.0f;
            }
            if (pos < lo) continue;
            const real at = axis == 1 ? ZPgMapX(ZPgDepthX(pos)) : ZPgMapY(ZPgDepthY(pos));
            if (pass == 1) {
                before_at = last_at;
                last_at = at;
                labels.push_back(lab);
                if (o.ticks) {
                    if (axis == 1) {
                        ZGrMoveAbs(at, line);
                        ZGrLineAbs(at, line + len);
                    } else {
                        ZGrMoveAbs(line, at);
                        ZGrLineAbs(line + len, at);
                    }
                }
            }
            if (!o.numbers) continue;
            // shown_at counts only ticks that got past the lo test, as the labels of pass 1 did,
            // so flags and ticks stay in step.
            if (pass == 2 && !(shown_at < shown.size() && shown[shown_at++])) continue;
            FText<13> buf;
            int a, b;
            ZPgLabelText(lab, decade, category, buf, a, b);
            std::string_view text = buf.view().substr(std::size_t(a - 1), std::size_t(b - a + 1));
            if (pass == 1) {
                widest = std::max(widest, real(text.size()));
            } else if (axis == 1) {
                ZGrCharOut(at, label_y, text);
            } else {
                ZGrCharOut(label_x, at, text);
            }
        }
    }
}

}  // namespace

void ZPgAxisX(std::string_view options) { drawAxis(1, options); }
void ZPgAxisY(std::string_view options) { drawAxis(2, options); }

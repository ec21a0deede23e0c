// Chart axes of the polar scatter and of the three-dimensional data space.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "screenlib/graphics/zgrchar.h"
#include "screenlib/graphics/zgrclip.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zpgchart.h"

namespace {

constexpr real kPolarFrame = 1.0f;      // radius of the polar frame circle
constexpr real kPolarTick = 1.0f / 40;  // tick length, radius units
constexpr int kAngleStep = 30;          // degrees between angle ticks
constexpr int kCircleSegments = 120;

struct Tick {
    real pos, label;
};

// Ticks of LO..HI by the tick-scale rules, with the label stepping of the
// two-dimensional axes (a label that collapses towards zero becomes 0) and
// ticks below LO left out.
std::vector<Tick> ticksOf(real lo, real hi, bool category, int nval, int axis, int& decade) {
    real first, step, label1, lstep;
    int count;
    ZPgTickScale(lo, hi, category, nval, axis, first, step, count, decade, label1, lstep);
    std::vector<Tick> out;
    real pos = first, lab = label1;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) {
            pos += step;
            const real prev = lab;
            lab += lstep;
            if (prev != 0.0f && std::fabs(lab / prev) < 0.01f) lab = 0.0f;
        }
        if (pos < lo) continue;
        out.push_back({pos, lab});
    }
    return out;
}

std::string_view labelOf(real v, int decade, FText<13>& buf) {
    int a, b;
    ZPgLabelText(v, decade, false, buf, a, b);
    return buf.view().substr(std::size_t(a - 1), std::size_t(b - a + 1));
}

// Character height in user Y units.
real charHeight() { return IGRTEXT.CHHFAC * IGRSTAT.UYRNG / IGRTEXT.CHNY; }

// Runs DRAW once for each active device alone, with that device's aspect ratio.
template <class F>
void eachDevice(F draw) {
    const int keep_s = IDEVSEL.ISCRON, keep_h = IDEVSEL.IHCON;
    if (keep_s > 0) {
        IDEVSEL.IHCON = 0;
        draw(IGRSTAT.ASPECT);
        IDEVSEL.IHCON = keep_h;
    }
    if (keep_h > 0) {
        IDEVSEL.ISCRON = 0;
        draw(IDEVSEL.hcPaperAspect);
        IDEVSEL.ISCRON = keep_s;
    }
}

void polarAngles(real aspect, bool numbers, bool ticks, real dir) {
    real ux, uy;
    ZPgPolarMap(0.0f, kPolarFrame, aspect, ux, uy);
    ZGrMoveAbs(ux, uy);
    for (int i = 1; i <= kCircleSegments; ++i) {
        ZPgPolarMap(360.0f * real(i) / real(kCircleSegments), kPolarFrame, aspect, ux, uy);
        ZGrLineAbs(ux, uy);
    }
    const real h = charHeight();
    for (int a = 0; a < 360; a += kAngleStep) {
        const real ang = real(a);
        if (ticks) {
            real tx, ty;
            ZPgPolarMap(ang, kPolarFrame, aspect, ux, uy);
            ZPgPolarMap(ang, kPolarFrame + dir * kPolarTick, aspect, tx, ty);
            ZGrLineSegment(ux, uy, tx, ty);
        }
        if (!numbers) continue;
        // Outside the circle and the outward ticks, justified away from it.
        ZPgPolarMap(ang, kPolarFrame + 2.0f * kPolarTick, aspect, ux, uy);
        const real c = std::cos(ang * 0.017453292f), s = std::sin(ang * 0.017453292f);
        ZGrCharJustify(c > 0.3f ? "L" : c < -0.3f ? "R" : "C");
        if (s > 0.3f) uy += 0.6f * h;
        if (s < -0.3f) uy -= 0.6f * h;
        FText<13> buf;
        ZGrCharOut(ux, uy, labelOf(ang, 2, buf));
    }
}

void polarRadius(real aspect, bool numbers, bool ticks, real dir) {
    real cx, cy, ux, uy;
    ZPgPolarMap(0.0f, 0.0f, aspect, cx, cy);
    ZPgPolarMap(0.0f, kPolarFrame, aspect, ux, uy);
    ZGrLineSegment(cx, cy, ux, uy);
    // Tick length straight down (out) or up (in), in the circle's scale.
    real dx, dy;
    ZPgPolarMap(270.0f, kPolarTick, aspect, dx, dy);
    const real len = (dy - cy) * dir;
    const real step = ZPgPolarStep(kPolarFrame);
    int e = 0;
    for (real r = kPolarFrame; r >= 10.0f; r /= 10.0f) ++e;
    for (real r = kPolarFrame; r < 1.0f; r *= 10.0f) --e;
    const real h = charHeight();
    ZGrCharJustify("C");
    const int n = int(kPolarFrame / step + 1.0e-4f);
    for (int i = 0; i <= n; ++i) {
        const real r = real(i) * step;
        ZPgPolarMap(0.0f, r, aspect, ux, uy);
        if (ticks) ZGrLineSegment(ux, uy, ux, uy + len);
        if (!numbers) continue;
        FText<13> buf;
        ZGrCharOut(ux, uy - std::fabs(len) - 0.9f * h, labelOf(r, e, buf));
    }
}

// Floor and walls of the projected box.
void boxEdge(real x1, real z1, real y1, real x2, real z2, real y2) {
    real ax, ay, bx, by;
    ZPgMap3(x1, z1, y1, ax, ay);
    ZPgMap3(x2, z2, y2, bx, by);
    ZGrLineSegment(ax, ay, bx, by);
}

}  // namespace

real ZPgPolarStep(real r) {
    if (!std::isfinite(r) || r <= 0.0f) r = kPolarFrame;
    int e = 0;
    real m = r;
    while (m >= 10.0f) {
        m /= 10.0f;
        ++e;
    }
    while (m < 1.0f) {
        m *= 10.0f;
        --e;
    }
    const real k = m < 1.3f ? 2.0f : m < 2.6f ? 5.0f : 10.0f;
    return k * std::pow(10.0f, real(e - 1));
}

void ZPgAxisPolar(int axis, bool numbers, bool ticks, real dir) {
    eachDevice([&](real aspect) {
        if (axis == 1)
            polarAngles(aspect, numbers, ticks, dir);
        else
            polarRadius(aspect, numbers, ticks, dir);
    });
}

void ZPgAxis3D(int axis, bool numbers, bool ticks, real dir) {
    const PgState& p = IPGSTAT;
    GrText& t = IGRTEXT;
    const GrState& s = IGRSTAT;
    const real x0 = p.XLEFT * s.UXRNG + s.UXMIN, x1 = p.XRIGHT * s.UXRNG + s.UXMIN;
    const real y0 = p.YLOWER * s.UYRNG + s.UYMIN, y1 = p.YUPPER * s.UYRNG + s.UYMIN;
    const real xl = p.XMIN, xh = p.XMAX, yl = p.YMIN, yh = p.YMAX;
    const real zl = 1.0f, zh = real(std::max(p.NY, 1));
    const real xlen = (x0 - x1) * dir / p.TICKDIV;  // horizontal tick, out = left
    const real ylen = (y0 - y1) * dir / p.TICKDIV;  // vertical tick, out = down
    int decade = 0;
    real ux, uy;
    if (axis == 1) {
        // floor: front edge (X axis), right edge (rows), back and left edges
        boxEdge(xl, zl, yl, xh, zl, yl);
        boxEdge(xh, zl, yl, xh, zh, yl);
        boxEdge(xh, zh, yl, xl, zh, yl);
        boxEdge(xl, zh, yl, xl, zl, yl);
        // X ticks down from the front edge, labels centred below the chart
        std::vector<Tick> xt = ticksOf(p.XLOW, p.XHIGH, false, p.NVALUES, 1, decade);
        if (ticks)
            for (const Tick& k : xt) {
                ZPgMap3(k.pos, zl, yl, ux, uy);
                ZGrLineSegment(ux, uy, ux, uy + ylen);
            }
        if (numbers && !xt.empty()) {
            FText<13> buf;
            real widest = 0.0f;
            std::vector<real> labels;
            std::vector<bool> shown(xt.size(), true);
            for (const Tick& k : xt) {
                widest = std::max(widest, real(labelOf(k.label, decade, buf).size()));
                labels.push_back(k.label);
            }
            if (xt.size() >= 2 && widest > 0.0f) {
                real a, b, dummy;
                ZPgMap3(xt[xt.size() - 1].pos, zl, yl, a, dummy);
                ZPgMap3(xt[xt.size() - 2].pos, zl, yl, b, dummy);
                // Labels one character apart: every k-th tick when all do
                // not fit, else smaller characters.
                const real cell = t.CHWFAC * s.UXRNG / t.CHNX;
                const real room = ZPgLabelPick(labels, std::fabs(a - b), cell, widest, shown);
                const real fit = room / s.UXRNG * t.CHNX / (widest + 1.0f);
                if (t.CHWFAC > fit * 1.0001f) ZGrCharSize(fit, t.CHHFAC);
            }
            ZGrCharJustify("C");
            const real ly = y0 - p.LABELOFF * (y0 - s.UYMIN);
            for (std::size_t i = 0; i < xt.size(); ++i) {
                if (!shown[i]) continue;
                ZPgMap3(xt[i].pos, zl, yl, ux, uy);
                ZGrCharOut(ux, ly, labelOf(xt[i].label, decade, buf));
            }
        }
        // Row ticks to the right of the right floor edge: grid rows are
        // whole numbers, so the step is at least 1.
        int zdec = 0;
        std::vector<Tick> zt = ticksOf(zl, zh, false, p.NY, 3, zdec);
        if (zt.size() >= 2 && zt[1].pos - zt[0].pos < 1.0f) {
            zt.clear();
            for (int r = 1; r <= p.NY; ++r) zt.push_back({real(r), real(r)});
        }
        // Each label begins half a character beyond its tick's end, so that
        // the tick does not read as a minus sign.
        ZGrCharJustify("L");
        const real tick_end = ticks && dir > 0.0f ? std::fabs(xlen) : 0.0f;
        const real gap = std::max(p.LABELGAP * std::fabs(xlen),
                                  tick_end + 0.5f * t.CHWFAC * s.UXRNG / t.CHNX);
        // Rows closer than a character's height are labelled every k-th
        // (k rows 1, 2 or 5 times a power of ten), so labels do not overlap.
        std::vector<real> rows;
        std::vector<bool> shown(zt.size(), true);
        for (const Tick& k : zt) rows.push_back(k.label);
        if (zt.size() >= 2) {
            real ax, ay, bx, by;
            ZPgMap3(xh, zt[0].pos, yl, ax, ay);
            ZPgMap3(xh, zt[1].pos, yl, bx, by);
            ZPgLabelPick(rows, std::fabs(by - ay), 1.2f * charHeight(), 0.0f, shown);
        }
        for (std::size_t i = 0; i < zt.size(); ++i) {
            ZPgMap3(xh, zt[i].pos, yl, ux, uy);
            if (ticks) ZGrLineSegment(ux, uy, ux - xlen, uy);
            if (numbers && shown[i]) {
                FText<13> buf;
                ZGrCharOut(ux + gap, uy, labelOf(zt[i].label, zdec, buf));
            }
        }
        return;
    }
    // walls: front left edge (Y axis), back left and back right edges, tops
    boxEdge(xl, zl, yl, xl, zl, yh);
    boxEdge(xl, zh, yl, xl, zh, yh);
    boxEdge(xh, zh, yl, xh, zh, yh);
    boxEdge(xl, zl, yh, xl, zh, yh);
    boxEdge(xl, zh, yh, xh, zh, yh);
    std::vector<Tick> yt = ticksOf(p.YLOW, p.YHIGH, false, p.NVALUES, 2, decade);
    ZGrCharJustify("R");
    for (const Tick& k : yt) {
        ZPgMap3(xl, zl, k.pos, ux, uy);
        if (ticks) ZGrLineSegment(ux, uy, ux + xlen, uy);
        if (numbers) {
            FText<13> buf;
            ZGrCharOut(ux - p.LABELGAP * std::fabs(xlen), uy, labelOf(k.label, decade, buf));
        }
    }
}

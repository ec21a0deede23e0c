// Chart data plotting: scatter sets as symbols, histogram sets as bars.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrchar.h"
#include "screenlib/graphics/zgrclip.h"
#include "screenlib/graphics/zgrcolour.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zgrtextside.h"
#include "screenlib/graphics/zpgchart.h"

namespace {

// Draws one scatter symbol at the current point.
void symbolAtCurrent(int kind, int n) {
    switch (kind) {
        case 1: {
            char c = char('0' + n % 10);
            ZGrCharOutCurrent(std::string_view(&c, 1));
            break;
        }
        case 2: {
            char c = n <= 26 ? char('A' + n - 1) : char('a' + n - 27);
            ZGrCharOutCurrent(std::string_view(&c, 1));
            break;
        }
        case 3:
            ZGrMarkerCurrent(n);
            break;
        case 4: {
            char c = static_cast<char>(static_cast<unsigned char>(n));
            ZGrCharOutCurrent(std::string_view(&c, 1));
            break;
        }
        default:
            ZGrPointRel(0.0f, 0.0f);
            break;
    }
}

}  // namespace

void ZPgPlotXY(const real* x, const real* y) {
    PgState& p = IPGSTAT;
    if (p.CHTYPE != 7 || p.CURSET >= p.NSETS) return;
    const int k = ++p.CURSET;
    ZPgDrawBegin();
    const int kind = std::abs(p.SETSTYLE(2, k));
    ZGrCharJustify("C");
    IGRTEXT.ITXVRT = 0;
    if (IGRSTAT.ILTYPE != 0) ZGrLineType(0);
    ZGrColourN(p.SETCOLOUR(2, k));
    int n = p.SETSTYLE(1, k);
    if (kind == 4 && n <= 25) n += 202;
    const int limit = kind == 1 ? 10 : kind == 2 ? 52 : kind == 4 ? 255 : 20;
    if (n > limit || n < 1) n = k;
    if (kind == 1 || kind == 2) IGRTEXT.TXSLNT = 0.0f;
    if (kind == 4) ZPgSymbolSet(1);
    auto plot_all = [&](bool polar, real aspect) {
        for (int i = 0; i < p.NVALUES; ++i) {
            real ux, uy;
            if (polar)
                ZPgPolarMap(x[i], y[i], aspect, ux, uy);
            else if (p.THREEDSPACE)
                ZPgMap3(x[i], 1.0f, y[i], ux, uy);  // on the front face, where X and Y are read
            else
                ZPgMapXY(x[i], y[i], ux, uy);
            if (!std::isfinite(ux) || !std::isfinite(uy)) continue;
            ZGrMoveAbs(ux, uy);
            symbolAtCurrent(kind, n);
        }
    };
    if (!p.POLAR) {
        plot_all(false, 1.0f);
    } else {
        // The circle depends on each device's aspect ratio: one pass each.
        const int keep_s = IDEVSEL.ISCRON, keep_h = IDEVSEL.IHCON;
        if (keep_s > 0) {
            IDEVSEL.IHCON = 0;
            plot_all(true, IGRSTAT.ASPECT);
            IDEVSEL.IHCON = keep_h;
        }
        if (keep_h > 0) {
            IDEVSEL.ISCRON = 0;
            plot_all(true, IDEVSEL.hcPaperAspect);
            IDEVSEL.ISCRON = keep_s;
        }
    }
    if (kind == 4) ZPgSymbolSet(0);
    ZPgDrawEnd();
}

namespace {

struct Bar {
    real x1, y1, x2, y2;
};
std::array<Bar, kPgBarsMax> g_bars;  // scratch of one chart (static for its size)

// Bar filled with horizontal lines whose colour runs from the previous
// colour (bottom) to the current one (top), on each device separately, one
// device unit apart.
void gradientBar(real ux1, real uy1, real ux2, real uy2) {
    GrState& s = IGRSTAT;
    real x1, y1, x2, y2;
    ZGrUnitsToDevice(std::min(ux1, ux2), std::min(uy1, uy2), x1, y1);
    ZGrUnitsToDevice(std::max(ux1, ux2), std::max(uy1, uy2), x2, y2);
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    const int prev_index = s.IGRCOL(1, 1), prev_rgb = s.IGRCOL(1, 2), prev_dev = s.IGRCOL(1, 0);
    const int cur_index = s.IGRCOL(2, 1), cur_rgb = s.IGRCOL(2, 2), cur_dev = s.IGRCOL(2, 0);
    const int mode = s.ICOLMD;
    const int ltype = s.ILTYPE;
    if (ltype != 0) ZGrLineType(0);
    // Lines outside the clip rectangle are dropped by the clipper; only the
    // visible rows are walked.
    const real lo = std::max(y1, s.CLIPY1), hi = std::min(y2, s.CLIPY2);
    const int keep_s = IDEVSEL.ISCRON, keep_h = IDEVSEL.IHCON;
    s.ICOLMD = 2;
    for (int dev = 1; dev <= 2; ++dev) {
        if ((dev == 1 ? keep_s : keep_h) <= 0) continue;
        IDEVSEL.ISCRON = dev == 1 ? keep_s : 0;
        IDEVSEL.IHCON = dev == 2 ? keep_h : 0;
        const real span = y2 - y1;
        for (real y = lo; y <= hi; y += 1.0f) {
            real f = span > 0.0f ? (y - y1) / span : 1.0f;
            auto mix = [f](int a, int b) {
                return std::clamp(int(real(a) + (real(b) - real(a)) * f), 0, 255);
            };
            int rgb = mix(prev_rgb % 256, cur_rgb % 256) +
                      256 * mix((prev_rgb / 256) % 256, (cur_rgb / 256) % 256) +
                      65536 * mix((prev_rgb / 65536) % 256, (cur_rgb / 65536) % 256);
            ZGrColourN(rgb);
            ZGrLineDevice(x1, y, x2, y);
        }
    }
    IDEVSEL.ISCRON = keep_s;
    IDEVSEL.IHCON = keep_h;
    s.ICOLMD = mode;
    ZGrColourNDevices(prev_index, prev_rgb, prev_dev, 0);
    ZGrColourNDevices(cur_index, cur_rgb, cur_dev, 0);
    if (ltype != 0) ZGrLineType(ltype);
}

// Fills a bar in the current fill style.  A bar reaching far beyond the
// graphics area (or to an infinite value) is cut to one area size past the
// clip rectangle first: hatched and mixed fills walk every row of a shape,
// which for a huge value would never end.  A bar wholly outside on one side
// is not filled.
void fillBar(real ux1, real uy1, real ux2, real uy2) {
    const GrState& s = IGRSTAT;
    real x1, y1, x2, y2;
    ZGrUnitsToDevice(ux1, uy1, x1, y1);
    ZGrUnitsToDevice(ux2, uy2, x2, y2);
    if (!std::isnan(x1) && !std::isnan(y1) && !std::isnan(x2) && !std::isnan(y2)) {
        auto cut = [](real v, real lo, real hi) {
            return std::clamp(v, lo - (hi - lo) - 2.0f, hi + (hi - lo) + 2.0f);
        };
        const real cx1 = cut(x1, s.CLIPX1, s.CLIPX2), cx2 = cut(x2, s.CLIPX1, s.CLIPX2);
        const real cy1 = cut(y1, s.CLIPY1, s.CLIPY2), cy2 = cut(y2, s.CLIPY1, s.CLIPY2);
        if (cx1 == cx2 || cy1 == cy2) return;
        if (cx1 != x1 || cx2 != x2 || cy1 != y1 || cy2 != y2) {
            ZGrDeviceToUnits(cx1, cy1, ux1, uy1);
            ZGrDeviceToUnits(cx2, cy2, ux2, uy2);
        }
    }
    ZGrRectangle(ux1, uy1, ux2, uy2);
}

// Depth of the three-dimensional look in user units: BARDEPTH of each range,
// shared among the sets when they stand side by side.
struct BarDepth {
    real dx = 0, dy = 0;
};

BarDepth barDepth() {
    const PgState& p = IPGSTAT;
    const real share = (!p.STACKED && p.NSETS > 1) ? real(p.NSETS) : 1.0f;
    BarDepth d;
    d.dx = ZPgMapX(p.XMIN + p.BARDEPTH * p.XRANGE / share) - ZPgMapX(p.XMIN);
    d.dy = ZPgMapY(p.YMIN + p.BARDEPTH * p.YRANGE / share) - ZPgMapY(p.YMIN);
    return d;
}

// Cuts the polygon X, Y (N corners, device units) to the clip rectangle
// widened by two units, so that a face of a bar far beyond the chart is
// filled only where it can be seen and the cut edges fall outside it.
int clipToArea(real* x, real* y, int n) {
    const GrState& s = IGRSTAT;
    const real lo[2] = {s.CLIPX1 - 2.0f, s.CLIPY1 - 2.0f};
    const real hi[2] = {s.CLIPX2 + 2.0f, s.CLIPY2 + 2.0f};
    for (int side = 0; side < 4; ++side) {
        const int axis = side % 2;
        const bool upper = side >= 2;
        real ox[16], oy[16];
        int m = 0;
        auto inside = [&](int i) {
            const real v = axis == 0 ? x[i] : y[i];
            return upper ? v <= hi[axis] : v >= lo[axis];
        };
        for (int i = 0; i < n && m < 14; ++i) {
            const int j = (i + 1) % n;
            const bool a = inside(i), b = inside(j);
            if (a) {
                ox[m] = x[i];
                oy[m++] = y[i];
            }
            if (a != b) {
                const real edge = upper ? hi[axis] : lo[axis];
                const real t =
                    axis == 0 ? (edge - x[i]) / (x[j] - x[i]) : (edge - y[i]) / (y[j] - y[i]);
                ox[m] = axis == 0 ? edge : x[i] + t * (x[j] - x[i]);
                oy[m++] = axis == 0 ? y[i] + t * (y[j] - y[i]) : edge;
            }
        }
        for (int i = 0; i < m; ++i) {
            x[i] = ox[i];
            y[i] = oy[i];
        }
        n = m;
    }
    return n;
}

// Parallelogram with the axis-parallel edge (X1, Y1)-(X2, Y2) and the
// opposite edge shifted by the depth, filled in the current fill style.  An
// edge of no length draws nothing and reports error 21.
void depthFace(real x1, real y1, real x2, real y2, const BarDepth& d) {
    const real length = std::max(x2 - x1, y2 - y1);
    if (!(length > 0.0f)) {
        zgrTextSide.error(21);
        return;
    }
    const real ux[4] = {x1, x2, x2 + d.dx, x1 + d.dx};
    const real uy[4] = {y1, y2, y2 + d.dy, y1 + d.dy};
    real xs[16], ys[16];
    for (int i = 0; i < 4; ++i) {
        ZGrUnitsToDevice(ux[i], uy[i], xs[i], ys[i]);
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) return;
    }
    const int n = clipToArea(xs, ys, 4);
    if (n >= 3) ZGrPolygonComplex(xs, ys, n, 1);
}

// Side face on the bar's right edge, then top face on its upper edge.
void barFaces(const Bar& b, const BarDepth& d) {
    depthFace(b.x2, b.y1, b.x2, b.y2, d);
    depthFace(b.x1, b.y2, b.x2, b.y2, d);
}

// Outlines of the three-dimensional bars in colour 0, on each device that
// has more than one colour.
void barOutlines3(int kept, const BarDepth& d) {
    ZGrColourN(0);
    const int keep_s = IDEVSEL.ISCRON, keep_h = IDEVSEL.IHCON;
    for (int dev = 1; dev <= 2; ++dev) {
        if ((dev == 1 ? keep_s : keep_h) <= 0) continue;
        if ((dev == 1 ? IPALETTE.colours : IDEVSEL.hcColours) <= 1) continue;
        IDEVSEL.ISCRON = dev == 1 ? keep_s : 0;
        IDEVSEL.IHCON = dev == 2 ? keep_h : 0;
        for (int i = 0; i < kept; ++i) {
            const Bar& r = g_bars[std::size_t(i)];
            ZGrLineUser(r.x1, r.y1, r.x1, r.y2);
            ZGrLineUser(r.x1, r.y2, r.x2, r.y2);
            ZGrLineUser(r.x2, r.y2, r.x2, r.y1);
            ZGrLineUser(r.x2, r.y1, r.x1, r.y1);
            const bool side = r.y2 > r.y1, lid = r.x2 > r.x1;
            if (side) {
                ZGrLineUser(r.x2, r.y1, r.x2 + d.dx, r.y1 + d.dy);
                ZGrLineUser(r.x2 + d.dx, r.y1 + d.dy, r.x2 + d.dx, r.y2 + d.dy);
            }
            if (side || lid) ZGrLineUser(r.x2, r.y2, r.x2 + d.dx, r.y2 + d.dy);
            if (lid) {
                ZGrLineUser(r.x1, r.y2, r.x1 + d.dx, r.y2 + d.dy);
                ZGrLineUser(r.x1 + d.dx, r.y2 + d.dy, r.x2 + d.dx, r.y2 + d.dy);
            }
        }
    }
    IDEVSEL.ISCRON = keep_s;
    IDEVSEL.IHCON = keep_h;
}

}  // namespace

void ZPgPlotValues(const real* values) {
    PgState& p = IPGSTAT;
    GrState& s = IGRSTAT;
    GrText& t = IGRTEXT;
    if (p.CHTYPE != 1 || p.CURSET >= p.NSETS) return;
    const int k = ++p.CURSET;
    ZPgDrawBegin();
    const int begin_colour = s.ICOLMD == 2 ? s.IGRCOL(2, 2) : s.IGRCOL(2, 1);
    const int style1 = p.SETSTYLE(1, k);
    ZGrFillStyle(std::abs(style1), p.SETSTYLE(2, k), p.SETSTYLE(3, k));
    // 3. category and bar widths (data units, signed)
    const real c = p.XRANGE / p.RNVAL;
    const real nsets = real(p.NSETS);
    real w, off;
    if (p.STACKED) {
        w = p.FULLBARS ? c : c / 2.0f;
        off = c / 2.0f;
    } else {
        w = p.FULLBARS ? c / nsets : (p.NSETS == 1 ? c / 2.0f : c / (nsets + 2.0f));
        off = (real(k - 1) - (nsets - 1.0f) / 2.0f) * w + c / 2.0f;
    }
    const real centre1 = p.XRANGE >= 0.0f ? p.XMIN + off : p.XMAX - off;
    // 4. colours: the second becomes the previous colour of two-colour fills
    auto set_colours = [&] {
        if (std::abs(style1) == 5 || s.IFSTYL == 3) ZGrColourN(p.SETCOLOUR(2, k));
        ZGrColourN(p.SETCOLOUR(1, k));
    };
    set_colours();
    const int nbars = std::min(p.NVALUES, kPgBarsMax);
    // value labels: size so that the widest fits the bar
    const bool labels = p.VALUELABELS && !p.STACKED && !p.THREED;
    int decade = 0;
    real keep_w = t.CHWFAC, keep_h = t.CHHFAC, keep_ang = t.TXANG;
    bool size_changed = false;
    if (labels) {
        real f1, st, l1, ls;
        int cnt;
        ZPgTickScale(p.YLOW, p.YHIGH, false, p.NVALUES, 2, f1, st, cnt, decade, l1, ls);
        int widest = 0;
        for (int i = 0; i < nbars; ++i) {
            FText<13> buf;
            int a, b;
            ZPgLabelText(values[i], decade, false, buf, a, b);
            widest = std::max(widest, std::min(b - a + 1, 10));
        }
        if (widest > 0) {
            real sz = std::fabs((p.XRIGHT - p.XLEFT) * w * t.CHNX / (p.XRANGE * real(widest)));
            if (p.NSETS == 1 && !p.FULLBARS) sz *= 1.75f;
            if (std::isfinite(sz) && sz > 0.0f && sz < t.CHWFAC) {
                ZGrCharSize(sz, 1.25f * sz);
                size_changed = true;
            }
        }
        ZGrCharJustify("C");
        ZGrCharAngle(0.0f);
    }
    const BarDepth depth = barDepth();
    const real foot_base = p.YRANGE >= 0.0f ? std::max(p.YMIN, 0.0f) : std::max(p.YMAX, 0.0f);
    int kept = 0;
    for (int i = 1; i <= nbars; ++i) {
        const real v = values[i - 1];
        if (!std::isfinite(v)) continue;
        real b = 0.0f;
        if (p.STACKED && i <= kPgStackMax) {
            b = p.STACKSUM(i);
            p.STACKSUM(i) = b + v;
        }
        const real top = b + v;
        const real y0 = b + foot_base;
        const real centre = centre1 + real(i - 1) * std::fabs(c);
        real ux1, uy1, ux2, uy2;
        ZPgMapXY(ZPgDepthX(centre - w / 2.0f), ZPgDepthY(y0), ux1, uy1);
        ZPgMapXY(ZPgDepthX(centre + w / 2.0f), ZPgDepthY(top), ux2, uy2);
        if (uy1 > uy2) std::swap(uy1, uy2);
        if (p.THREED && ux1 > ux2) std::swap(ux1, ux2);
        if (p.OPTF && !p.FULLBARS && !p.STACKED && !p.THREED) {
            real d = 0.2f * (ux2 - ux1);
            ux1 -= d;
            ux2 += d;
        }
        g_bars[std::size_t(kept++)] = Bar{ux1, uy1, ux2, uy2};
        // A bar of no height (an empty bin) has nothing to fill.
        if (uy1 != uy2 && ux1 != ux2) {
            if (style1 == 5)
                gradientBar(ux1, uy1, ux2, uy2);
            else
                fillBar(ux1, uy1, ux2, uy2);
        }
        if (p.THREED) barFaces(g_bars[std::size_t(kept - 1)], depth);
        if (labels) {
            FText<13> buf;
            int a, e;
            ZPgLabelText(v, decade, false, buf, a, e);
            e = std::min(e, a + 9);
            const bool below = (v < 0.0f && p.YRANGE >= 0.0f) || (v > 0.0f && p.YRANGE < 0.0f);
            const real h = t.CHHFAC * s.UYRNG / t.CHNY;
            real ty = below ? uy1 - 1.1f * h : uy2 + 1.1f * h;
            if (s.ICOLMD == 2) {
                s.ICOLMD = 1;
                ZGrColourN(begin_colour);
                s.ICOLMD = 2;
            } else {
                ZGrColourN(begin_colour);
            }
            ZGrCharOut(0.5f * (ux1 + ux2), ty,
                       buf.view().substr(std::size_t(a - 1), std::size_t(e - a + 1)));
            set_colours();
        }
    }
    if (labels) {
        if (size_changed) ZGrCharSize(keep_w, keep_h);
        ZGrCharAngle(keep_ang);
    }
    // 6. outlines after all fills
    if (p.THREED) {
        if (style1 > 2) barOutlines3(kept, depth);
    } else if (style1 > 0) {
        ZGrColourN(p.OUTLINECOL);
        for (int i = 0; i < kept; ++i) {
            const Bar& r = g_bars[std::size_t(i)];
            ZGrLineUser(r.x1, r.y1, r.x1, r.y2);
            ZGrLineUser(r.x1, r.y2, r.x2, r.y2);
            ZGrLineUser(r.x2, r.y2, r.x2, r.y1);
            ZGrLineUser(r.x2, r.y1, r.x1, r.y1);
        }
    }
    ZPgDrawEnd();
}

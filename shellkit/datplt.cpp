/*
 * Draws data points and model curves in the axis box. Data go straight to the graphics core, while
 * a model curve first passes through CATFUN, which erases the kept curve of that kind and stores
 * the new one in CURCAT; DATPLT then traces the stored copy in exclusive-or mode. The drawn flags
 * in PLTLAY tie the two together: CATFUN erases only when the flag is set, and DATPLT sets it
 * after tracing. Erasing works only if points, sign and colour are the same as when the curve was
 * drawn.
 */
#include "shellkit/datplt.h"

#include <algorithm>
#include <cmath>

#include "screenlib/graphics/zgraphics.h"
#include "shellkit/curcat.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"

namespace {
constexpr real kFarOff = 1.0e6f;  // axis widths beyond which a point is not drawn

// The one sequence of operations that draws a catalogued curve: a move to the
// first drawable point, then for every drawable point a line to it and a
// point there; a point that cannot be drawn lifts the pen.  Drawing and
// erasing both run it, so exclusive-or erasing restores every pixel.
void traceCurve(int n, const real* x, const real* y, bool negate) {
    bool pen = false;
    for (int i = 0; i < n; ++i) {
        const real yy = negate ? -y[i] : y[i];
        if (!drawablePoint(x[i], yy)) {
            pen = false;
            continue;
        }
        if (!pen) {
            ZGrMoveAbs(x[i], yy);
            pen = true;
        }
        ZGrLineAbs(x[i], yy);
        ZGrPointRel(0.0f, 0.0f);
    }
}

bool offsetIndexOk(int k) { return k >= 1 && k <= kMaxOffsetCurves; }
bool catalogued(int kind) { return kind == 1 || kind == 2 || offsetIndexOk(-kind); }
}  // namespace

bool drawablePoint(real x, real y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const auto& u = PLTLAY.AXUNITS;
    // The limits scale with the axis: for X units 0 to 10, w is 10 and cx is 5, so X may lie up to
    // 1e7 away from 5. fabs lets an axis run backwards, and kRealEps keeps the limit above zero
    // when both ends are equal.
    const real w = std::fabs(u(3) - u(1)), h = std::fabs(u(4) - u(2));
    const real cx = 0.5f * (u(1) + u(3)), cy = 0.5f * (u(2) + u(4));
    return std::fabs(x - cx) <= kFarOff * std::max(w, kRealEps) &&
           std::fabs(y - cy) <= kFarOff * std::max(h, kRealEps);
}

void GNORMC() { ZGrColourN(kColNormal); }
void GMASKC() { ZGrColourN(kColMasked); }

int curveColour(int KIND) {
    if (KIND == 1) return kColTheory;
    if (KIND == 2) return kColResid;
    // The offset colour depends on FLASHON at the moment of drawing, which is why SUBERA uses the
    // kept OTCOL instead of asking again.
    return SWITCH.FLASHON ? kColFlash : kColOffset;
}

// Leaves exclusive-or mode and the kept colour set and does not touch THDRAWN, so the caller
// clears the flag and restores mode and colour, as CATFUN does.
void THRERA() {
    const CurcatBlock& c = CURCAT;
    ZGrDrawMode("E");
    ZGrColourN(c.THCOL);
    traceCurve(c.THLAST, c.THX.data(), c.THY.data(), c.THNEG);
}

void RESERA() {
    const CurcatBlock& c = CURCAT;
    ZGrDrawMode("Eor");
    ZGrColourN(c.RSCOL);
    traceCurve(c.RSLAST, c.RSX.data(), c.RSY.data(), c.RSNEG);
    ZGrDrawMode("Normal");
}

void SUBERA(int K) {
    if (!offsetIndexOk(K)) return;
    const CurcatBlock& c = CURCAT;
    ZGrDrawMode("E");
    ZGrColourN(c.OTCOL(K));
    traceCurve(c.OTLAST(K), c.OTX.col(K), c.OTY.col(K), c.OTNEG(K));
}

void CATFUN(int KIND, int N, FView1<const real> X, FView1<const real> Y) {
    if (!catalogued(KIND)) return;
    CurcatBlock& c = CURCAT;
    PltlayBlock& p = PLTLAY;
    const int n = std::clamp(N, 0, kMaxCurvePts);
    const int col = curveColour(KIND);
    const bool neg = SWITCH.CALMODE;
    ZGrDrawMode("E");
    ZGrColourN(col);
    if (KIND == 1) {
        // Erasing has to come before the copy below, because THRERA reads the old points, count,
        // colour and sign from the same slots. Without the flag test, tracing a curve that is not
        // on the plot would paint it.
        if (p.THDRAWN) {
            THRERA();
            p.THDRAWN = false;
        }
        c.THFIRST = 1;
        c.THLAST = n;
        for (int i = 1; i <= n; ++i) {
            c.THX(i) = X(i);
            c.THY(i) = Y(i);
        }
        c.THCOL = col;
        c.THNEG = neg;
    } else if (KIND == 2) {
        if (p.RSDRAWN) {
            RESERA();
            p.RSDRAWN = false;
        }
        c.RSFIRST = 1;
        c.RSLAST = n;
        for (int i = 1; i <= n; ++i) {
            c.RSX(i) = X(i);
            c.RSY(i) = Y(i);
        }
        c.RSCOL = col;
        c.RSNEG = neg;
    } else {
        const int k = -KIND;
        if (p.OTDRAWN(k)) {
            SUBERA(k);
            p.OTDRAWN(k) = false;
        }
        c.OTFIRST(k) = 1;
        c.OTLAST(k) = n;
        for (int i = 1; i <= n; ++i) {
            c.OTX(i, k) = X(i);
            c.OTY(i, k) = Y(i);
        }
        c.OTCOL(k) = col;
        c.OTNEG(k) = neg;
    }
    // An erase above may have left the old curve's colour set; DATPLT relies on the colour of KIND
    // being current when it traces.
    ZGrColourN(col);
    ZGrDrawMode("N");
}

void DATPLT(int N, FView1<const real> X, FView1<const real> Y, FView1<const real> S,
            FView1<const bool> M, int MODE, real SIZE, int KIND) {
    if (KIND != 0 && !catalogued(KIND)) return;
    PltlayBlock& p = PLTLAY;
    const int n = std::clamp(N, 0, kMaxCurvePts);
    ZGrArea(p.AXAREA(1), p.AXAREA(2), p.AXAREA(3), p.AXAREA(4));
    ZGrUserUnits(p.AXUNITS(1), p.AXUNITS(2), p.AXUNITS(3), p.AXUNITS(4));
    // Circle radius: 1/800 of the axis width, so 0.5 for X units 0 to 400.
    const real w = std::fabs(p.AXUNITS(3) - p.AXUNITS(1)) * 0.5f / 400.0f;
    const bool cal = SWITCH.CALMODE;
    const bool hc = SWITCH.HCOPYON;

    if (KIND != 0) {
        // Model curves: catalogued, drawn in exclusive-or mode by the same
        // operations that erase them.
        CATFUN(KIND, n, X, Y);
        ZGrDrawMode("E");
        ZGrCharSize(SIZE, SIZE / 2.0f);
        const CurcatBlock& c = CURCAT;
        if (KIND == 1)
            traceCurve(c.THLAST, c.THX.data(), c.THY.data(), c.THNEG);
        else if (KIND == 2)
            traceCurve(c.RSLAST, c.RSX.data(), c.RSY.data(), c.RSNEG);
        else
            traceCurve(c.OTLAST(-KIND), c.OTX.col(-KIND), c.OTY.col(-KIND), c.OTNEG(-KIND));
        if (KIND == 1)
            p.THDRAWN = true;
        else if (KIND == 2)
            p.RSDRAWN = true;
        else
            p.OTDRAWN(-KIND) = true;
        ZGrCharSize(1.0f, 1.0f);
        ZGrDrawMode("N");
        return;
    }

    ZGrDrawMode("N");
    ZGrCharSize(SIZE, SIZE / 2.0f);
    bool pen = false;
    for (int i = 1; i <= n; ++i) {
        const real x = X(i), y = cal ? -Y(i) : Y(i);
        ZGrColourN(M(i) ? kColNormal : kColMasked);
        if (!drawablePoint(x, y)) {
            pen = false;
            continue;
        }
        if (!pen) {
            ZGrMoveAbs(x, y);
            pen = true;
        }
        // Masked points on a hard copy become circles whatever MODE is. The move back to the
        // centre makes the next segment in line mode start at this point.
        if (MODE == kModeCircles || (!M(i) && hc)) {
            ZGrCircle(x, y, w);
            ZGrMoveAbs(x, y);
        } else if (MODE == kModeLines) {
            ZGrLineAbs(x, y);
            ZGrPointRel(0.0f, 0.0f);
        } else if (MODE == kModeBars) {
            const real s = S(i);
            // A bar is drawn whole or not at all: for y = 5 and s = 0.5 both 4.5 and 5.5 must be
            // drawable.
            if (!std::isfinite(s) || !drawablePoint(x, y - s) || !drawablePoint(x, y + s)) {
                ZGrMoveAbs(x, y);
                continue;
            }
            ZGrMoveAbs(x, y - s);
            ZGrLineRel(0.0f, 2.0f * s);
        } else if (MODE >= 1 && MODE <= 9) {
            ZGrMarker(x, y, MODE);
        }
    }
    ZGrCharSize(1.0f, 1.0f);
    ZGrDrawMode("N");
}

/*
 * Draws filled and outlined shapes, lines, points and markers on two outputs, the screen and a
 * hardcopy device, and holds the setters for draw mode, fill style, line type and current point. A
 * closed shape converts its corners to device units, tests them against the clip rectangle, packs
 * its own code into a FillShape and hands that to twoPassFill. There each device is first offered
 * a single fill op, and what it cannot do is drawn as separate lines, pass 1 for the screen and
 * pass 2 for the hardcopy. Fill style, colours, clip rectangle and the request flags IFLREQ travel
 * in the shared IGRSTAT, and driver operands in IGROPND and IGRPOINTS, so operands must be filled
 * right before each driver call. A routine that changes shared state for its own use puts it back
 * before it returns.
 */
#include "screenlib/graphics/zgrshape.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrclip.h"
#include "screenlib/graphics/zgrcolour.h"
#include "screenlib/graphics/zgrhcgeom.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/text/zstate.h"

namespace {

// Set by every shape call before it is read (scratch of one call): the
// hardcopy driver asked for the ellipse outline as lines.
bool g_hc_outline = false;

// The driver describes its abilities by one character per op, a blank meaning that it cannot do
// it. The range test comes first, so GrCapScreen is not asked about an op outside 1 to 40.
bool screenCan(int op) { return op >= 1 && op <= 40 && IDEVSEL.GrCapScreen(op) != ' '; }

// Rounds towards minus infinity, not towards zero, so hatch lines keep one common grid across
// negative co-ordinates: -5 with spacing 4 gives -8, and 5 gives 4.
real floorMultiple(real v, real sp) { return std::floor(v / sp) * sp; }

// Switches both device flags for one pass and puts them back.
struct PassSwitch {
    // The constructor just records the flags. The code in the scope sets them for its pass, and
    // the destructor writes the recorded values back however the scope is left.
    int scr, hc;
    PassSwitch() : scr(IDEVSEL.ISCRON), hc(IDEVSEL.IHCON) {}
    ~PassSwitch() {
        IDEVSEL.ISCRON = scr;
        IDEVSEL.IHCON = hc;
    }
};

// One shape for the two-pass fill.
struct FillShape {
    int odd_op = 0;                   // the shape's fill op
    int outline_op = 0;               // screen op for styles 0-2 with the border (ellipse: 4)
    std::function<void()> operands;   // fills IX/IY and RX/RY
    std::function<void(int)> border;  // border for one pass
    std::function<void(int)> lines;   // line work for one pass
};

// Runs one shape on both devices: a fill op on the screen, an opening call to the hardcopy driver,
// the line work of pass 1 and pass 2, then a closing call to the hardcopy driver. Styles 0 to 2 go
// through the line work on each active device; styles 3 and 4 get there only when IFLREQ of that
// pass is not zero.
void twoPassFill(FillShape& sh) {
    GrState& s = IGRSTAT;
    const int style = s.IFSTYL;
    const bool scr_on = IDEVSEL.ISCRON > 0;
    const bool hc_on = IDEVSEL.IHCON > 0;
    // Screen: one fill op for styles 3 and 4 when it can do it.
    if (scr_on) {
        if (style >= 3) {
            // A shape's two fill ops must be consecutive numbers: odd_op for style 3 and odd_op +
            // 1 for style 4. A style 3 fill whose two colours are the same is turned into the
            // style 4 op.
            int op = style == 3 ? sh.odd_op : sh.odd_op + 1;
            op = ZGrFillSolidSwap(sh.odd_op + 1, op);
            if (!screenCan(op)) {
                // Value 2 asks for the fill by lines, and for style 3 it also selects the
                // two-colour form, which ZGrHatchSpacing, mixedRounds and ZGrMixLineColour each
                // test for.
                s.IFLREQ(1) = 2;
            } else {
                sh.operands();
                ZGrScreenDriverCall(op);
            }
        } else if (sh.outline_op != 0 && s.IFBORD && screenCan(sh.outline_op)) {
            // The screen draws this outline by itself, so the shape's border function has to
            // return without drawing in pass 1 under the same condition, or the outline would
            // appear twice.
            sh.operands();
            ZGrScreenDriverCall(sh.outline_op);
        }
    }
    // With no hardcopy and no request for lines, the single screen op has done the whole job.
    if (style >= 3 && s.IFLREQ(1) == 0 && !hc_on) return;
    if (hc_on) {
        sh.operands();
        // I1 tells the hardcopy driver which call this is: 1 opens the shape and -1 further down
        // closes it. It has to be set after operands(), next to the call.
        IGROPND.I1 = 1;
        ZGrHardcopyDriverCall(sh.odd_op);
    }
    // Read I1 now, straight after the opening call, because the closing call stores its own -1 in
    // the same place.
    g_hc_outline = hc_on && IGROPND.I1 == -1;
    {
        PassSwitch keep;
        if (scr_on && (style < 3 || s.IFLREQ(1) != 0)) {
            // Line drawing goes to whichever devices are switched on, so the other device is
            // turned off for the length of a pass. Otherwise the screen's whole-unit spacing would
            // be drawn on paper as well.
            IDEVSEL.IHCON = 0;
            if (s.IFBORD && style < 3) sh.border(1);
            // Style 0 is the bare outline, so it gets no line work in either pass.
            if (style != 0) sh.lines(1);
        }
        // A request holds for one shape. Left standing, it would make the next style 3 or 4 shape
        // draw lines over a fill that the screen had already done.
        s.IFLREQ(1) = 0;
        // The second pass must start from the caller's flags, and the destructor of keep runs too
        // late for that.
        IDEVSEL.ISCRON = keep.scr;
        IDEVSEL.IHCON = keep.hc;
        if (hc_on && (style < 3 || s.IFLREQ(2) != 0)) {
            IDEVSEL.IHCON = 1;
            IDEVSEL.ISCRON = 0;
            // The outline the driver asked for is drawn in styles 3 and 4 too, where the normal
            // border is left out.
            if ((s.IFBORD && style < 3) || g_hc_outline) sh.border(2);
            if (style != 0) sh.lines(2);
        }
        s.IFLREQ(2) = 0;
    }
    if (hc_on) {
        // The line work may have overwritten the shared operands, so they are filled again before
        // the closing call.
        sh.operands();
        IGROPND.I1 = -1;
        ZGrHardcopyDriverCall(sh.odd_op);
    }
}

// Distances between fill lines for one pass, as set by ZGrHatchSpacing. Pass 1 steps in whole
// device units and pass 2 in real ones, and sy and sx choose between them.
struct Spacing {
    int ispy = 1, ispx = 1;
    real rspy = 1, rspx = 1;
    real inset = 0;
    // When set, each line is drawn in the opposite direction to the one before, so it starts on
    // the side where that one ended.
    bool alternate = false;
    real sy(int pass) const { return pass == 1 ? real(ispy) : rspy; }
    real sx(int pass) const { return pass == 1 ? real(ispx) : rspx; }
};

Spacing spacingFor(int pass) {
    Spacing sp;
    ZGrHatchSpacing(pass, IGRSTAT.IFDENS, sp.ispy, sp.ispx, sp.rspy, sp.rspx, sp.inset,
                    sp.alternate);
    return sp;
}

// Horizontal (or, with vertical, vertical) scan positions from lo to hi by
// the rule of the rectangle fill: start at the multiple of the spacing not
// above lo, then y := max(y + sp, lo) while y < hi (or <= hi when inclusive).
// Only positions within a spacing of the clip range [clo, chi] are walked:
// a shape reaching far beyond the clip rectangle costs no more than one
// inside it.
template <class F>
void scanPositions(real lo, real hi, real sp, bool inclusive, real clo, real chi, F&& draw) {
    // Written as a negated comparison so that a NaN spacing is refused together with zero and
    // negative ones, none of which would move the loop towards hi.
    if (!(sp > 0.0f) || !std::isfinite(lo) || !std::isfinite(hi)) return;
    // Both starting points are multiples of sp, so skipping the part before the clip range does
    // not shift the pattern. With lo = -1000, sp = 4 and clo = 0 the walk starts from -8 and the
    // first line is at -4.
    real y = lo < clo - 2.0f * sp ? floorMultiple(clo - 2.0f * sp, sp) : floorMultiple(lo, sp);
    hi = std::min(hi, chi + 2.0f * sp);
    long guard = 0;
    for (;;) {
        // The step is added before the first draw: lo = 5 with sp = 4 starts from 4 and draws at
        // 8, 12 and so on. With hi = 16 the line at 16 is drawn only when inclusive. The max keeps
        // rounding from placing a line below lo.
        y = std::max(y + sp, lo);
        if (inclusive ? y > hi : y >= hi) break;
        draw(y);
        // For very large co-ordinates y + sp can round back to y, and the loop would then not end
        // without this count.
        if (++guard > 200000) break;
    }
}

// Two rounds for the mixed-colour line fill: the second in the previous
// colour, half a spacing further.
template <class F>
void mixedRounds(int pass, real sp, F&& round) {
    // The first round runs in the current colour for every style. When the second follows, spacing
    // 2 on the screen puts its lines at offset 1, in the gaps of the first.
    round(0.0f);
    if (IGRSTAT.IFSTYL == 3 && IGRSTAT.IFLREQ(pass) == 2) {
        // ZGrMixLineColour raises counter itself, so the first call switches the colour and the
        // second, which sees 2, restores it. The two calls must stay paired around the round.
        int counter = 1;
        ZGrMixLineColour(pass, counter);
        round(sp / 2.0f);
        ZGrMixLineColour(pass, counter);
    }
}

// Line work of a rectangle, with corners in whole device units and x1, y1 the lower ones. Angles 1
// and 2 are diagonals cut by a temporary clip rectangle, angle 3 is horizontal and angle 4
// vertical. Style 2 adds the crossing direction, and styles 3 and 4 use dense horizontal lines.
void rectLines(int pass, int x1, int y1, int x2, int y2) {
    GrState& s = IGRSTAT;
    Spacing sp = spacingFor(pass);
    const int style = s.IFSTYL, angle = s.IFANGL;
    const real in = sp.inset;
    if (style >= 1 && style <= 2 && (angle == 1 || angle == 2)) {
        // ZGrStateSave(2) here and ZGrStateSave(3) at the end of this branch bracket the temporary
        // clip rectangle, so no return may be added between them.
        ZGrStateSave(2);
        ZGrClipSet(real(x1) + in, real(y1) + in, real(x2) - in, real(y2) - in);
        const real ys = sp.sy(pass);
        const double wd = double(x2) - double(x1);
        // Below 2^21 a float still resolves fractions of a unit, and x2 - x1 fits an int. Larger
        // corners take the double precision branch.
        const bool small = std::max({std::abs(x1), std::abs(y1), std::abs(x2), std::abs(y2)}) < (1 << 21);
        if (small) {
            const real w = real(x2 - x1);
            if (angle == 1 || style == 2) {
                // Rising lines must start a full width below y1 to reach the lower right corner.
                // For x 0 to 100, y 0 to 50 and spacing 12 the first is at -108 + 12 = -96, which
                // ends at y = 4 on the right side, and the last starts at 48.
                real y = floorMultiple(real(y1) - w, ys) + ys;
                for (; y <= real(y2); y += ys) ZGrLineDevice(real(x1), y, real(x2), y + w);
            }
            if (angle == 2 || style == 2) {
                // Falling lines are the mirror case: they start at the left side from just above
                // y1 and go on to y2 + w, so that the last ones still cut the upper right corner.
                real y = floorMultiple(real(y1), ys) + ys;
                for (; y <= real(y2) + w; y += ys) ZGrLineDevice(real(x1), y, real(x2), y - w);
            }
        } else if (ys > 0.0f) {
            // A rectangle reaching far beyond the clip rectangle: only the
            // lines that cross it are drawn, each from the clip rectangle's
            // left edge to its right one, worked out in double precision.
            const double xa = std::max(double(x1), double(s.CLIPX1));
            const double xb = std::min(double(x2), double(s.CLIPX2));
            const double cy1 = double(s.CLIPY1), cy2 = double(s.CLIPY2), st = double(ys);
            // Lines y(x) = yk + dir (x - x1), yk = base + k st for yk <= last.
            auto family = [&](double base, double last, int dir) {
                // lo and hi bound the start heights yk whose line meets the clip range between xa
                // and xb. A rising line is highest at xb, so it counts once yk + (xb - x1) reaches
                // cy1, and it drops out when yk + (xa - x1) passes cy2. For a falling line xa and
                // xb change places.
                const double lo = dir > 0 ? cy1 - (xb - x1) : cy1 + (xa - x1);
                const double hi = std::min(last, dir > 0 ? cy2 - (xa - x1) : cy2 + (xb - x1));
                // k counts from the first line of the full rectangle, so the lines kept are the
                // same ones a complete walk would draw. It cannot go below 0, since base is
                // already the first line.
                const double k0 = std::max(0.0, std::ceil((lo - base) / st));
                const double k1 = std::floor((hi - base) / st);
                // The negated test also leaves when a bound is NaN, and the second limit keeps the
                // number of lines finite in practice.
                if (!(k0 <= k1) || k1 - k0 > 200000.0) return;
                for (double k = k0; k <= k1; k += 1.0) {
                    const double yk = base + k * st;
                    ZGrLineDevice(real(xa), real(yk + dir * (xa - x1)), real(xb),
                                  real(yk + dir * (xb - x1)));
                }
            };
            if (xa <= xb) {
                if (angle == 1 || style == 2)
                    family(std::floor((y1 - wd) / st) * st + st, double(y2), 1);
                if (angle == 2 || style == 2)
                    family(std::floor(double(y1) / st) * st + st, double(y2) + wd, -1);
            }
        }
        ZGrStateSave(3);
        return;
    }
    // Angles 1 and 2 have already returned for styles 1 and 2, so what is left is angle 3 or 4, or
    // a dense fill. Style 2 sets both horiz and vert whichever of the two angles is chosen.
    bool horiz = style >= 3 || angle == 3 || (style == 2 && angle >= 3);
    bool vert = style < 3 && (angle == 4 || (style == 2 && angle >= 3));
    if (horiz) {
        real spy = sp.sy(pass);
        mixedRounds(pass, spy, [&](real off) {
            bool flip = false;
            scanPositions(real(y1), real(y2), spy, false, s.CLIPY1, s.CLIPY2, [&](real y) {
                // The inset leaves the ends of the lines one unit short of the border when the
                // screen is in a draw mode other than 0, so border and fill do not meet on the
                // same points.
                real xa = real(x1) + in, xb = real(x2) - in;
                if (flip) std::swap(xa, xb);
                ZGrLineDevice(xa, y + off, xb, y + off);
                if (sp.alternate) flip = !flip;
            });
        });
    }
    if (vert) {
        real spx = sp.sx(pass);
        bool flip = false;
        scanPositions(real(x1), real(x2), spx, false, s.CLIPX1, s.CLIPX2, [&](real x) {
            real ya = real(y1) + in, yb = real(y2) - in;
            if (flip) std::swap(ya, yb);
            ZGrLineDevice(x, ya, x, yb);
            if (sp.alternate) flip = !flip;
        });
    }
}

// Scanline line work for triangles and the like: horizontal spans from
// crossings (lo, hi of the shape at y) and vertical spans the same way.
void spanLines(int pass, real ylo, real yhi, const std::function<bool(real, real&, real&)>& hspan,
               real xlo, real xhi, const std::function<bool(real, real&, real&)>& vspan,
               bool allow_vertical) {
    GrState& s = IGRSTAT;
    Spacing sp = spacingFor(pass);
    const int style = s.IFSTYL, angle = s.IFANGL;
    // Diagonals are not offered here: in style 1 the angles 1 to 3 give horizontal lines and angle
    // 4 vertical ones, while style 2 gives both. Dense fills are horizontal.
    bool vert = allow_vertical && style < 3 && (angle == 4 || style == 2);
    bool horiz = style >= 3 || angle != 4 || style == 2;
    if (horiz) {
        real spy = sp.sy(pass);
        mixedRounds(pass, spy, [&](real off) {
            bool flip = false;
            scanPositions(ylo, yhi, spy, true, s.CLIPY1, s.CLIPY2, [&](real y) {
                real a, b;
                // The span is asked for at the shifted height, so lines of the second colour
                // follow the shape's edge at their own position instead of repeating the
                // neighbour's ends. A false result means that the line misses the shape.
                if (!hspan(y + off, a, b)) return;
                if (pass == 1) {
                    a = real(ZGrTrunc(a));
                    b = real(ZGrTrunc(b));
                }
                if (flip) std::swap(a, b);
                ZGrLineDevice(a, y + off, b, y + off);
                if (sp.alternate) flip = !flip;
            });
        });
    }
    if (vert) {
        real spx = sp.sx(pass);
        bool flip = false;
        scanPositions(xlo, xhi, spx, true, s.CLIPX1, s.CLIPX2, [&](real x) {
            real a, b;
            if (!vspan(x, a, b)) return;
            if (flip) std::swap(a, b);
            ZGrLineDevice(x, a, x, b);
            if (sp.alternate) flip = !flip;
        });
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// State routines

void ZGrDrawMode(const char* mode) {
    // The first letter decides, in either case: O gives 1, A gives 2, E gives 3. Anything else, a
    // null pointer included, gives 0. The mode goes to the screen driver alone.
    int m = 0;
    char c = mode ? mode[0] : ' ';
    if (c == 'O' || c == 'o')
        m = 1;
    else if (c == 'A' || c == 'a')
        m = 2;
    else if (c == 'E' || c == 'e')
        m = 3;
    IGRSTAT.IDRMOD = m;
    ZGrScreenDriverCall(GrOpDrawMode);
}

// Stores a fill style that later code can use without checks: IFSTYL ends up in 0 to 4, IFDENS in
// 1 to 5 and IFANGL in 1 to 4. Values out of range fall back to style 0 with border, density 2 and
// angle 3.
void ZGrFillStyle(int istyle, int idensity, int iangle) {
    GrState& s = IGRSTAT;
    int d = idensity < 0 ? 2 : idensity;
    int a = iangle < 0 ? 3 : iangle;
    if (istyle >= -2 && istyle <= 4) {
        // The sign carries the border choice: -2 becomes style 2 with IFBORD false, and 2 the same
        // hatching with a border. Negative values stop at -2 because styles 3 and 4 do not draw
        // the IFBORD border.
        s.IFSTYL = istyle < 0 ? -istyle : istyle;
        s.IFBORD = istyle >= 0;
    } else {
        s.IFSTYL = 0;
        s.IFBORD = true;
    }
    s.IFDENS = (d >= 1 && d <= 5) ? d : 2;
    s.IFANGL = (a >= 1 && a <= 4) ? a : 3;
}

void ZGrLineType(int n) {
    // The type is stored before the call because the op is passed without a value. Numbers outside
    // 0 to 6 become 0.
    IGRSTAT.ILTYPE = (n >= 0 && n <= 6) ? n : 0;
    ZGrBothDriverCall(GrOpLineStyle);
}

void ZGrMoveAbs(real x, real y) {
    IGRSTAT.UXCUR = x;
    IGRSTAT.UYCUR = y;
}

void ZGrMoveRel(real dx, real dy) {
    IGRSTAT.UXCUR += dx;
    IGRSTAT.UYCUR += dy;
}

void ZGrLineAbs(real x, real y) {
    // Draw first, then move: the line starts at the old current point, which ZGrMoveAbs
    // overwrites.
    ZGrLineUser(IGRSTAT.UXCUR, IGRSTAT.UYCUR, x, y);
    ZGrMoveAbs(x, y);
}

void ZGrLineRel(real dx, real dy) { ZGrLineAbs(IGRSTAT.UXCUR + dx, IGRSTAT.UYCUR + dy); }

void ZGrLineSegment(real x1, real y1, real x2, real y2) {
    ZGrLineUser(x1, y1, x2, y2);
    ZGrMoveAbs(x2, y2);
}

void ZGrPointRel(real dx, real dy) {
    // The current point moves even when the new position turns out to be invisible, so a chain of
    // relative calls keeps its place outside the clip rectangle.
    ZGrMoveRel(dx, dy);
    real x, y;
    ZGrUnitsToDevice(IGRSTAT.UXCUR, IGRSTAT.UYCUR, x, y);
    if (!ZGrPointVisible(x, y)) return;
    IGROPND.RX(1) = x;
    IGROPND.RY(1) = y;
    IGROPND.IX(1) = ZGrTrunc(x);
    IGROPND.IY(1) = ZGrTrunc(y);
    ZGrBothDriverCall(GrOpPoint);
}

// ---------------------------------------------------------------------------
// Fill helpers

void ZGrHatchSpacing(int pass, int density, int& ispy, int& ispx, real& rspy, real& rspx,
                     real& inset, bool& alternate) {
    const GrState& s = IGRSTAT;
    const int style = s.IFSTYL;
    int d = std::clamp(density, 1, 5);
    // Only the screen pass needs the inset, and only in a draw mode other than 0, where drawing
    // the same point twice can matter.
    inset = (pass == 1 && s.IDRMOD != 0) ? 1.0f : 0.0f;
    alternate = pass == 2 && style < 3;
    // The divisors grow with density: 2 gives ny = 40 and nx = 50, so a screen of 640 by 480 gets
    // 480 / 40 = 12 and 640 / 50 = 12 units between lines. Density 5 gives nx = 330, where 640 /
    // 330 is 1 and the minimum of 2 takes over.
    const int ny = 10 * (1 << (d - 1)) + 20, nx = 10 * (1 << d) + 10;
    if (style < 3) {
        if (pass == 1) {
            ispy = std::max(s.IDEVH / ny, 2);
            ispx = std::max(s.IDEVW / nx, 2);
            rspy = real(ispy);
            rspx = real(ispx);
        } else {
            rspy = s.DEVH / real(ny);
            rspx = s.DEVW / real(nx);
            ispy = std::max(ZGrTrunc(rspy), 1);
            ispx = std::max(ZGrTrunc(rspx), 1);
        }
        return;
    }
    if (pass == 1) {
        // A solid screen fill needs a line on each unit. The two-colour form uses every second
        // one, since mixedRounds fills the gaps with the other colour.
        ispy = (style == 3 && s.IFLREQ(1) == 2) ? 2 : 1;
        ispx = ispy;
        rspy = rspx = real(ispy);
    } else {
        // A hardcopy spacing that is zero, negative or not finite would stop the scan loops from
        // advancing, so 1 stands in for it.
        rspy = rspx = (std::isfinite(s.HCFSPC) && s.HCFSPC > 0.0f) ? s.HCFSPC : 1.0f;
        ispy = ispx = std::max(ZGrTrunc(rspy), 1);
    }
}

// Returns solid_op in place of op when a style 3 fill would mix a colour with itself and the
// screen can do the solid op. Which column of IGRCOL is compared depends on whether the palette
// has more than 16 colours.
int ZGrFillSolidSwap(int solid_op, int op) {
    const GrState& s = IGRSTAT;
    if (s.IFSTYL != 3 || !screenCan(solid_op)) return op;
    bool same = IPALETTE.colours > 16 ? s.IGRCOL(1, 0) == s.IGRCOL(2, 0)
                                      : s.IGRCOL(1, s.ICOLMD) == s.IGRCOL(2, s.ICOLMD);
    return same ? solid_op : op;
}

// Called twice around the second round of a mixed fill. Counter 1 keeps the current colour and
// puts the other one in its place, counter 2 brings the kept colour back, and each call raises
// counter by one. The kept values are shared, so such pairs must not be nested.
void ZGrMixLineColour(int pass, int& counter) {
    int (&kept)[3] = IGRKEPT.mixColours;  // kept from counter 1 to the last
    GrState& s = IGRSTAT;
    if (s.IFSTYL != 3 || s.IFLREQ(pass) != 2) return;
    int count = pass == 1 ? IPALETTE.colours : IDEVSEL.hcColours;
    auto send = [&] {
        if (pass == 1)
            ZGrScreenDriverCall(GrOpColour);
        else
            ZGrHardcopyDriverCall(GrOpColour);
    };
    if (counter == 1) {
        // A device with a single colour has nothing to switch to, so nothing is sent, but counter
        // still advances and the calls stay in step.
        if (count != 1) {
            for (int k = 0; k <= 2; ++k) kept[k] = s.IGRCOL(2, k);
            // With two colours a non-zero current entry is mixed with entry 0. In other cases the
            // previous colour is copied over the current one.
            if (count == 2 && s.IGRCOL(2, 1) != 0) {
                s.IGRCOL(2, 0) = 0;
                s.IGRCOL(2, 1) = 0;
                s.IGRCOL(2, 2) = 0;
            } else {
                for (int k = 0; k <= 2; ++k) s.IGRCOL(2, k) = s.IGRCOL(1, k);
            }
            send();
        }
    } else if (counter == 2) {
        if (count != 1) {
            for (int k = 0; k <= 2; ++k) s.IGRCOL(2, k) = kept[k];
            send();
        }
    }
    ++counter;
}

// Draws the four sides for each active device in turn, with the other switched off, because the
// corner treatment differs. Inside twoPassFill one flag is already 0 and a single half runs;
// called straight from a marker, both can.
void ZGrRectBorder(real x1, real y1, real x2, real y2) {
    const int scr = IDEVSEL.ISCRON, hc = IDEVSEL.IHCON;
    auto sides = [&](real s, real t) {
        ZGrLineDevice(x1 + s, y1, x2, y1);
        ZGrLineDevice(x2, y1 + t, x2, y2);
        ZGrLineDevice(x2 - s, y2, x1, y2);
        ZGrLineDevice(x1, y2 - t, x1, y1);
    };
    if (scr > 0) {
        IDEVSEL.IHCON = 0;
        real s = 0.0f, t = 0.0f;
        if (IGRSTAT.IDRMOD != 0) {
            // Each side starts one unit past its first corner, so every corner is drawn once. From
            // (10,10) to (20,15) the first side runs from x = 11 to 20 and the second from y = 11
            // to 15. The sign follows the direction when the corners come in reverse order.
            s = x2 >= x1 ? 1.0f : -1.0f;
            t = y2 >= y1 ? 1.0f : -1.0f;
        }
        sides(s, t);
        IDEVSEL.IHCON = hc;
    }
    if (hc > 0) {
        IDEVSEL.ISCRON = 0;
        sides(0.0f, 0.0f);
        IDEVSEL.ISCRON = scr;
    }
}

// ---------------------------------------------------------------------------
// Shapes

void ZGrRectangle(real x1, real y1, real x2, real y2) {
    GrState& s = IGRSTAT;
    // An empty or non-finite rectangle is reported and leaves the current point where it was. A
    // valid one outside the clip rectangle draws nothing but still moves it.
    if (x1 == x2 || y1 == y2 || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) ||
        !std::isfinite(y2)) {
        ZLibErrorReport(22);
        return;
    }
    real dx1, dy1, dx2, dy2;
    // Sorting the corners before conversion lets the clip test, the operands and rectLines take
    // the first corner as the lower one.
    ZGrUnitsToDevice(std::min(x1, x2), std::min(y1, y2), dx1, dy1);
    ZGrUnitsToDevice(std::max(x1, x2), std::max(y1, y2), dx2, dy2);
    const int ix1 = ZGrTrunc(dx1), iy1 = ZGrTrunc(dy1), ix2 = ZGrTrunc(dx2), iy2 = ZGrTrunc(dy2);
    if (ix2 >= s.ICLPX1 && ix1 <= s.ICLPX2 && iy2 >= s.ICLPY1 && iy1 <= s.ICLPY2) {
        FillShape sh;
        sh.odd_op = GrOpRectFill;
        // These functions refer to locals of this call. That holds because twoPassFill runs them
        // before it returns, so a FillShape must not be kept for later.
        sh.operands = [&] {
            // The whole-unit corners are cut to the clip rectangle, while the real corners below
            // go out uncut.
            IGROPND.IX(1) = std::max(ix1, s.ICLPX1);
            IGROPND.IY(1) = std::max(iy1, s.ICLPY1);
            IGROPND.IX(2) = std::min(ix2, s.ICLPX2);
            IGROPND.IY(2) = std::min(iy2, s.ICLPY2);
            IGROPND.RX(1) = dx1;
            IGROPND.RY(1) = dy1;
            IGROPND.RX(2) = dx2;
            IGROPND.RY(2) = dy2;
        };
        // The border on the real corners: a side on the clip edge of an area
        // whose origin is not a whole pixel stays visible.
        sh.border = [&](int) { ZGrRectBorder(dx1, dy1, dx2, dy2); };
        sh.lines = [&](int pass) { rectLines(pass, ix1, iy1, ix2, iy2); };
        twoPassFill(sh);
    }
    ZGrMoveAbs(x1, y1);
}

void ZGrTriangle(real x1, real y1, real x2, real y2, real x3, real y3) {
    // Refuses three corners on one vertical or one horizontal line. Unlike the rectangle, the
    // triangle does not set the current point.
    if ((x1 == x2 && x2 == x3) || (y1 == y2 && y2 == y3)) {
        ZLibErrorReport(22);
        return;
    }
    struct P {
        real x, y;
    };
    P p[3];
    ZGrUnitsToDevice(x1, y1, p[0].x, p[0].y);
    ZGrUnitsToDevice(x2, y2, p[1].x, p[1].y);
    ZGrUnitsToDevice(x3, y3, p[2].x, p[2].y);
    for (const P& q : p)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
    // From here p[0] is the lowest corner and p[2] the highest, which the clip test, the span
    // functions and the scan range below depend on.
    std::sort(p, p + 3, [](const P& a, const P& b) { return a.y < b.y; });
    const GrState& s = IGRSTAT;
    real xmin = std::min({p[0].x, p[1].x, p[2].x}), xmax = std::max({p[0].x, p[1].x, p[2].x});
    if (p[2].y < s.CLIPY1 || p[0].y > s.CLIPY2 || xmax < s.CLIPX1 || xmin > s.CLIPX2) return;
    FillShape sh;
    sh.odd_op = GrOpTriangleFill;
    sh.operands = [&] {
        for (int i = 0; i < 3; ++i) {
            IGROPND.RX(i + 1) = p[i].x;
            IGROPND.RY(i + 1) = p[i].y;
            IGROPND.IX(i + 1) = ZGrTrunc(p[i].x);
            IGROPND.IY(i + 1) = ZGrTrunc(p[i].y);
        }
    };
    sh.border = [&](int) {
        ZGrLineDevice(p[0].x, p[0].y, p[1].x, p[1].y);
        ZGrLineDevice(p[1].x, p[1].y, p[2].x, p[2].y);
        ZGrLineDevice(p[2].x, p[2].y, p[0].x, p[0].y);
    };
    sh.lines = [&](int pass) {
        auto hspan = [&](real y, real& a, real& b) {
            // The edge from lowest to highest corner covers the full height and gives one end; the
            // other comes from whichever short edge holds y. For (0,0), (8,4), (4,8) the line y =
            // 2 runs from 1 to 4 and y = 6 from 3 to 6. a may be the larger of the two, which is
            // harmless for a line.
            a = ZGrXAtY(p[0].x, p[0].y, p[2].x, p[2].y, y);
            if (y < p[1].y)
                b = ZGrXAtY(p[0].x, p[0].y, p[1].x, p[1].y, y);
            else
                b = ZGrXAtY(p[1].x, p[1].y, p[2].x, p[2].y, y);
            if (b == 2147480064.0f) b = p[1].x;  // flat edge at the middle point
            // The long edge has no crossing at this height, so there is no span to draw.
            if (a == 2147480064.0f) return false;
            return true;
        };
        // The vertical spans need the corners in order of x. This is a copy, so p keeps its order
        // in y for the border and the operands.
        P q[3] = {p[0], p[1], p[2]};
        std::sort(q, q + 3, [](const P& a, const P& b) { return a.x < b.x; });
        auto vspan = [&](real x, real& a, real& b) {
            a = ZGrYAtX(q[0].x, q[0].y, q[2].x, q[2].y, x);
            if (x < q[1].x)
                b = ZGrYAtX(q[0].x, q[0].y, q[1].x, q[1].y, x);
            else
                b = ZGrYAtX(q[1].x, q[1].y, q[2].x, q[2].y, x);
            if (b == 2147480064.0f) b = q[1].y;
            if (a == 2147480064.0f) return false;
            return true;
        };
        spanLines(pass, p[0].y, p[2].y, hspan, q[0].x, q[2].x, vspan, true);
    };
    twoPassFill(sh);
}

void ZGrEllipse(real x, real y, real radius, real ratio) {
    GrState& s = IGRSTAT;
    // The negated comparisons refuse a NaN radius or ratio together with zero and negative ones.
    if (!(radius > 0.0f) || !(ratio > 0.0f) || !std::isfinite(radius) || !std::isfinite(ratio)) {
        ZLibErrorReport(20);
        return;
    }
    real cx, cy;
    ZGrUnitsToDevice(x, y, cx, cy);
    const real rx = s.UXSCAL * radius;
    // Kept without the screen's ASPECT, because pass_ry multiplies it by the paper's own aspect
    // for the hardcopy pass.
    const real ry_base = radius * ratio * s.AREADH / s.UXRNG0;
    real ry = s.ASPECT * ry_base;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry))
        return;
    // An ellipse wholly outside the clip rectangle draws nothing but still moves the current point
    // to its centre, as a drawn one does.
    if (cx + rx < s.CLIPX1 || cx - rx > s.CLIPX2 || cy + ry < s.CLIPY1 || cy - ry > s.CLIPY2) {
        ZGrMoveAbs(x, y);
        return;
    }
    // Beyond 2^24 device units the screen's own ellipse (whole device units)
    // and the outline by a fixed number of single-precision segments both
    // lose the curve: the outline is then drawn as lines worked out in double
    // precision where it crosses the clip rectangle.
    const real kNear = 16777216.0f;
    const bool far = !(std::fabs(cx) + rx < kNear && std::fabs(cy) + ry < kNear);
    FillShape sh;
    sh.odd_op = GrOpEllipseFill;
    // Op 0 makes twoPassFill skip the screen's own outline, so a far ellipse goes to the border
    // function instead.
    sh.outline_op = far ? 0 : GrOpEllipseOutline;
    sh.operands = [&] {
        real vy1 = std::max(cy - ry, s.CLIPY1), vy2 = std::min(cy + ry, s.CLIPY2);
        IGROPND.IX(1) = ZGrTrunc(cx);
        IGROPND.IY(1) = ZGrTrunc(cy);
        IGROPND.IX(2) = ZGrTrunc(rx);
        IGROPND.IY(2) = ZGrTrunc(ry);
        IGROPND.IY(3) = ZGrTrunc(vy1);
        IGROPND.IY(4) = ZGrTrunc(vy2);
        IGROPND.RX(1) = cx;
        IGROPND.RY(1) = cy;
        IGROPND.RX(2) = rx;
        IGROPND.RY(2) = ry;
        IGROPND.RX(3) = ratio;
        IGROPND.RX(4) = radius;
        IGROPND.RY(3) = vy1;
        IGROPND.RY(4) = vy2;
        // ZGrHatchSpacing reads HCFSPC as the hardcopy line distance for styles 3 and 4, so it is
        // set anew ahead of each driver call for this shape.
        s.HCFSPC = 100.0f;
    };
    auto pass_ry = [&](int pass) { return pass == 2 ? ry_base * IDEVSEL.hcPaperAspect : ry; };
    sh.border = [&](int pass) {
        // Outline by segments, when the screen cannot do op 4 or the driver asked.
        if (pass == 1 && !far && screenCan(GrOpEllipseOutline)) return;
        if (pass == 2 && !g_hc_outline) return;
        real ery = pass_ry(pass);
        // The paper's aspect can carry the vertical radius past the limit even when the screen's
        // did not, so the range is tested again with this pass's radius.
        if (far || !(std::fabs(cy) + std::fabs(ery) < kNear)) {
            // Cut to the clip rectangle here: the lines reach the devices
            // with both ends inside it.
            for (const std::vector<HcPoint>& piece :
                 ZGrHcEllipseOutline(double(cx), double(cy), double(rx), double(ery), ZGrHcClipBox()))
                for (std::size_t i = 1; i < piece.size(); ++i)
                    ZGrLineDevice(real(piece[i - 1].x), real(piece[i - 1].y), real(piece[i].x),
                                  real(piece[i].y));
            return;
        }
        // At most 20000 segments a half: a fraction of a unit from the true
        // curve up to radii of about 10^8 device units.
        const long long nn = 75LL * ZGrTrunc(rx) / std::max(s.IDEVW, 1) + 25;
        const int n = int(std::clamp(nn, 25LL, 20000LL));
        real step = 3.1415925f / real(n);
        for (real side : {-1.0f, 1.0f}) {
            real px = cx, py = cy + ery;
            // Each half runs from cy + ery at angle 0 to cy - ery at pi. The limit lies slightly
            // above pi to leave room for rounding in the summed angle; without it the last segment
            // could be lost.
            for (real a = step; a <= 3.1416924f; a += step) {
                real nx = cx + side * rx * std::sin(a), ny = cy + ery * std::cos(a);
                ZGrLineDevice(px, py, nx, ny);
                px = nx;
                py = ny;
            }
        }
    };
    sh.lines = [&](int pass) {
        real ery = pass_ry(pass);
        // Half a chord at distance d from the centre, d in double precision:
        // (r - d)(r + d) from the co-ordinates themselves, so that a far
        // centre keeps the part of the curve near the area.
        auto halfChord = [](double radius, double other, double centre, double at) {
            // below is r - d and above is r + d for d = at - centre, and their product is r² - d².
            // With radius 5, other 10, centre 0 and at 3 it is 2 * 8 = 16, so the half chord is 10
            // * 4 / 5 = 8. A result of -1 says that the line misses the ellipse.
            const double below = (radius + centre) - at, above = (radius - centre) + at;
            if (!(radius > 0.0) || !(below >= 0.0) || !(above >= 0.0)) return -1.0;
            return other * std::sqrt(below * above) / radius;
        };
        auto hspan = [&](real yy, real& a, real& b) {
            const double h = halfChord(double(ery), double(rx), double(cy), double(yy));
            if (h < 0.0) return false;
            // The cap keeps the value inside the range of a float, so the span ends stay finite.
            real hw = real(std::min(h, 1.0e30));
            // Whole device units on the screen; a half width beyond the int
            // range is kept as it is (cut to the int range it made the span
            // of a far centre miss the area it covers).
            if (pass == 1 && hw < 1073741824.0f) hw = real(ZGrTrunc(hw));
            a = cx - hw;
            b = cx + hw;
            return true;
        };
        auto vspan = [&](real xx, real& a, real& b) {
            const double h = halfChord(double(rx), double(ery), double(cx), double(xx));
            if (h < 0.0) return false;
            real hh = real(std::min(h, 1.0e30));
            a = cy - hh;
            b = cy + hh;
            return true;
        };
        spanLines(pass, cy - ery, cy + ery, hspan, cx - rx, cx + rx, vspan, true);
    };
    twoPassFill(sh);
    ZGrMoveAbs(x, y);
}

void ZGrCircle(real x, real y, real radius) { ZGrEllipse(x, y, radius, 1.0f); }

// Fills or outlines a polygon that may cross itself. device 0 means that the points are in user
// units; they are then converted, and the current point moves to the first one. Other values take
// the points as device units and leave the current point alone.
void ZGrPolygonComplex(const real* x, const real* y, int n, int device) {
    GrState& s = IGRSTAT;
    if (n <= 1) return;
    n = std::min(n, kGrMaxPoints);
    // Edges wrap from the last point to the first, so a repeated closing point would only add an
    // edge of no length.
    if (n > 1 && x[n - 1] == x[0] && y[n - 1] == y[0]) --n;
    if (n <= 1) return;
    // Static storage saves an allocation per call but is shared between calls, so the function
    // must not be entered again before it has returned.
    static std::vector<real> vx, vy;  // scratch of one call
    vx.resize(std::size_t(n));
    vy.resize(std::size_t(n));
    real bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
    for (int i = 0; i < n; ++i) {
        real dx = x[i], dy = y[i];
        if (device == 0) ZGrUnitsToDevice(x[i], y[i], dx, dy);
        // One point that cannot be represented makes the whole polygon disappear, because a box or
        // a crossing computed from it would mean nothing.
        if (!std::isfinite(dx) || !std::isfinite(dy)) return;
        vx[std::size_t(i)] = dx;
        vy[std::size_t(i)] = dy;
        if (i == 0 || dx < bx1) bx1 = dx;
        if (i == 0 || dx > bx2) bx2 = dx;
        if (i == 0 || dy < by1) by1 = dy;
        if (i == 0 || dy > by2) by2 = dy;
    }
    if (bx2 < s.CLIPX1 || bx1 > s.CLIPX2 || by2 < s.CLIPY1 || by1 > s.CLIPY2) {
        if (device == 0) ZGrMoveAbs(x[0], y[0]);
        return;
    }
    FillShape sh;
    sh.odd_op = GrOpPolygonFill;
    sh.operands = [&] {
        // The point list is shared with ZGrPolyline and the drivers and counts from 1, whereas vx
        // and vy count from 0.
        for (int i = 1; i <= n; ++i) {
            IGRPOINTS.PX(i) = vx[std::size_t(i - 1)];
            IGRPOINTS.PY(i) = vy[std::size_t(i - 1)];
        }
        IGROPND.I2 = n;
        IGROPND.IX(1) = ZGrTrunc(vx[0]);
        IGROPND.IY(1) = ZGrTrunc(vy[0]);
        IGROPND.IX(2) = ZGrTrunc(bx1);
        IGROPND.IY(2) = ZGrTrunc(by1);
        IGROPND.IX(3) = ZGrTrunc(bx2);
        IGROPND.IY(3) = ZGrTrunc(by2);
        IGROPND.RX(1) = vx[0];
        IGROPND.RY(1) = vy[0];
        IGROPND.RX(2) = bx1;
        IGROPND.RY(2) = by1;
        IGROPND.RX(3) = bx2;
        IGROPND.RY(3) = by2;
    };
    sh.border = [&](int) {
        for (int i = 0; i < n; ++i) {
            std::size_t a = std::size_t(i), b = std::size_t((i + 1) % n);
            ZGrLineDevice(vx[a], vy[a], vx[b], vy[b]);
        }
    };
    sh.lines = [&](int pass) {
        Spacing sp = spacingFor(pass);
        const int style = s.IFSTYL, angle = s.IFANGL;
        bool horiz = style >= 3 || angle != 4 || style == 2;
        bool vert = style < 3 && (angle == 4 || style == 2);
        std::vector<real> cross;
        bool too_complex = false;
        // One direction: u is the scan co-ordinate, v the other.
        auto scan = [&](const std::vector<real>& u, const std::vector<real>& v, real lo, real hi,
                        real step, bool vertical, real off) {
            // Scan lines far outside the clip range are skipped: the walk
            // starts within two spacings of it, in step with the lines from lo.
            const real clo = vertical ? s.CLIPX1 : s.CLIPY1, chi = vertical ? s.CLIPX2 : s.CLIPY2;
            if (step > 0.0f && lo < clo - 2.0f * step) {
                // lo + k step for the last k short of the clip range, from
                // lo's remainder (exact): lo + k step itself loses the step
                // when lo is far out.
                const double st = double(step);
                // Example with lo = -1003, step 4 and clo = 0: r is -3, floor((0 - 8 + 3) / 4) is
                // -2, and lo becomes -3 - 8 = -11. That is 248 steps from -1003, so the pattern
                // does not move.
                const double r = std::fmod(double(lo), st);
                lo = real(r + st * std::floor((double(clo) - 2.0 * st - r) / st));
            }
            hi = std::min(hi, chi + 2.0f * step);
            real pos = lo;
            if (pass == 1)
                pos = pos >= 0.0f ? real(ZGrTrunc(pos)) + 0.5f : real(ZGrTrunc(pos)) - 0.5f;
            pos += off;
            bool flip = false;
            long guard = 0;
            for (; pos <= hi && !too_complex; pos += step) {
                if (++guard > 400000) break;
                cross.clear();
                for (int i = 0; i < n; ++i) {
                    std::size_t a = std::size_t(i), b = std::size_t((i + 1) % n);
                    real ua = u[a], ub = u[b];
                    // An edge parallel to the scan line has no single crossing, and skipping it
                    // also keeps du below from being 0.
                    if (ua == ub) continue;
                    std::size_t lo_i = ua < ub ? a : b, hi_i = ua < ub ? b : a;
                    // The lower end counts and the upper end does not. A corner between a rising
                    // and a falling edge then gives two crossings or none, and one the outline
                    // passes straight through gives exactly one, which keeps the number of
                    // crossings even.
                    if (u[lo_i] <= pos && u[hi_i] > pos) {
                        // In double precision from the nearer end, held to
                        // the reach of the device co-ordinates on its side.
                        const double du = double(u[hi_i]) - double(u[lo_i]);
                        const double dv = double(v[hi_i]) - double(v[lo_i]);
                        const double from_lo = double(pos) - double(u[lo_i]);
                        const double from_hi = double(u[hi_i]) - double(pos);
                        // For an edge with u from 0 to 10 and v from 0 to 20, pos = 2.5 is nearer
                        // the lower end and gives 0 + 2.5 / 10 * 20 = 5. Working from the nearer
                        // end keeps the rounding error small close to a corner.
                        const double c = from_lo <= from_hi ? double(v[lo_i]) + from_lo / du * dv
                                                            : double(v[hi_i]) - from_hi / du * dv;
                        cross.push_back(real(std::clamp(c, -1073741824.0, 1073741824.0)));
                    }
                }
                if (cross.size() > 99) {
                    ZLibErrorReport(49);
                    // Ends more than this scan: a second colour round and the vertical direction
                    // are skipped for this pass too. Lines already drawn stay.
                    too_complex = true;
                    break;
                }
                // Without pairs there is no telling inside from outside, so this one scan line is
                // left out.
                if (cross.size() % 2 != 0) continue;
                std::sort(cross.begin(), cross.end());
                // Spans; a span that ends where the next begins is joined with it.
                std::size_t k = 0;
                // Sorted crossings are taken in pairs, so the stretch between the first and second
                // is inside, the next outside, and so on (the even-odd rule).
                while (k + 1 < cross.size()) {
                    real a = cross[k], b = cross[k + 1];
                    k += 2;
                    while (k + 1 < cross.size()) {
                        // The screen compares whole units: for crossings 3.2, 7.4, 7.9 and 12 both
                        // inner ends fall in unit 7, and one line from 3.2 to 12 is drawn. On the
                        // hardcopy they stay two spans.
                        bool join = pass == 1 ? ZGrTrunc(cross[k]) <= ZGrTrunc(b) : cross[k] <= b;
                        if (!join) break;
                        b = std::max(b, cross[k + 1]);
                        k += 2;
                    }
                    real pa = a, pb = b;
                    if (flip) std::swap(pa, pb);
                    if (vertical)
                        ZGrLineDevice(pos, pa, pos, pb);
                    else
                        ZGrLineDevice(pa, pos, pb, pos);
                    if (sp.alternate) flip = !flip;
                }
            }
        };
        if (horiz) {
            real st = sp.sy(pass);
            mixedRounds(pass, st, [&](real off) { scan(vy, vx, by1, by2, st, false, off); });
        }
        if (vert && !too_complex) {
            real st = sp.sx(pass);
            scan(vx, vy, bx1, bx2, st, true, 0.0f);
        }
    };
    twoPassFill(sh);
    if (device == 0) ZGrMoveAbs(x[0], y[0]);
}

// Cuts the line at the clip rectangle and sends each visible stretch to both drivers as one
// polyline. Points gather in rx and ry until the line leaves the rectangle or ends. The current
// point is not moved here.
void ZGrPolyline(const real* x, const real* y, int n, int device) {
    if (n <= 1) return;
    n = std::min(n, kGrMaxPoints);
    static std::vector<real> rx, ry;  // scratch of one call
    rx.clear();
    ry.clear();
    auto flush = [&] {
        // A single point makes no line, so it is dropped without a driver call.
        if (rx.size() >= 2) {
            int m = int(rx.size());
            for (int i = 1; i <= m; ++i) {
                IGRPOINTS.PX(i) = rx[std::size_t(i - 1)];
                IGRPOINTS.PY(i) = ry[std::size_t(i - 1)];
            }
            IGROPND.I2 = m;
            ZGrBothDriverCall(GrOpPolyline);
        }
        rx.clear();
        ry.clear();
    };
    real px = 0, py = 0;
    bool pvis = false;
    for (int i = 0; i < n; ++i) {
        real cx = x[i], cy = y[i];
        if (device == 0) ZGrUnitsToDevice(x[i], y[i], cx, cy);
        bool ok = std::isfinite(cx) && std::isfinite(cy);
        bool vis = ok && ZGrPointVisible(cx, cy);
        if (i == 0) {
            if (vis) {
                rx.push_back(cx);
                ry.push_back(cy);
            }
        } else if (ok && std::isfinite(px) && std::isfinite(py)) {
            // Two visible ends mean that the whole segment is inside the rectangle, so no clipping
            // is needed and the stretch simply grows by a point.
            if (pvis && vis) {
                rx.push_back(cx);
                ry.push_back(cy);
            } else {
                // ZGrClipLine changes its arguments to the visible part, so it gets copies; cx and
                // cy are still needed as the start of the next segment.
                real ax = px, ay = py, bx = cx, by = cy;
                bool visible = false;
                ZGrClipLine(ax, ay, bx, by, visible);
                if (pvis && !vis) {
                    if (visible) {
                        // Leaving the rectangle: the stretch ends at the point where the segment
                        // crosses the edge.
                        rx.push_back(bx);
                        ry.push_back(by);
                    }
                    flush();
                } else if (!pvis && vis) {
                    flush();
                    if (visible) {
                        // Entering the rectangle: a new stretch starts at the edge crossing,
                        // followed by the visible point itself.
                        rx.push_back(ax);
                        ry.push_back(ay);
                    }
                    rx.push_back(cx);
                    ry.push_back(cy);
                } else if (visible) {
                    // Both ends are outside but the middle crosses the rectangle, so this part
                    // forms a stretch of its own, joined to neither neighbour.
                    flush();
                    rx.push_back(ax);
                    ry.push_back(ay);
                    rx.push_back(bx);
                    ry.push_back(by);
                    flush();
                }
            }
        } else {
            flush();
        }
        px = cx;
        py = cy;
        pvis = vis;
    }
    flush();
}

// ---------------------------------------------------------------------------
// Markers

void ZGrMarker(real x, real y, int isymbol) {
    // Symbols 1 to 12 are drawn from lines in device units, 13 to 20 as filled shapes in user
    // units. Numbers outside 1 to 20 become 1. The current point is the same afterwards.
    GrState& s = IGRSTAT;
    const GrText& t = IGRTEXT;
    const int sym = (isymbol >= 1 && isymbol <= 20) ? isymbol : 1;
    if (sym <= 12) {
        real cx, cy;
        ZGrUnitsToDevice(x, y, cx, cy);
        if (!std::isfinite(cx) || !std::isfinite(cy)) return;
        // Half the width of the symbol, tied to the text size: AREADW = 800, CHNX = 80 and a
        // factor of 1 give 10 * 0.375 = 3.75 device units to each side of the centre.
        const real w = s.AREADW * 0.375f * t.CHWFAC / t.CHNX;
        const real h = s.AREADH * 0.338f * t.CHHFAC / t.CHNY;
        const real x1 = cx - w, x2 = cx + w, y1 = cy - h, y2 = cy + h;
        if (x2 < s.CLIPX1 || x1 > s.CLIPX2 || y2 < s.CLIPY1 || y1 > s.CLIPY2) return;
        auto L = [](real a, real b, real c, real d) { ZGrLineDevice(a, b, c, d); };
        auto plus = [&] {
            L(x1, cy, x2, cy);
            L(cx, y1, cx, y2);
        };
        auto cross = [&] {
            L(x1, y1, x2, y2);
            L(x1, y2, x2, y1);
        };
        auto square = [&] { ZGrRectBorder(x1, y1, x2, y2); };
        auto triUp = [&] {
            L(x1, y1, cx, y2);
            L(cx, y2, x2, y1);
            L(x2, y1, x1, y1);
        };
        auto triDown = [&] {
            L(x1, y2, cx, y1);
            L(cx, y1, x2, y2);
            L(x2, y2, x1, y2);
        };
        switch (sym) {
            case 1:
                plus();
                break;
            case 2:
                cross();
                break;
            case 3:
                square();
                break;
            case 4:
                triUp();
                break;
            case 5:
                triDown();
                break;
            case 6:
                plus();
                square();
                break;
            case 7:
                plus();
                triUp();
                break;
            case 8:
                plus();
                triDown();
                break;
            case 9:
                cross();
                square();
                break;
            case 10:
                triUp();
                triDown();
                break;
            case 11: {
                // A solid body with corners a, b, c and d: five of its six edges are drawn, and
                // the one from a to c at the back is left out.
                real ax = x1, ay = y1, bx = cx + w / 2.0f, by = y1, ccx = x2, ccy = cy - h / 2.0f;
                real dx = cx - w / 4.0f, dy = y2;
                L(ax, ay, bx, by);
                L(bx, by, ccx, ccy);
                L(ax, ay, dx, dy);
                L(bx, by, dx, dy);
                L(ccx, ccy, dx, dy);
                break;
            }
            case 12: {
                // A box seen at an angle: a front face, then three edges leading back and two that
                // close the rear. The rear is shifted by w / 2 and h / 2, so with w = h = 4 around
                // 0 the front spans -4 to 2 and its corner (2,2) leads to (4,4).
                ZGrRectBorder(x1, y1, cx + w / 2.0f, cy + h / 2.0f);
                L(x1, cy + h / 2.0f, cx - w / 2.0f, y2);
                L(cx + w / 2.0f, cy + h / 2.0f, x2, y2);
                L(cx + w / 2.0f, y1, x2, cy - h / 2.0f);
                L(cx - w / 2.0f, y2, x2, y2);
                L(x2, cy - h / 2.0f, x2, y2);
                break;
            }
            default:
                break;
        }
        return;
    }
    // The same size as above but in user units, because the shape routines called below do the
    // conversion themselves.
    const real w = s.UXRNG * 0.375f * t.CHWFAC / t.CHNX;
    const real h = s.UYRNG * 0.338f * t.CHHFAC / t.CHNY;
    // This return has to stay ahead of the state changes that follow, since the old values are put
    // back at the end of the function.
    if (x + w < s.UXMIN || x - w > s.UXMAX || y + h < s.UYMIN || y - h > s.UYMAX) return;
    const int style = s.IFSTYL, dens = s.IFDENS, ang = s.IFANGL;
    const bool bord = s.IFBORD;
    s.IFSTYL = 4;
    s.IFBORD = true;
    // ZGrRectangle and ZGrCircle move the current point, so it is kept here and restored along
    // with the fill style.
    const real cur_x = s.UXCUR, cur_y = s.UYCUR;
    switch (sym) {
        case 13:
            ZGrRectangle(x - w, y - h, x + w, y + h);
            break;
        case 14:
            ZGrCircle(x, y, w);
            break;
        case 15:
            ZGrTriangle(x - w, y - h, x + w, y - h, x, y + h);
            break;
        case 16:
            ZGrTriangle(x - w, y + h, x + w, y + h, x, y - h);
            break;
        case 17:
            ZGrTriangle(x - w, y - h, x - w, y + h, x + w, y);
            break;
        case 18:
            ZGrTriangle(x + w, y - h, x + w, y + h, x - w, y);
            break;
        case 19:
            // Two triangles that meet tip to tip at the marker position; symbol 20 is the same
            // figure turned on its side.
            ZGrTriangle(x - w, y - h, x + w, y - h, x, y);
            ZGrTriangle(x - w, y + h, x + w, y + h, x, y);
            break;
        case 20:
            ZGrTriangle(x - w, y - h, x - w, y + h, x, y);
            ZGrTriangle(x + w, y - h, x + w, y + h, x, y);
            break;
        default:
            break;
    }
    s.UXCUR = cur_x;
    s.UYCUR = cur_y;
    s.IFSTYL = style;
    s.IFDENS = dens;
    s.IFANGL = ang;
    s.IFBORD = bord;
}

void ZGrMarkerCurrent(int isymbol) { ZGrMarker(IGRSTAT.UXCUR, IGRSTAT.UYCUR, isymbol); }

// Clears the clip rectangle on the screen; the hardcopy is not touched. If the rectangle covers
// the whole screen one clear op does it, otherwise a solid rectangle is painted in colour 0 and
// draw mode 0, and the earlier style, mode and colour are put back.
void ZGrAreaClear() {
    GrState& s = IGRSTAT;
    if (s.ICLPX1 <= 0 && s.ICLPY1 <= 0 && s.ICLPX2 >= s.IDEVW - 1 && s.ICLPY2 >= s.IDEVH - 1) {
        ZGrScreenDriverCall(GrOpClear);
        return;
    }
    const int style = s.IFSTYL;
    const int mode = s.IDRMOD;
    int kept[3];
    for (int k = 0; k <= 2; ++k) kept[k] = s.IGRCOL(2, k);
    s.IFSTYL = 4;
    if (mode != 0) {
        // The driver call carries no value, so IDRMOD must be changed first, here and again when
        // the old mode is restored.
        s.IDRMOD = 0;
        ZGrScreenDriverCall(GrOpDrawMode);
    }
    // When the current colour is already 0 there is nothing to change, and both colour calls to
    // the driver are saved.
    const bool recolour = s.IGRCOL(2, 0) != 0;
    if (recolour) {
        s.IGRCOL(2, 0) = 0;
        s.IGRCOL(2, 1) = 0;
        // Red sits in the lowest byte, then green, then blue: 10, 20 and 30 give 10 + 5120 +
        // 1966080 = 1971210.
        s.IGRCOL(2, 2) = IPALETTE.red(0) + 256 * IPALETTE.green(0) + 65536 * IPALETTE.blue(0);
        ZGrScreenDriverCall(GrOpColour);
    }
    IGROPND.IX(1) = s.ICLPX1;
    IGROPND.IY(1) = s.ICLPY1;
    IGROPND.IX(2) = s.ICLPX2;
    IGROPND.IY(2) = s.ICLPY2;
    ZGrScreenDriverCall(GrOpRectSolid);
    s.IFSTYL = style;
    if (mode != 0) {
        s.IDRMOD = mode;
        ZGrScreenDriverCall(GrOpDrawMode);
    }
    if (recolour) {
        // Put back all three entries before the call, so that the state and the driver agree on
        // the colour again.
        for (int k = 0; k <= 2; ++k) s.IGRCOL(2, k) = kept[k];
        ZGrScreenDriverCall(GrOpColour);
    }
}

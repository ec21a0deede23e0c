// Chart titles: main title above the chart area, axis titles below and left.
#include <algorithm>
#include <cmath>

#include "runtime/ftext.h"
#include "screenlib/graphics/zgrchar.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zpgchart.h"

namespace {

bool hasOption(std::string_view options, char c) {
    for (char o : options)
        if (o == c || o == char(c + ('a' - 'A'))) return true;
    return false;
}

struct TitleFrame {
    real w, h, ang;
    int jus, vrt;
    real X0, Y0, X1, Y1;
    TitleFrame() {
        const PgState& p = IPGSTAT;
        w = IGRTEXT.CHWFAC;
        h = IGRTEXT.CHHFAC;
        ang = IGRTEXT.TXANG;
        jus = IGRTEXT.ITXJUS;
        vrt = IGRTEXT.ITXVRT;
        ZPgMapXY(p.XMIN, p.YMIN, X0, Y0);
        ZPgMapXY(p.XMAX, p.YMAX, X1, Y1);
    }
    ~TitleFrame() {
        GrText& t = IGRTEXT;
        if (t.CHWFAC != w || t.CHHFAC != h) ZGrCharSize(w, h);
        t.ITXJUS = jus;
        t.ITXVRT = vrt;
        if (t.TXANG != ang) ZGrCharAngle(ang);
    }
};

// Main title (MAIN) or X-axis title.
void horizontalTitle(bool main, std::string_view title, std::string_view options) {
    const PgState& p = IPGSTAT;
    const GrState& s = IGRSTAT;
    GrText& t = IGRTEXT;
    const int n = lenTrim(title);
    if (n == 0) return;
    TitleFrame f;
    t.ITXVRT = 0;
    const real fit = (p.XRIGHT - p.XLEFT) * t.CHNX / real(n);
    if (t.CHWFAC > fit) ZGrCharSize(fit, t.CHHFAC);
    real x;
    if (hasOption(options, 'L')) {
        x = f.X0;
        ZGrCharJustify("L");
    } else if (hasOption(options, 'R')) {
        x = f.X1;
        ZGrCharJustify("R");
    } else {
        x = 0.5f * (f.X0 + f.X1);
        ZGrCharJustify("C");
    }
    const real y = main ? s.UYMAX - p.TITLEMAIN * (s.UYMAX - f.Y1)
                        : s.UYMIN + (1.0f - p.TITLEX) * (f.Y0 - s.UYMIN);
    ZGrCharOut(x, y, title);
}

// Graphics text can be turned on every active device: a stroke set turns
// anywhere; hardware characters on a device whose angle step reaches the
// quarter turns.
bool textRotates() {
    if (IGRTEXT.ICHSET != 0) return true;
    for (int dev = 1; dev <= 2; ++dev) {
        const bool on = dev == 1 ? IDEVSEL.ISCRON > 0 : IDEVSEL.IHCON > 0;
        if (!on) continue;
        const int step = IDEVSEL.angleStep(dev);
        if (step != 360 && (step <= 1 || step % 4 != 0)) return false;
    }
    return true;
}

}  // namespace

void ZPgTitle(std::string_view title, std::string_view options) {
    horizontalTitle(true, title, options);
}

void ZPgTitleX(std::string_view title, std::string_view options) {
    horizontalTitle(false, title, options);
}

void ZPgTitleY(std::string_view title, std::string_view options) {
    const PgState& p = IPGSTAT;
    const GrState& s = IGRSTAT;
    GrText& t = IGRTEXT;
    if (lenTrim(title) == 0) return;
    TitleFrame f;
    // 1. vertical text, or a turned title
    t.ITXVRT = 1;
    real a = 0.0f;
    if (textRotates()) {
        if (hasOption(options, 'R'))
            a = 270.0f;
        else if (hasOption(options, '9'))
            a = 90.0f;
    }
    // 2. fit along the chart height, one character at a time
    const real h = (p.YUPPER - p.YLOWER) / real(title.size());
    if (a == 0.0f) {
        const real fit = h * t.CHNY;
        if (t.CHHFAC > fit) ZGrCharSize(t.CHWFAC, fit);
    } else {
        const real fit = h * t.CHNX / s.ASPECT;
        if (t.CHWFAC > fit) ZGrCharSize(fit, t.CHHFAC);
        t.ITXVRT = 0;
        ZGrCharAngle(a);
    }
    // 3. vertical position and justification along the text
    real y;
    if (hasOption(options, 'T')) {
        y = f.Y1;
        ZGrCharJustify(a == 90.0f ? "R" : "L");
    } else if (hasOption(options, 'B')) {
        y = f.Y0;
        ZGrCharJustify(a == 90.0f ? "L" : "R");
    } else {
        y = 0.5f * (f.Y0 + f.Y1);
        ZGrCharJustify("C");
    }
    // 4. horizontal position: in the left margin, at least half a character in
    const real half =
        a == 0.0f ? 0.5f * t.CHWFAC * s.UXRNG / t.CHNX
                  : 0.5f * t.CHHFAC * s.AREADH / t.CHNY / (s.UXSCAL != 0.0f ? s.UXSCAL : 1.0f);
    const real x = s.UXMIN + std::max((1.0f - p.TITLEY) * (f.X0 - s.UXMIN), half);
    ZGrCharOut(x, y, title);
}

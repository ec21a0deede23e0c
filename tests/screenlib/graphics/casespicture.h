#pragma once
// A test picture of three cases that once came out wrong on one device or
// another: a chart's Y title in hardware characters, stacked (left third); a
// three-dimensional scatter over its box axes (middle); hatched shapes whose
// vertices lie far beyond the graphics area, which cover their areas (right
// third: a triangle, a polygon and a circle, one above the other).  Drawn on
// whatever devices are on; each part records, in device units, where its
// ink must be and where not.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "screenlib/graphics/zgraphics.h"
#include "screenlib/graphics/zpgchart.h"

namespace cases {

inline const char kTitle[] = "Hyperfine";

struct Pt {
    float x = 0, y = 0;
};
inline Pt dev(float ux, float uy) {
    Pt p;
    ZGrUnitsToDevice(ux, uy, p.x, p.y);
    return p;
}

struct Box {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // device units
};

struct Probes {
    Box margin;                 // the Y title's margin, left of the chart frame
    float cellW = 0, cellH = 0;  // a hardware character cell of the title, device units
    std::vector<Pt> points;     // where the scatter's points stand (on the front face)
    Pt flat;                    // where a flat map would have put the middle point
    float marker = 0;           // half a marker, device units
    std::vector<Box> far;       // the three far shapes' areas
};

// Chart with its frame and the Y title only, in hardware characters.
inline void drawTitlePart(Probes& pr) {
    ZGrArea(0.0f, 0.0f, 0.33f, 1.0f);
    ZGrUserUnits(0, 0, 1, 1);
    ZGrCharSet("H");
    ZGrCharSize(3.0f, 1.0f);  // a third of the width: characters of the usual shape
    ZPgArea(0.35f, 0.1f, 0.95f, 0.9f);
    ZPgDataUnits(0, 0, 1, 1);
    ZPgChartType(1, 2, " ", " ", "S");
    ZGrColourN(223);
    ZPgBegin();
    ZPgTitleY(kTitle, "CV");
    const Pt a = dev(0.0f, 0.1f), b = dev(ZPgMapX(0.0f), 0.9f);
    pr.margin = {a.x, a.y, b.x - 2.0f, b.y};
    // a character: the current size, its height held to the chart height
    // over the title's length
    const float fit = 0.8f / float(sizeof kTitle - 1);
    pr.cellH = IGRSTAT.AREADH * std::min(IGRTEXT.CHHFAC / IGRTEXT.CHNY, fit);
    pr.cellW = IGRSTAT.AREADW * IGRTEXT.CHWFAC / IGRTEXT.CHNX;
}

// Points (i, 10 i), i = 0..10, over 0..10 x 0..100 in the data space, with
// the box axes.
inline void drawScatterPart(Probes& pr) {
    ZGrArea(0.33f, 0.0f, 0.67f, 1.0f);
    ZGrUserUnits(0, 0, 1, 1);
    ZGrCharSet("simplexr.chr");
    ZGrCharSize(3.0f, 1.0f);
    ZPgArea(0.2f, 0.15f, 0.85f, 0.85f);
    ZPgDataUnits(0, 0, 10, 100);
    ZPgChartType(1, 11, " ", "3", "S");
    ZGrColourN(223);
    ZPgAxisX("NT");
    ZPgAxisY("NT");
    ZPgTitle("3-D SCATTER", "C");
    float x[11], y[11];
    for (int i = 0; i <= 10; ++i) {
        x[i] = float(i);
        y[i] = 10.0f * float(i);
    }
    ZPgDataStyle(1, 6, 3, 0, 32, 79);
    ZGrCharSize(0.9f, 0.3f);
    ZPgPlotXY(x, y);
    pr.marker = 0.5f * IGRSTAT.AREADW * IGRTEXT.CHWFAC / IGRTEXT.CHNX;
    ZGrCharSize(1.0f, 1.0f);
    pr.points.clear();
    for (int i = 1; i <= 9; ++i) {
        float ux, uy;
        ZPgMap3(x[i], 1.0f, y[i], ux, uy);
        pr.points.push_back(dev(ux, uy));
    }
    pr.flat = dev(ZPgMapX(5.0f), ZPgMapY(50.0f));
}

// Hatched shapes with vertices about 1e9 user units out; each covers its area.
inline void drawFarPart(Probes& pr) {
    ZGrColourN(223);
    pr.far.clear();
    const float top[3] = {1.0f, 0.67f, 0.34f};
    for (int k = 0; k < 3; ++k) {
        ZGrArea(0.68f, top[k] - 0.32f, 0.99f, top[k] - 0.01f);
        ZGrUserUnits(0, 0, 1, 1);
        ZGrFillStyle(-1, 3, k == 1 ? 2 : 1);  // hatched, no border
        if (k == 0) {
            ZGrTriangle(-1.0e9f, -1.0e9f, 1.0e9f, -1.0e9f, 0.5f, 1.0e9f);
        } else if (k == 1) {
            const float px[5] = {-1.0e9f, 2.0e9f, 2.0e9f, 0.5f, -1.5e9f};
            const float py[5] = {-1.0e9f, -2.0e9f, 1.5e9f, 3.0e9f, 1.0e9f};
            ZGrPolygonComplex(px, py, 5, 0);
        } else {
            ZGrCircle(0.5f, 0.5f, 3.0e8f);
        }
        const Pt a = dev(0.2f, 0.2f), b = dev(0.8f, 0.8f);
        pr.far.push_back({a.x, a.y, b.x, b.y});
    }
    ZGrFillStyle(4, 2, 3);
}

inline Probes drawCasesPicture() {
    Probes pr;
    drawTitlePart(pr);
    drawScatterPart(pr);
    drawFarPart(pr);
    return pr;
}

}  // namespace cases

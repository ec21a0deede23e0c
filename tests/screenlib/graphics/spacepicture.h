#pragma once
// The test picture of the three chart forms with depth or angle: bars with
// the three-dimensional look (left third), a polar scatter with its axes
// (middle) and the axes of a three-dimensional data space (right), drawn on
// whatever devices are on.  Each panel leaves its chart state in force, so a
// test can draw one panel and then ask where things should be.
#include <cmath>

#include "screenlib/graphics/zgraphics.h"
#include "screenlib/graphics/zpgchart.h"

inline constexpr int kBarColour1 = 95, kBarColour2 = 159;
inline const float kBarValues1[6] = {3, 7, 9.5f, 5, 0, 2};
inline const float kBarValues2[6] = {2, 4, 6, 8, 10, 1};

// Two sets of six bars side by side over 0..6 x 0..10, solid and outlined.
inline void drawBarPanel(bool with_axes = true) {
    ZGrArea(0.0f, 0.0f, 0.34f, 1.0f);
    ZGrUserUnits(0, 0, 1, 1);
    ZPgArea(0.18f, 0.12f, 0.95f, 0.88f);
    ZPgDataUnits(0, 0, 6, 10);
    ZPgChartType(2, 6, " ", "3", "H");
    ZGrColourN(223);
    ZPgBegin();
    ZPgDataStyle(1, 4, 1, 1, kBarColour1);
    ZPgDataStyle(2, 4, 1, 1, kBarColour2);
    ZPgPlotValues(kBarValues1);
    ZPgPlotValues(kBarValues2);
    if (!with_axes) return;
    ZGrColourN(223);
    ZPgAxisX("NT");
    ZPgAxisY("NT");
    ZPgTitle("BARS", "C");
}

// Points on a spiral inside the unit circle, with both polar axes.
inline void drawPolarPanel() {
    ZGrArea(0.34f, 0.0f, 0.67f, 1.0f);
    ZGrUserUnits(0, 0, 1, 1);
    ZPgArea(0.12f, 0.12f, 0.88f, 0.88f);
    ZPgDataUnits(-1, -1, 1, 1);
    ZPgChartType(1, 36, " ", "P", "S");
    ZGrColourN(223);
    ZPgBegin();
    float a[36], r[36];
    for (int i = 0; i < 36; ++i) {
        a[i] = 20.0f * float(i) + 5.0f;
        r[i] = 0.15f + 0.02f * float(i);
    }
    ZPgDataStyle(1, 6, 3, 0, 32, 79);
    ZGrCharSize(0.3f, 0.3f);
    ZPgPlotXY(a, r);
    ZGrCharSize(1.0f, 1.0f);
    ZGrColourN(223);
    ZPgAxisX("NT");
    ZPgAxisY("NT");
    ZPgTitle("POLAR", "C");
}

// The data box of a 20 x 8 grid over X 0..10 and Y 0..100.
inline void drawSpacePanel() {
    ZGrArea(0.67f, 0.0f, 1.0f, 1.0f);
    ZGrUserUnits(0, 0, 1, 1);
    ZPgArea(0.18f, 0.12f, 0.85f, 0.88f);
    ZPgDataUnits(0, 0, 10, 100);
    const int counts[2] = {20, 8};
    ZPgChartType(1, counts, 2, " ", "3", "F");
    ZGrColourN(223);
    ZPgAxisX("NT");
    ZPgAxisY("NT");
    ZPgTitle("3-D AXES", "C");
}

// Probes: where the pictures must show what, in device units.
struct DevPt {
    float x = 0, y = 0;
};
inline DevPt devOf(float ux, float uy) {
    DevPt p;
    ZGrUnitsToDevice(ux, uy, p.x, p.y);
    return p;
}
// Where the bar panel must show what, in device units: set 1's third bar
// (value 9.5) inside its front, side and top faces, and on the edge between
// the front and the side face, above set 2's shorter bar beside it.
struct BarProbes {
    DevPt front, side, top, edge, empty;
};
inline BarProbes barProbes() {
    const float k = 1.0f - IPGSTAT.BARDEPTH;  // 0.9
    const float x1 = (2.25f) * k, x2 = (2.5f) * k, h = 9.5f * k;
    const float dx = IPGSTAT.BARDEPTH * 6 / 2, dy = IPGSTAT.BARDEPTH * 10 / 2;
    BarProbes p;
    p.front = devOf(ZPgMapX(0.5f * (x1 + x2)), ZPgMapY(7.5f));
    p.side = devOf(ZPgMapX(x2 + 0.5f * dx), ZPgMapY(7.5f + 0.5f * dy));
    p.top = devOf(ZPgMapX(0.5f * (x1 + x2) + 0.5f * dx), ZPgMapY(h + 0.5f * dy));
    p.edge = devOf(ZPgMapX(x2), ZPgMapY(7.5f));
    p.empty = devOf(ZPgMapX(0.5f * (x1 + x2)), ZPgMapY(9.9f));
    return p;
}

struct PolarProbes {
    DevPt centre;
    float rx = 0, ry = 0;  // radius across and up, device units
};
inline PolarProbes polarProbes(real aspect) {
    PolarProbes p;
    float ux, uy;
    ZPgPolarMap(0, 0, aspect, ux, uy);
    p.centre = devOf(ux, uy);
    ZPgPolarMap(180, 1, aspect, ux, uy);
    p.rx = p.centre.x - devOf(ux, uy).x;
    ZPgPolarMap(270, 1, aspect, ux, uy);
    p.ry = p.centre.y - devOf(ux, uy).y;
    return p;
}

inline void drawSpacePicture() {
    ZGrCharSet("simplexr.chr");
    drawBarPanel();
    drawPolarPanel();
    drawSpacePanel();
}

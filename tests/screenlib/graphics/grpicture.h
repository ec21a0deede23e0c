#pragma once
// The test picture: line types, fills, markers, stroke text at 0, 30 and 90
// degrees in each plot font, hardware text, the 256-colour palette and an
// exclusive-or curve.  Drawn by the headless picture test and the window test.
#include <cmath>
#include <string>

#include "screenlib/graphics/zgraphics.h"

inline void drawTestPicture() {
    ZGrArea(0, 0, 1, 1);
    ZGrUserUnits(0, 0, 1200, 800);
    // Line types 0-6.
    for (int t = 0; t <= 6; ++t) {
        ZGrColourN(223);
        ZGrLineType(t);
        ZGrLineSegment(20, 780 - 14 * float(t), 300, 780 - 14 * float(t));
    }
    ZGrLineType(0);
    // Fills: outline, hatch at four angles, cross-hatch, mixed, solid.
    const int styles[][3] = {{0, 2, 3}, {1, 2, 1}, {1, 2, 2}, {1, 3, 3}, {1, 2, 4},
                             {2, 2, 1}, {2, 2, 3}, {3, 2, 3}, {4, 2, 3}};
    for (int k = 0; k < 9; ++k) {
        ZGrColourN(31);
        ZGrColourN(16 + 16 * k + 15);
        ZGrFillStyle(styles[k][0], styles[k][1], styles[k][2]);
        float x = 20 + 60 * float(k);
        ZGrRectangle(x, 600, x + 50, 660);
    }
    ZGrColourN(127);
    ZGrFillStyle(1, 2, 3);
    ZGrCircle(620, 630, 30);
    ZGrColourN(63);
    ZGrFillStyle(4);
    ZGrEllipse(700, 630, 30, 0.5f);
    ZGrColourN(191);
    ZGrFillStyle(2, 2, 1);
    const float px[] = {760, 840, 800, 860, 780}, py[] = {600, 600, 670, 640, 660};
    ZGrPolygonComplex(px, py, 5, 0);
    // Markers 1-20.
    ZGrColourN(95);
    for (int s = 1; s <= 20; ++s) ZGrMarker(30 + 28 * float(s), 560, s);
    // Stroke text at 0, 30 and 90 degrees in each font.
    const char* fonts[] = {"simplexr.chr", "simplexg.chr", "duplexr.chr", "complexg.chr"};
    ZGrCharJustify("L");
    for (int f = 0; f < 4; ++f) {
        ZGrCharSet(fonts[f]);
        ZGrColourN(223);
        ZGrCharAngle(0);
        ZGrCharSize(1, 1);
        float y = 500 - 50 * float(f);
        ZGrCharOut(20, y, std::string(fonts[f]) + ": The quick brown fox 0123456789");
        ZGrColourN(47 + 16 * f);
        ZGrCharAngle(30);
        ZGrCharOut(680, 60 + 45 * float(f), "30 degrees");
        ZGrCharAngle(90);
        ZGrCharOut(960 + 40 * float(f), 330, "90 deg");
    }
    ZGrCharAngle(0);
    ZGrCharSet("H");
    ZGrColourN(223);
    ZGrCharOut(20, 280, "Hardware text (cell font)");
    // The palette, 16 x 16.
    ZGrFillStyle(4);
    for (int i = 0; i < 256; ++i) {
        ZGrColourN(i);
        float x = 20 + 22 * float(i % 16), y = 250 - 14 * float(i / 16 + 1);
        ZGrRectangle(x, y, x + 20, y + 12);
    }
    // An exclusive-or curve over a solid block.
    ZGrColourN(79);
    ZGrRectangle(420, 30, 620, 230);
    ZGrDrawMode("E");
    ZGrColourN(223);
    ZGrMoveAbs(400, 130);
    for (int i = 1; i <= 200; ++i) ZGrLineAbs(400 + float(i), 130 + 90 * std::sin(float(i) / 15));
    ZGrDrawMode("N");
}

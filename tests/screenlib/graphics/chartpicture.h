#pragma once
// The chart test picture: a histogram with axes and titles beside a scatter
// plot, drawn on whatever devices are on.
#include <cmath>

#include "screenlib/graphics/zgraphics.h"
#include "screenlib/graphics/zpgchart.h"

inline void drawChartPicture() {
    ZGrCharSet("simplexr.chr");
    // left: histogram of 50 bins with outlined bars
    ZGrArea(0.0f, 0.0f, 0.5f, 1.0f);
    ZGrUserUnits(0, 0, 1, 1);
    ZPgArea(0.15f, 0.12f, 0.95f, 0.9f);
    ZPgDataUnits(3.2f, 0, 8.7f, 0.08f);
    ZPgChartType(1, 50, " ", "A", "H");
    ZGrColourN(223);
    ZPgBegin();
    ZPgDataStyle(1, 4, 1, 1, 32);
    float h[50];
    for (int i = 0; i < 50; ++i) {
        float x = (float(i) - 24.5f) / 8.0f;
        h[i] = 0.075f * std::exp(-0.5f * x * x);
    }
    ZPgPlotValues(h);
    ZPgAxisX("NT");
    ZPgAxisY("NT");
    ZGrCharSize(1.0f, 1.0f);
    ZPgTitle("HISTOGRAM ", "C");
    ZPgTitleX("Value", "C");
    ZPgTitleY("Fraction", "CV");
    // right: scatter with markers and a polar-free axis at zero
    ZGrArea(0.5f, 0.0f, 1.0f, 1.0f);
    ZGrUserUnits(0, 0, 1, 1);
    ZPgDataUnits(-1, -1, 1, 1);
    ZPgChartType(2, 60, " ", " ", "S");
    ZGrColourN(223);
    ZPgBegin();
    float x[60], y[60];
    for (int i = 0; i < 60; ++i) {
        float t = float(i) * 0.105f;
        x[i] = 0.9f * std::cos(t) * (0.3f + 0.01f * float(i));
        y[i] = 0.9f * std::sin(t) * (0.3f + 0.01f * float(i));
    }
    ZPgDataStyle(1, 6, 3, 0, 32, 79);
    ZGrCharSize(0.3f, 0.3f);
    ZPgPlotXY(x, y);
    ZPgDataStyle(2, 1, 0, 0, 32, 143);
    for (float& v : y) v = -v;
    ZPgPlotXY(x, y);
    ZGrCharSize(1.0f, 1.0f);
    ZPgAxisX("NTI");
    ZPgAxisY("NTI");
    ZPgTitle("SCATTER", "C");
    ZPgTitleX("Parameter1", "C");
    ZPgTitleY("Parameter2", "CV");
}

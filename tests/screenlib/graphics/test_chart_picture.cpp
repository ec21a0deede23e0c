// A chart drawn on the headless screen: a histogram with axes and titles
// beside a scatter plot.  Written to the build directory as PNG to be looked at.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "grfixture.h"
#include "screenlib/graphics/zpgchart.h"

TEST_F(ScreenTest, ChartPictureIsWrittenForViewing) {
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
    // the frame is there: its lower left corner is the foreground colour
    float dx, dy;
    ZGrUnitsToDevice(ZPgMapX(-1), ZPgMapY(-1), dx, dy);
    EXPECT_EQ(at(int(dx), int(dy)), 0xFFFFFFu);
    const std::string base = std::string(ZORVA_BINARY_DIR) + "/chart_picture";
    {
        std::ofstream f(base + ".ppm", std::ios::binary);
        f << "P6\n" << fb().width << " " << fb().height << "\n255\n";
        for (std::uint32_t p : fb().px) {
            char c[3] = {char(p >> 16), char(p >> 8), char(p)};
            f.write(c, 3);
        }
    }
    if (std::system("command -v convert > /dev/null 2>&1") == 0) {
        std::string cmd = "convert " + base + ".ppm " + base + ".png";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

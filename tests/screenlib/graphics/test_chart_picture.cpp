// A chart drawn on the headless screen: a histogram with axes and titles
// beside a scatter plot.  Written to the build directory as PNG to be looked at.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "chartpicture.h"
#include "grfixture.h"
#include "screenlib/graphics/zpgchart.h"
#include "tests/shellquote.h"

TEST_F(ScreenTest, ChartPictureIsWrittenForViewing) {
    drawChartPicture();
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
        std::string cmd = "convert " + shq(base + ".ppm") + " " + shq(base + ".png");
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

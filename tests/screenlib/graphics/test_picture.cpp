// A test picture: line types, fills, markers, stroke text at 0, 30 and 90
// degrees in each font, and the 256-colour palette.  Written to the build
// directory as PPM (and PNG when ImageMagick is there) to be looked at.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "grfixture.h"
#include "grpicture.h"
#include "tests/shellquote.h"

TEST_F(ScreenTest, TestPictureIsWrittenForViewing) {
    drawTestPicture();
    // A few pixels that must be there: palette red, the solid rectangle.
    float dx, dy;
    ZGrUnitsToDevice(20 + 22 * 15 + 10, 250 - 14 * 2 + 6, dx, dy);  // entry 31
    EXPECT_EQ(at(int(dx), int(dy)), 0xFF0000u);
    const std::string base = std::string(ZORVA_BINARY_DIR) + "/graphics_test_picture";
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

#pragma once
// A started text side on the headless host: 80 x 25 text display, keypad
// mode 2 as the program sets it, every library block fresh.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
#include "screenlib/text/zhost.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zmouse.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextdriver.h"

class ZTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZStateReset();
        ZLibTerminalSetup(0);
        ZScreenTextMode(2);
    }
    void TearDown() override { ZStateReset(); }

    HeadlessHost& host() { return hh.host; }
    // Row r of the text screen buffer, columns c1..c2.
    static std::string row(int r, int c1 = 1, int c2 = 80) { return ZTextRowText(r, c1, c2); }
    static int readKey() {
        int k = 0;
        ZKeyRead(k);
        return k;
    }
    // Pixel of the framebuffer at the centre-left of cell (c, r) (background
    // side of the placeholder glyphs: the top-left pixel).
    std::uint32_t cellPixel(int c, int r) {
        return host().framebuffer().at((c - 1) * gHostHandles.cell_w,
                                       (r - 1) * gHostHandles.cell_h);
    }

    ScopedHeadlessHost hh;
};

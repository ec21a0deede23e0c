// The text screen buffer, output routines, attributes and colours, and the
// pixels they put into the framebuffer.
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/ztextdriver.h"
#include "ztext_fixture.h"

TEST_F(ZTextTest, WritingCutsAtTheRightEdgeAndMovesTheCursor) {
    // Only columns 78 to 80 are left, so A, B and C are stored and D and E are dropped; the cursor
    // stops at 80 and does not wrap.
    ZTextWriteAt(78, 1, "ABCDE");
    EXPECT_EQ(row(1, 78, 80), "ABC");
    EXPECT_EQ(ZTextCursorQuery(1), 80);
    ZTextWriteAt(10, 2, "AB");
    EXPECT_EQ(ZTextCursorQuery(1), 12);
    EXPECT_EQ(ZTextCursorQuery(2), 2);
    ZTextWrite("CD");
    EXPECT_EQ(row(2, 10, 13), "ABCD");
    // Trailing blanks are written like other characters.
    ZTextWriteAt(10, 2, "X  ");
    EXPECT_EQ(row(2, 10, 13), "X  D");
}

TEST_F(ZTextTest, CursorMoveTakesTheValidCoordinates) {
    ZTextCursorMove(7, 9);
    // Each coordinate is judged on its own: column 0 is refused and 7 stays, while row 5 is taken.
    // In the later call 81 and 26 are both past the edge, so nothing moves.
    ZTextCursorMove(0, 5);
    EXPECT_EQ(ZTextCursorQuery(1), 7);
    EXPECT_EQ(ZTextCursorQuery(2), 5);
    ZTextCursorMove(0, 0);
    ZTextCursorMove(81, 26);
    EXPECT_EQ(ZTextCursorQuery(1), 7);
    EXPECT_EQ(ZTextCursorQuery(2), 5);
    ZTextCursorSave();
    ZTextCursorMove(1, 1);
    ZTextCursorRestore();
    EXPECT_EQ(ZTextCursorQuery(3), 7);
    EXPECT_EQ(ZTextCursorQuery(1), 7);
    EXPECT_EQ(ZTextCursorQuery(2), 5);
    EXPECT_EQ(ZTextCursorQuery(9), 0);
}

TEST_F(ZTextTest, NumberOutput) {
    ZTextWriteIntAt(1, 1, 7, 3);
    EXPECT_EQ(row(1, 1, 4), "  7 ");
    gZError.last = 0;
    // Five digits do not fit in width 3. The output is then ten asterisks, not three, and error 18
    // is left in last, which is cleared beforehand so that an older error cannot pass the check.
    ZTextWriteIntAt(1, 2, 12345, 3);
    EXPECT_EQ(row(2, 1, 11), "********** ");
    EXPECT_EQ(gZError.last, 18);
    ZTextWriteIntAt(1, 3, 1, 250);  // width 100: the digit lands in column 80 of the cut field
    EXPECT_EQ(row(3, 80, 80), " ");
    EXPECT_EQ(ZTextCursorQuery(1), 80);
    ZTextWriteIntAt(5, 4, -42, 6);
    EXPECT_EQ(row(4, 5, 10), "   -42");
    // Reals keep their leading blanks and lose their trailing ones.
    ZTextCursorMove(1, 6);
    ZTextWriteReal(3.14159f, "(F8.3)");
    EXPECT_EQ(row(6, 1, 9), "   3.142 ");
    EXPECT_EQ(ZTextCursorQuery(1), 9);
    ZTextCursorMove(1, 7);
    // F5.2 gives five characters and 4X adds four blanks, which are cut off again: the cursor ends
    // at 1 + 5 = 6, not at 10.
    ZTextWriteReal(2.5f, "(F5.2,4X)");
    EXPECT_EQ(ZTextCursorQuery(1), 6);
    EXPECT_EQ(row(7, 1, 5), " 2.50");
}

TEST_F(ZTextTest, ClearingRoutines) {
    for (int r = 1; r <= 25; ++r) ZTextWriteAt(1, r, std::string(80, 'x'));
    ZTextLineClear(3);
    EXPECT_EQ(row(3), std::string(80, ' '));
    ZTextAreaClear(5, 5, 8, 6);
    EXPECT_EQ(row(5, 4, 9), "x    x");
    EXPECT_EQ(row(6, 4, 9), "x    x");
    gZError.last = 0;
    ZTextAreaClear(5, 5, 3, 9);
    EXPECT_EQ(gZError.last, 14);
    EXPECT_EQ(ZTextCursorQuery(1), 5);
    EXPECT_EQ(ZTextCursorQuery(2), 5);
    ZTextFieldClear(70, 10, 20);  // clamped to the edge
    EXPECT_EQ(row(10, 69, 80), "x           ");
    ZScreenClear();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), std::string(80, ' '));
    EXPECT_EQ(ZTextCursorQuery(1), 1);
}

TEST_F(ZTextTest, BellSwitch) {
    ZTextBell("X");
    EXPECT_EQ(host().bells, 1);
    ZTextBell("off");
    ZTextBell("X");
    EXPECT_EQ(host().bells, 1);
    ZTextBell("on");
    ZTextBell(" ");
    EXPECT_EQ(host().bells, 2);
}

TEST_F(ZTextTest, ScrollMovesCellsAndPixels) {
    // Row r holds the letter 'a' + r: c in row 2, d in row 3, k in row 10. After a scroll the
    // letter tells which row a line came from.
    for (int r = 2; r <= 10; ++r) ZTextWriteAt(1, r, std::string(1, char('a' + r)));
    const std::uint32_t px3 = host().framebuffer().at(6, 2 * 16 + 8);  // inside the cell of row 3
    ZTextScroll(1, 2, 5, 10, 1, 1);
    EXPECT_EQ(row(2, 1, 1), "d");
    EXPECT_EQ(row(9, 1, 1), "k");
    EXPECT_EQ(row(10, 1, 1), " ");
    EXPECT_EQ(host().framebuffer().at(6, 1 * 16 + 8), px3);
    // The arguments 2, 2 move the box down two rows where 1, 1 moved it up one. The d goes from
    // row 2 to row 4, and the two rows freed at the top become blank.
    ZTextScroll(1, 2, 5, 10, 2, 2);
    EXPECT_EQ(row(2, 1, 1), " ");
    EXPECT_EQ(row(3, 1, 1), " ");
    EXPECT_EQ(row(4, 1, 1), "d");
}

TEST_F(ZTextTest, ColourNamesAndTheSixteenColours) {
    struct Name {
        const char* name;
        int colour;
    } names[] = {{"BLACK", 0},     {"blue", 1},   {"Green", 2},   {"CYAN", 3},   {"RED", 4},
                 {"MAGENTA", 5},   {"YELLOW", 6}, {"WHITE", 7},   {"BBLACK", 8}, {"BBLUE", 9},
                 {"BGREEN", 10},   {"BRED", 12},  {"BWHITE", 15}, {"Wx", 7},     {"PINK", -1},
                 {"  cyan  x", 3}, {"", -1}};
    // Case and leading blanks do not matter, and text after the first word is ignored; Wx shows
    // that a name need not be spelled out. Unknown and empty names give -1.
    for (const Name& n : names) EXPECT_EQ(ZTextColourNumber(n.name), n.colour) << n.name;

    ZTextColourNames("BWHITE", "BLUE");
    EXPECT_EQ(gZScr.cur_colour, 31);
    // A colour is stored as foreground + 16 * background, so bright white on blue was 15 + 16 =
    // 31. The unknown PINK leaves the foreground at 15 while the background still changes, giving
    // 79.
    ZTextColourNames("PINK", "RED");
    EXPECT_EQ(gZScr.cur_colour, 15 + 16 * 4);

    // Every colour reaches the framebuffer with its red, green and blue.
    const std::uint32_t rgb[16] = {0x000000, 0x0000BF, 0x00BF00, 0x00BFBF, 0xBF0000, 0xBF00BF,
                                   0xBFBF00, 0xBFBFBF, 0x404040, 0x0000FF, 0x00FF00, 0x00FFFF,
                                   0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int bg = 0; bg < 16; ++bg) {
        ZTextColourSet(15, bg);
        ZTextWriteAt(bg + 1, 5, " ");
        EXPECT_EQ(cellPixel(bg + 1, 5), rgb[bg]) << "background " << bg;
        EXPECT_EQ(gZScr.colour(bg + 1, 5), 15 + 16 * bg);
    }
}

TEST_F(ZTextTest, AttributesBoldReverseUnderline) {
    ZTextColourNames("RED", "BLACK");
    ZTextAttributes("B");
    EXPECT_EQ(gHostText.fg, 12);  // bold red shows as bright red
    ZTextAttributes("F");         // flash is not shown on this display
    EXPECT_EQ(gZAttr.attr_word & 4, 4);
    EXPECT_EQ(gZScr.cur_attr & 4, 0);
    // Reverse does not swap red and black: the pair in force becomes black on bright white, 240.
    // The chosen pair is kept, since clearing the attributes brings back 4.
    ZTextAttributes("r");
    EXPECT_EQ(gZScr.cur_colour, 0 + 16 * 15);  // black on bright white
    ZTextWriteAt(1, 1, " ");
    EXPECT_EQ(cellPixel(1, 1), 0xFFFFFFu);
    ZTextAttributes(" ");
    EXPECT_EQ(gZScr.cur_colour, 4);  // red on black again
    ZTextAttributes("U");
    ZTextWriteAt(1, 2, "A");
    const int uy = 2 * 16 - 2;  // underline two pixels above the cell's bottom edge
    EXPECT_EQ(host().framebuffer().at(0, uy), 0xBF0000u);
    ZTextAttributes("");
    // A blank written in reverse keeps the reverse attribute in the buffer;
    // a blank written bold does not keep bold.
    ZTextAttributes("R");
    ZTextAreaClear(10, 10, 10, 10);
    EXPECT_EQ(gZScr.attr(10, 10), 16);
    // B takes the place of R here: with reverse still on, the blank cleared next would hold 16.
    ZTextAttributes("B");
    ZTextAreaClear(11, 10, 11, 10);
    EXPECT_EQ(gZScr.attr(11, 10), 0);
}

TEST_F(ZTextTest, RedisplayPaintsTheBufferAgain) {
    ZTextColourNames("YELLOW", "BLUE");
    ZTextWriteAt(3, 4, "Hi");
    // The pen is changed before the repaint, so the old pixels can come back only if each cell's
    // own stored colour is used. Afterwards the pen must again be 7, white on black.
    ZTextColourNames("WHITE", "BLACK");
    const std::vector<std::uint32_t> before = host().framebuffer().px;
    std::fill(host().framebuffer().px.begin(), host().framebuffer().px.end(), 0x777777u);
    ZTextRedisplay();
    EXPECT_EQ(host().framebuffer().px, before);
    EXPECT_EQ(gZScr.cur_colour, 7);
}

TEST_F(ZTextTest, DriverColourOpSendsOnlyChanges) {
    ZTextColourSet(4, 0);
    gZTx.a(1) = 0;
    gZTx.a(2) = 4;
    gZTx.a(4) = 2;  // bold
    ZTextDriverCall(8);
    EXPECT_EQ(gHostText.fg, 12);
    // Bold turned 4 into 12 in the first call. A colour that is already bright stays 12, so the
    // step of 8 is not added twice.
    gZTx.a(2) = 12;
    ZTextDriverCall(8);
    EXPECT_EQ(gHostText.fg, 12);
}

// Text windows: placement, frames, word wrap, stacking and restoring.
#include <vector>

#include "screenlib/text/ztextattr.h"
#include "screenlib/text/zwin.h"
#include "ztext_fixture.h"

namespace {

// The whole buffer (characters, attributes, colours) of an 80 x 25 screen.
std::vector<unsigned char> snapshot() {
    // Three bytes per cell, row by row, make 80 * 25 * 3 = 6,000 bytes; the pen colour and the
    // cursor are not part of it.
    std::vector<unsigned char> v;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            v.push_back(gZScr.ch(c, r));
            v.push_back(gZScr.attr(c, r));
            v.push_back(gZScr.colour(c, r));
        }
    return v;
}

void fillScreen() {
    for (int r = 1; r <= 25; ++r) {
        std::string s(80, ' ');
        for (int c = 0; c < 80; ++c) s[std::size_t(c)] = char('A' + (r * 7 + c) % 26);
        // Neighbouring rows differ in colours as well as in letters, which shift by 7, so a row
        // put back in the wrong place shows up. Foreground and background are never equal, as they
        // differ by 3 modulo 8.
        ZTextColourSet(r % 16, (r + 3) % 8);
        ZTextWriteAt(1, r, s);
    }
    ZTextColourSet(15, 0);
}

}  // namespace

TEST_F(ZTextTest, CentredFramedWindow) {
    ZWinOptions("FC");
    // With zeros for the position, the C option places the window: column (80 - 40) / 2 + 1 = 21,
    // row (25 - 10) / 2 + 1 = 8 in whole numbers. The size is that of the inside; the frame lies
    // one cell further out, in columns 20 to 61 and rows 7 to 18.
    ZWinOpen(0, 0, 40, 10);
    EXPECT_EQ(ZWinQuery(4), 21);
    EXPECT_EQ(ZWinQuery(5), 8);
    EXPECT_EQ(ZWinQuery(6), 40);
    EXPECT_EQ(ZWinQuery(7), 10);
    const std::string top = "\xDA" + std::string(40, '\xC4') + "\xBF";
    EXPECT_EQ(row(7, 20, 61), top);
    EXPECT_EQ(row(12, 20, 20), "\xB3");
    EXPECT_EQ(row(12, 61, 61), "\xB3");
    EXPECT_EQ(row(18, 20, 61), "\xC0" + std::string(40, '\xC4') + "\xD9");
    EXPECT_EQ(ZWinQuery(9), 1);
    EXPECT_EQ(ZWinQuery(10), 1);
}

TEST_F(ZTextTest, FrameTitleInTheTopEdge) {
    ZTextFrameTitle(1, 1, 20, 5, " ", "Abc");
    EXPECT_EQ(row(1, 1, 1), "\xDA");
    // The title with its two end pieces takes 5 of 20 columns, so it starts at 1 + (20 - 5) / 2 =
    // 8. The literal is split because A, b and c are hex digits and would be read as part of the
    // escape before them.
    EXPECT_EQ(row(1, 8, 12),
              "\xB4"
              "Abc"
              "\xC3");
    EXPECT_EQ(row(1, 20, 20), "\xBF");
    ZTextFrameTitle(1, 7, 20, 9, "L", "Abc");
    EXPECT_EQ(row(7, 1, 6),
              "\xDA\xB4"
              "Abc"
              "\xC3");
    ZTextFrameTitleJustify(30, 1, 50, 6, "L", "Title");
    EXPECT_EQ(row(2, 31, 35), "Title");
    EXPECT_EQ(row(3, 30, 50), "\xC3" + std::string(19, '\xC4') + "\xB4");
}

TEST_F(ZTextTest, WordWrapInAWindow) {
    ZWinOptions("");
    ZWinOpen(10, 5, 8, 4);
    ZWinWriteAt(1, 1, "one two three");
    EXPECT_EQ(row(5, 10, 17), "one two ");
    EXPECT_EQ(row(6, 10, 17), "three   ");
    EXPECT_EQ(ZWinQuery(9), 6);
    EXPECT_EQ(ZWinQuery(10), 2);
    ZWinClose(1);

    ZWinOptions("");
    ZWinOpen(10, 5, 10, 4);
    // Eight columns are free, too few for the word, so it moves to the next row and row 5 stays
    // blank. Being longer than a whole row, it is then broken after 10 letters.
    ZWinWriteAt(3, 1, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(row(5, 10, 19), std::string(10, ' '));
    EXPECT_EQ(row(6, 10, 19), "ABCDEFGHIJ");
    EXPECT_EQ(row(7, 10, 19), "KLMNOPQRST");
    // Text past the bottom row is dropped; the window does not scroll.
    ZWinWriteAt(1, 4, "aaaa bbbb cccc dddd");
    EXPECT_EQ(row(8, 10, 19), "aaaa bbbb ");
    EXPECT_EQ(row(9, 10, 19), std::string(10, ' '));
    // A blank right after the free width lets the full width be used.
    ZWinWriteAt(1, 1, "0123456789 x");
    EXPECT_EQ(row(5, 10, 19), "0123456789");
    EXPECT_EQ(row(6, 10, 11), "xB");
    // Writing on from the window cursor.
    ZWinCursorHome();
    ZWinWrite("ab");
    ZWinWrite("cd");
    EXPECT_EQ(row(5, 10, 13), "abcd");
    // A count of 0 still moves one row down, to column 1; the count of 9 below stops at the bottom
    // row, 4.
    ZWinLineFeed(0);
    EXPECT_EQ(ZWinQuery(9), 1);
    EXPECT_EQ(ZWinQuery(10), 2);
    ZWinLineFeed(9);
    EXPECT_EQ(ZWinQuery(10), 4);
    ZWinWriteRealAt(1, 3, 1.5f, "(F6.2)");
    EXPECT_EQ(row(7, 10, 19), "  1.50QRST");
    ZWinWriteReal(-2.0f, "(F5.1)");  // wraps: 5 characters do not fit behind column 16
    EXPECT_EQ(row(8, 10, 14), " -2.0");
}

TEST_F(ZTextTest, TwentyStackedPopupsRestoreTheScreenInReverseOrder) {
    fillScreen();
    const std::vector<unsigned char> base = snapshot();
    std::vector<std::vector<unsigned char>> before;
    for (int i = 1; i <= 20; ++i) {
        // The windows overlap, so the area window i covers includes parts of window i - 1. Closing
        // a window must bring back the snapshot taken just before it was opened, which works only
        // when the last one closes first.
        before.push_back(snapshot());
        ZWinOptions("FPC");
        ZWinOpenTitled(2 + i, 1 + i / 2, 30, 6, "W" + std::to_string(i));
        ASSERT_EQ(ZWinQuery(8), i);
        ZTextColourSet(i % 16, 1);
        ZWinWriteAt(1, 1, "window number " + std::to_string(i));
    }
    EXPECT_EQ(ZWinQuery(2), 0);
    gZError.last = 0;
    ZWinOpen(1, 1, 5, 5);
    EXPECT_EQ(gZError.last, 7);
    EXPECT_EQ(ZWinQuery(8), 20);
    for (int i = 20; i >= 1; --i) {
        ZWinClose(1);
        EXPECT_EQ(snapshot(), before[std::size_t(i - 1)]) << "after closing window " << i;
    }
    EXPECT_EQ(snapshot(), base);
    EXPECT_EQ(gZWin.units_used, 0);
    EXPECT_EQ(ZWinQuery(3), 15000);
}

TEST_F(ZTextTest, PopupRestoreAlsoPutsThePixelsBack) {
    fillScreen();
    const std::vector<std::uint32_t> px = host().framebuffer().px;
    ZWinOptions("FPC");
    ZWinOpenTitled(10, 5, 30, 8, "Pixels");
    EXPECT_NE(host().framebuffer().px, px);
    ZWinClose(1);
    EXPECT_EQ(host().framebuffer().px, px);
}

TEST_F(ZTextTest, SaveSpaceOfPopups) {
    // 78 x 23 inside with a frame saves the whole 80 x 25 screen: 6,000 units.
    for (int i = 1; i <= 7; ++i) {
        ZWinOptions("FP");
        ZWinOpen(2, 2, 78, 23);
        ASSERT_EQ(ZWinQuery(8), i);
    }
    EXPECT_EQ(gZWin.units_used, 42000);
    // Query 3 counts free cells, at three units each: 15,000 - 42,000 / 3 = 1,000. Another such
    // window needs 2,000, so the next open fails with error 8 although fewer than 20 windows are
    // open.
    EXPECT_EQ(ZWinQuery(3), 1000);
    gZError.last = 0;
    ZWinOptions("FP");
    ZWinOpen(2, 2, 78, 23);
    EXPECT_EQ(gZError.last, 8);
    EXPECT_EQ(ZWinQuery(8), 7);
}

TEST_F(ZTextTest, ClosingWithoutRestoreAndNonPopups) {
    fillScreen();
    ZWinOptions("FPC");
    ZWinOpenTitled(10, 5, 20, 5, "Keep");
    const std::string drawn = row(4, 9, 30);
    // An argument of 0 leaves the window on the screen, but its save space is given back all the
    // same.
    ZWinClose(0);
    EXPECT_EQ(row(4, 9, 30), drawn);
    EXPECT_EQ(gZWin.units_used, 0);
    // A window that is not a pop-up is blanked on close.
    ZWinOptions("F");
    ZWinOpen(10, 5, 20, 5);
    // Without the P option there is no saved area to put back, so even an argument of 1 blanks the
    // frame and the inside. The cursor goes to the frame's top left corner, column 9, row 4.
    ZWinClose(1);
    EXPECT_EQ(row(6, 9, 30), std::string(22, ' '));
    EXPECT_EQ(ZTextCursorQuery(1), 9);
    EXPECT_EQ(ZTextCursorQuery(2), 4);
    ZWinClose(1);  // nothing open: nothing happens
}

TEST_F(ZTextTest, WindowOptionsAndQueries) {
    ZWinOptions("Popup");
    EXPECT_EQ(ZWinQuery(11), 0);
    EXPECT_EQ(ZWinQuery(12), 1);
    EXPECT_EQ(ZWinQuery(13), 0);
    EXPECT_EQ(ZWinQuery(14), 2);
    ZWinOptions("bwr");
    EXPECT_EQ(ZWinQuery(11), 3);
    EXPECT_EQ(ZWinQuery(17), 1);
    EXPECT_EQ(ZWinQuery(14), 3);
    EXPECT_EQ(ZWinQuery(4), 0);
    EXPECT_EQ(ZWinQuery(16), 32);
    EXPECT_EQ(ZWinQuery(99), 0);
    // An empty box reports error 9.
    gZError.last = 0;
    ZWinOptions("F");
    ZWinOpen(5, 5, 0, 3);
    EXPECT_EQ(gZError.last, 9);
    EXPECT_EQ(ZWinQuery(8), 0);
    // Selecting windows; writing without a current window does nothing.
    ZWinWrite("x");
    ZWinOpen(2, 2, 10, 3);
    ZWinOpen(20, 2, 10, 3);
    ZWinSelect(1);
    EXPECT_EQ(ZWinQuery(1), 1);
    ZWinSelect(5);
    EXPECT_EQ(ZWinQuery(1), 1);
    ZWinClose(1);  // closes window 2, the last opened
    EXPECT_EQ(ZWinQuery(8), 1);
    EXPECT_EQ(ZWinQuery(4), 2);
}

TEST_F(ZTextTest, CentredLines) {
    ZTextLineCentred(3, "abcd");
    EXPECT_EQ(row(3, 38, 43), " abcd ");  // column (80 - 4) / 2 + 1 = 39
    gZError.last = 0;
    ZTextLineCentred(4, std::string(90, 'z'));
    EXPECT_EQ(row(4), std::string(80, 'z'));
    EXPECT_EQ(gZError.last, 15);
    ZWinOptions("F");
    ZWinOpen(11, 11, 10, 3);
    // Centred within the window: (10 - 2) / 2 + 1 = 5, which is screen column 11 + 4 = 15.
    ZWinLineCentred(2, "ab");
    EXPECT_EQ(row(12, 15, 16), "ab");
}

// The fold window on the headless text screen, and the mask editor's row:
// its ADD/CLEAR indicator and the picked point's coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/shellblk.h"
#include "screenlib/text/ztext_fixture.h"
#include "spectra/falt.h"
#include "spectra/fixbl.h"
#include "tests/shell/shell_fixture.h"

namespace {

class FoldWindow : public ZTextTest {};

TEST_F(FoldWindow, ShowsTheSixChoicesAndRestoresTheScreen) {
    std::vector<std::string> before;
    for (int r = 1; r <= 25; ++r) before.push_back(row(r));
    struct C {
        std::vector<int> keys;
        int choice;
    } cases[] = {{{13}, 1},
                 {{129, 129, 13}, 3},
                 {{129, 129, 129, 129, 129, 129, 129, 13}, 6},
                 {{129, 128, 128, 'x', 13}, 1},
                 {{129, 27}, 0}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.choice);
        // The screen as the window waits for each key.
        std::vector<std::string> shots;
        host().on_take = [&](const HostEvent& e) {
            if (e.kind != HostEvent::KeyDown) return;
            std::string screen;
            for (int r = 1; r <= 25; ++r) screen += row(r) + "\n";
            shots.push_back(screen);
        };
        for (int k : c.keys) ASSERT_TRUE(pressLibraryKey(host(), k)) << k;
        int4 choice = -1;
        FOLDOP(choice);
        host().on_take = nullptr;
        EXPECT_EQ(choice, c.choice);
        int unread = 0;  // keys pressed but not taken
        for (HostEvent e; host().pollEvent(e);) unread += e.kind == HostEvent::KeyDown;
        EXPECT_EQ(unread, 0);
        ASSERT_EQ(shots.size(), c.keys.size());
        const std::string& s = shots[0];
        EXPECT_NE(s.find("Fold"), std::string::npos);
        for (const char* e : {" Manual Fold ", " Auto Fold   ", " First Half  ", " Second Half ",
                              " Iron Cal    ", " No Fold     "})
            EXPECT_NE(s.find(e), std::string::npos) << e;
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), before[std::size_t(r - 1)]) << r;
    }
}

// The mask editor on the shell's text screen.
class FoldMaskRow : public ShellKeys {};

// The picker's coordinates "(x, y)" follow the prompt and are replaced in
// place as the point moves; the mode indicator ADD/CLEAR stands 10 columns
// before the end of the row, the current mode inverted and the other's hot
// letter emphasised, without disturbing the prompt.
TEST_F(FoldMaskRow, MaskEditorShowsTheModeAndThePickedPoint) {
    startScreens();
    SWITCH.MOUSE = false;
    SWITCH.XSCALE = 0;
    ASSERT_EQ(TXTSCR.COLUMNS, 80);
    Arr1<real, 10> y, sig, x, rh;
    Arr1<int4, 10> ih;
    Arr1<bool, 10> mask;
    rh.fill(0.0f);
    ih.fill(0);
    for (int i = 1; i <= 10; ++i) {
        x(i) = real(i);
        y(i) = real(i);
        sig(i) = 0.0f;
        mask(i) = true;
    }
    x(1) = 2.5f;
    y(1) = 12.0f;
    x(2) = 3.25f;
    y(2) = 4.0f;
    ih(1) = 10;
    ih(10) = 60;  // plotted as they are
    struct Shot {
        std::string text;
        std::vector<int> colours;  // columns 1..80 of row 1
    };
    std::vector<Shot> shots;
    host().on_take = [&](const HostEvent& e) {
        if (e.kind != HostEvent::KeyDown) return;
        Shot s{row(1), {}};
        for (int c = 1; c <= 80; ++c) s.colours.push_back(colour(c, 1));
        shots.push_back(s);
    };
    press({130, 'c', 27});  // to point 2; CLEAR mode; leave
    EXPECT_FALSE(runDry([&] { MARK(y, sig, x, rh, ih, mask, "x", "c"); }));
    host().on_take = nullptr;
    ASSERT_EQ(shots.size(), 3u);
    const std::string prompt = "ENTER: first point, ESC exits. Cursor at: ";
    const int at = int(prompt.size()) + 1;  // column of "("
    const char* coords[3] = {"(2.5     , 12      )", "(3.25    , 4       )",
                             "(3.25    , 4       )"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Shot& s = shots[std::size_t(k)];
        EXPECT_EQ(s.text.substr(0, prompt.size()), prompt);
        EXPECT_EQ(s.text.substr(std::size_t(at - 1), 20), coords[k]);
        auto col = [&](int c) { return s.colours[std::size_t(c - 1)]; };
        EXPECT_EQ(col(at), kColNormal);       // "("
        EXPECT_EQ(col(at + 1), kColEmphsz);   // x
        EXPECT_EQ(col(at + 9), kColNormal);   // ", "
        EXPECT_EQ(col(at + 11), kColEmphsz);  // y
        EXPECT_EQ(col(at + 19), kColNormal);  // ")"
        EXPECT_EQ(s.text.substr(69, 9), "ADD/CLEAR");
        const bool clear = k == 2;
        for (int c = 70; c <= 72; ++c)
            EXPECT_EQ(col(c), clear ? (c == 70 ? kColEmphsz : kColNormal) : kColInvert) << c;
        EXPECT_EQ(col(73), kColNormal);
        for (int c = 74; c <= 78; ++c)
            EXPECT_EQ(col(c), clear ? kColInvert : (c == 74 ? kColEmphsz : kColNormal)) << c;
    }
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(mask(i)) << i;
}

}  // namespace

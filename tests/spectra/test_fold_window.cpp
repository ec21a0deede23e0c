// The fold window on the headless text screen.
#include <gtest/gtest.h>

#include "prep_testutil.h"
#include "screenlib/text/ztext_fixture.h"
#include "spectra/falt.h"

namespace {

std::vector<std::string>& shots() {
    static std::vector<std::string> s;
    return s;
}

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
        preptest::install();
        for (int k : c.keys) preptest::script().keys.push_back(k);
        shots().clear();
        PREPHOOK.keyRead = [](int4& k) {
            std::string screen;
            for (int r = 1; r <= 25; ++r) screen += row(r) + "\n";
            shots().push_back(screen);
            k = preptest::script().keys.front();
            preptest::script().keys.pop_front();
        };
        int4 choice = -1;
        FOLDOP(choice);
        EXPECT_EQ(choice, c.choice);
        ASSERT_FALSE(shots().empty());
        const std::string& s = shots()[0];
        EXPECT_NE(s.find("Fold"), std::string::npos);
        for (const char* e : {" Manual Fold ", " Auto Fold   ", " First Half  ", " Second Half ",
                              " Iron Cal    ", " No Fold     "})
            EXPECT_NE(s.find(e), std::string::npos) << e;
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), before[std::size_t(r - 1)]) << r;
    }
    preptest::remove();
}

}  // namespace

#include "shell/prephooks.h"
#include "blocks/shellblk.h"

namespace {

TEST_F(FoldWindow, ShellServicesShowTheMarkModeAndThePickedPoint) {
    installPrepHooks();
    TXTSCR.COLUMNS = 80;
    ZTextWriteAt(1, 1, "Cursor at: ");
    PREPHOOK.markMode(false);
    EXPECT_EQ(row(1, 70, 78), "ADD/CLEAR");
    PREPHOOK.pickAt(2.5f, 12.0f, true);
    PREPHOOK.pickAt(3.25f, 4.0f, false);
    EXPECT_EQ(row(1, 1, 31), "Cursor at: (3.25    , 4       )");
    PREPHOOK.markMode(true);
    EXPECT_EQ(row(1, 70, 78), "ADD/CLEAR");
    EXPECT_EQ(row(1, 1, 11), "Cursor at: ");
    EXPECT_NE(PREPHOOK.shodat, nullptr);
    EXPECT_EQ(PREPHOOK.selcal, nullptr);  // the calibration keeps its fallback
    preptest::remove();
}

}  // namespace

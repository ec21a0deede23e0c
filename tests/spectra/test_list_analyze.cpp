// Analysis commands: preconditions lead into the commands that supply them;
// Do Fit's single-entry shortcut; Flash leaves the current entry alone in
// the fit table.
#include "spectra/analyze.h"
#include "spectra/anhook.h"
#include "blocks/fittab.h"
#include "tests/shell/shell_fixture.h"

namespace {

std::vector<std::string> gCalls;

class Analyze : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();
        gCalls.clear();
        ANHOOK = AnalysisHooks{};
        ANHOOK.files = [](int code) { gCalls.push_back("files" + std::to_string(code)); };
        ANHOOK.dofit = [](int mode) {
            gCalls.push_back("dofit" + std::to_string(mode) + " ntab" +
                             std::to_string(FITTAB.NTAB));
        };
        ANHOOK.flasher = [] {
            gCalls.push_back("flasher ntab" + std::to_string(FITTAB.NTAB));
            SPCLST.ICUR = 2;  // the explorer moved to another entry
        };
    }
    void TearDown() override {
        ANHOOK = AnalysisHooks{};
        ShellKeys::TearDown();
    }
    void fill(int count) {
        for (int k = 1; k <= count; ++k) {
            SPCLST.IHDR(1, k) = 8;
            SPCLST.SPNAME(k) = "e" + std::to_string(k);
            for (int i = 1; i <= 8; ++i) SPCLST.MASK(i, k) = true;
        }
        SPCLST.NSPEC = count;
        SPCLST.ICUR = 1;
    }
    using V = std::vector<std::string>;
};

}  // namespace

TEST_F(Analyze, PreconditionsLeadIntoTheirCommands) {
    ANALYZE(4);  // no data: Pick Data finds nothing; the command ends
    EXPECT_EQ(gCalls, V{});
    ANALYZE(1);  // Flash: Data Load, still empty: end
    ANALYZE(2);  // so LSub
    ANALYZE(3);  // and SSub
    EXPECT_EQ(gCalls, (V{"files1", "files1", "files1"}));
    gCalls.clear();
    fill(2);
    ANALYZE(1);  // data, no parameters: parameter load, still none: end
    EXPECT_EQ(gCalls, V{"files5"});
    gCalls.clear();
    ANALYZE(9);
    EXPECT_EQ(gCalls, V{});
}

TEST_F(Analyze, DoFitTakesTheOnlyEntryAndFits) {
    fill(1);
    SWITCH.HAVEPAR = true;
    ANALYZE(4);
    EXPECT_EQ(gCalls, V{"dofit1 ntab1"});
    EXPECT_TRUE(SPCLST.INTAB(1));
    // several entries, no table: Pick Data (entry 2), then the fit
    gCalls.clear();
    fill(3);
    SPCLST.INTAB(1) = false;
    SWITCH.HAVETAB = false;
    press({137, 13, 27});
    EXPECT_FALSE(runDry([] { ANALYZE(4); }));
    EXPECT_EQ(gCalls, V{"dofit1 ntab1"});
    EXPECT_TRUE(textEq(FITTAB.TNAME(1).view(), "e2"));
}

TEST_F(Analyze, FlashLeavesTheCurrentEntryAloneInTheTable) {
    fill(3);
    SWITCH.HAVEPAR = true;
    SPCLST.INTAB(1) = SPCLST.INTAB(3) = true;
    ANALYZE(1);
    EXPECT_EQ(gCalls, V{"flasher ntab1"});
    EXPECT_EQ(FITTAB.NTAB, 1);
    EXPECT_TRUE(textEq(FITTAB.TNAME(1).view(), "e2"));  // the entry current afterwards
    EXPECT_FALSE(SPCLST.INTAB(1));
    EXPECT_FALSE(SPCLST.INTAB(3));
}

// Analysis commands: preconditions lead into the commands that supply them;
// Do Fit's single-entry shortcut; Flash leaves the current entry alone in
// the fit table.  The File commands, the fit and the explorer are the
// program's own, driven by keys on the headless host.
#include <algorithm>
#include <string>
#include <vector>

#include "blocks/fittab.h"
#include "fitting/fit_fixture.h"
#include "fitting/flasher.h"
#include "spectra/analyze.h"

namespace {

class Analyze : public FitTest {
protected:
    void SetUp() override {
        FitTest::SetUp();
        host().throw_when_starved = true;
    }
    // Fresh blocks and screens (GRAPHICS for Flash).
    void prepare(bool graphics) {
        ZStateReset();
        resetAll();
        freshTables();
        clearMessages();
        startScreens(graphics);
    }
    // COUNT list entries "e1".. each holding the same synthetic doublet
    // (isomer shift 0.3) and the parameter set that fits it (started at
    // 0.25), no fit table.  FLASH: in the normalised units Flash plots.
    void fill(int count, bool flash = false) {
        FITCTL.METHOD() = 2;
        doublet(flash ? 0.0f : 1.0f, !flash);
        for (int k = 1; k <= count; ++k) {
            for (int i = 1; i <= 256; ++i) {
                SPCLST.Y(i, k) = FITTAB.TMEAS(i, 1);
                SPCLST.SIG(i, k) = FITTAB.TSIG(i, 1);
                SPCLST.VEL(i, k) = FITTAB.TVEL(i, 1);
                SPCLST.MASK(i, k) = true;
            }
            SPCLST.RHDR(6, k) = FITTAB.TRHDR(6, 1);
            SPCLST.RHDR(7, k) = FITTAB.TRHDR(7, 1);
            SPCLST.IHDR(1, k) = 256;
            SPCLST.IHDR(10, k) = flash ? 1 : 2001;
            if (flash) {
                SPCLST.RHDR(3, k) = 1.0e6f;  // counts base
                SPCLST.RHDR(4, k) = 4.0e4f;  // area
            }
            SPCLST.SPNAME(k) = "e" + std::to_string(k);
            SPCLST.INTAB(k) = false;
        }
        SPCLST.NSPEC = count;
        SPCLST.ICUR = 1;
        FITTAB.NTAB = 0;
        SWITCH.HAVETAB = false;
        SWITCH.HAVEPAR = true;
    }
    static int count(const std::vector<std::string>& v, const std::string& text) {
        return int(std::count(v.begin(), v.end(), text));
    }
    using V = std::vector<std::string>;
};

const std::string kLoadPrompt = "Enter the name(s) of the spectra to load";
const std::string kParmPrompt = "Name of the parameter file:  ";

}  // namespace

TEST_F(Analyze, PreconditionsLeadIntoTheirCommands) {
    ANALYZE(4);  // no data: Pick Data finds nothing; the command ends
    EXPECT_EQ(errors(), (V{"Please choose some data!", "There is no data to choose from!"}));
    EXPECT_EQ(count(messages(), kLoadPrompt), 0);
    EXPECT_EQ(count(messages(), kParmPrompt), 0);
    // Flash, LSub and SSub without data: Data Load asks for names; Esc
    // there leaves the list empty and ends the command.
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        clearMessages();
        press({27});
        ANALYZE(mode);
        EXPECT_EQ(errors(), V{"Please load some data first!"});
        EXPECT_EQ(count(messages(), kLoadPrompt), 1);
        EXPECT_EQ(SPCLST.NSPEC, 0);
    }
    // Data, no parameters: Parm Load asks for a file; Esc: still none, end.
    fill(2);
    SWITCH.HAVEPAR = false;
    clearMessages();
    press({27});
    ANALYZE(1);
    EXPECT_EQ(errors(), V{"No parameters have been entered yet!"});
    EXPECT_EQ(count(messages(), kParmPrompt), 1);
    EXPECT_EQ(count(messages(), kLoadPrompt), 0);
    EXPECT_FALSE(SWITCH.HAVEPAR);
    EXPECT_FALSE(SWITCH.FLASHON);
    EXPECT_EQ(SPCLST.NSPEC, 2);
    clearMessages();
    ANALYZE(9);
    EXPECT_EQ(errors(), V{"Internal Error! Bad argument to ANALYZE"});
    EXPECT_EQ(count(messages(), kParmPrompt), 0);
    EXPECT_EQ(count(messages(), kLoadPrompt), 0);
}

// The fit runs on a table of the one entry (or of the entry picked) and ends
// in the post-fit menu with the best model appended to the list.
TEST_F(Analyze, DoFitTakesTheOnlyEntryAndFits) {
    fill(1);
    EXPECT_TRUE(runDry([] { ANALYZE(4); }));  // waits in the post-fit menu
    EXPECT_EQ(trimmed(row(1)).rfind("Post-fit", 0), 0u) << row(1);
    EXPECT_EQ(FITSTA.FITSTA, 0);
    EXPECT_EQ(FITTAB.NTAB, 1);
    EXPECT_TRUE(textEq(FITTAB.TNAME(1).view(), "e1"));
    EXPECT_TRUE(SPCLST.INTAB(1));
    ASSERT_EQ(SPCLST.NSPEC, 2);
    EXPECT_EQ(SPCLST.SPNAME(2), "Th e1");
    EXPECT_NEAR(PARTAB.LOCPAR.VAL(1, 1), 0.3f, 0.02f);
    // several entries, no table: Pick Data (entry 2), then the fit
    prepare(false);
    fill(3);
    press({137, 13, 27});
    EXPECT_TRUE(runDry([] { ANALYZE(4); }));
    EXPECT_EQ(trimmed(row(1)).rfind("Post-fit", 0), 0u) << row(1);
    EXPECT_EQ(FITSTA.FITSTA, 0);
    EXPECT_EQ(FITTAB.NTAB, 1);
    EXPECT_TRUE(textEq(FITTAB.TNAME(1).view(), "e2"));
    ASSERT_EQ(SPCLST.NSPEC, 4);
    EXPECT_EQ(SPCLST.SPNAME(4), "Th e2");
    EXPECT_NEAR(PARTAB.LOCPAR.VAL(1, 1), 0.3f, 0.02f);
}

TEST_F(Analyze, FlashLeavesTheCurrentEntryAloneInTheTable) {
    prepare(true);
    fill(3, true);
    SPCLST.ICUR = 2;
    SPCLST.INTAB(1) = SPCLST.INTAB(3) = true;
    // The explorer computes the model first; then Esc and yes leave it.
    pressLater({27, 'y'});
    ANALYZE(1);
    EXPECT_EQ(count(messages(), "Calculating, please wait..."), 1);  // the explorer's model
    EXPECT_EQ(FLSTAT.FLLAST, 4);  // its curve, in the slot after the list
    EXPECT_FALSE(SWITCH.FLASHON);
    EXPECT_EQ(SPCLST.NSPEC, 3);
    EXPECT_EQ(SPCLST.ICUR, 2);
    EXPECT_EQ(FITTAB.NTAB, 1);
    EXPECT_TRUE(textEq(FITTAB.TNAME(1).view(), "e2"));  // the entry current afterwards
    EXPECT_TRUE(SPCLST.INTAB(2));
    EXPECT_FALSE(SPCLST.INTAB(1));
    EXPECT_FALSE(SPCLST.INTAB(3));
}

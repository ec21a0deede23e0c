#include "physics/physmsg.h"
#include "shell/topmnu.h"
#include "shell/zorva4.h"
#include "shell_fixture.h"

namespace {
const char* const kBarRow = "ver.F     Files      Analysis   Utilities  Plot2File  Options";

// The shown items of drop-down B as they appear from its column.
std::vector<std::string> shownItems(int b) {
    std::vector<std::string> v;
    for (auto it : dropItems(b)) {
        std::string s;
        for (char c : it) {
            if (c != '~') s += c;
        }
        v.push_back(std::string(trimRight(s)));
    }
    return v;
}
}  // namespace

class MenuTest : public ShellKeys {
protected:
    // True when drop-down B is open on the screen.
    bool dropShown(int b) {
        const int col = dropColumn(b);
        auto items = shownItems(b);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string cell =
                row(2 + static_cast<int>(i), col + 1, col + static_cast<int>(items[i].size()));
            if (cell != items[i]) return false;
        }
        return true;
    }
    // The bar item highlighted (1..5), 0 when none.
    int barHighlight() {
        for (int i = 1; i <= 5; ++i) {
            if (colour(10 + 11 * (i - 1) + 1, 1) == kColInvert) return i;
        }
        return 0;
    }
};

TEST_F(MenuTest, BarAtStart) {
    freshRun({}, [] { TOPMNU(); });
    EXPECT_EQ(trimmed(row(1)), kBarRow);
    EXPECT_EQ(barHighlight(), 1);
    EXPECT_EQ(colour(1, 1), kColBright);   // the title
    EXPECT_EQ(colour(22, 1), kColEmphsz);  // hot letter A of Analysis
    EXPECT_EQ(colour(23, 1), kColNormal);
}

TEST_F(MenuTest, BarMovesAndIgnoresOtherLetters) {
    freshRun({130, 130}, [] { TOPMNU(); });
    EXPECT_EQ(barHighlight(), 3);
    freshRun({' '}, [] { TOPMNU(); });
    EXPECT_EQ(barHighlight(), 2);
    freshRun({131}, [] { TOPMNU(); });
    EXPECT_EQ(barHighlight(), 5);
    freshRun({'q', 'z', 27}, [] { TOPMNU(); });  // ignored letters, Esc only redraws
    EXPECT_EQ(barHighlight(), 1);
    EXPECT_FALSE(dropShown(1));
}

TEST_F(MenuTest, EveryDropDownByHotLetterEnterAndDown) {
    const std::initializer_list<int> open[4][3] = {{{'f'}, {'F'}, {13}},
                                                   {{'a'}, {130, 13}, {130, 129}},
                                                   {{'u'}, {130, 130, 13}, {'U'}},
                                                   {{'p'}, {131, 131, 13}, {'P'}}};
    for (int b = 1; b <= 4; ++b) {
        for (const auto& keys : open[b - 1]) {
            freshRun(keys, [] { TOPMNU(); });
            EXPECT_TRUE(dropShown(b)) << "drop-down " << b;
            EXPECT_EQ(barHighlight(), b);
            for (int o = 1; o <= 4; ++o) {
                if (o != b) {
                    EXPECT_FALSE(dropShown(o)) << b << " also shows " << o;
                }
            }
            // The first item is highlighted, the others show their hot letter in red.
            const int col = dropColumn(b);
            EXPECT_EQ(colour(col + 1, 2), kColInvert);
            const int hotCol =
                b == 1 ? col + 3 : (b == 4 ? col + 1 + 7 : col + 1);  // Da~ta Save, Parms [~P]
            EXPECT_EQ(colour(hotCol, 3), kColEmphsz) << b;
            EXPECT_EQ(attr(hotCol, 3), 32) << b;  // underlined
            EXPECT_EQ(colour(hotCol + 1, 3), kColNormal) << b;
        }
    }
}

TEST_F(MenuTest, LeftAndRightWalkTheDropDowns) {
    freshRun({'f', 130}, [] { TOPMNU(); });
    EXPECT_TRUE(dropShown(2));
    EXPECT_FALSE(dropShown(1));
    freshRun({'f', 130, 130}, [] { TOPMNU(); });
    EXPECT_TRUE(dropShown(3));
    freshRun({'f', 130, 130, 130}, [] { TOPMNU(); });
    EXPECT_TRUE(dropShown(4));
    // Right of Plot2File: the bar with Options highlighted, no drop-down.
    freshRun({'f', 130, 130, 130, 130}, [] { TOPMNU(); });
    EXPECT_EQ(barHighlight(), 5);
    for (int b = 1; b <= 4; ++b)
        EXPECT_FALSE(dropShown(b)) << b << "\n" << row(2) << "\n" << row(3);
    freshRun({'p', 131}, [] { TOPMNU(); });
    EXPECT_TRUE(dropShown(3));
    freshRun({'p', 131, 131, 131}, [] { TOPMNU(); });
    EXPECT_TRUE(dropShown(1));
    // Left of Files: the bar with Files highlighted.
    freshRun({'u', 131, 131, 131}, [] { TOPMNU(); });
    EXPECT_EQ(barHighlight(), 1);
    for (int b = 1; b <= 4; ++b) EXPECT_FALSE(dropShown(b));
    // A neighbour opens with its first item highlighted.
    freshRun({'f', 129, 129, 130}, [] { TOPMNU(); });
    EXPECT_EQ(colour(dropColumn(2) + 1, 2), kColInvert);
}

TEST_F(MenuTest, EscReturnsToTheBarAndRestoresTheScreen) {
    freshRun({}, [] { TOPMNU(); });
    std::vector<std::string> before;
    for (int r = 2; r <= 11; ++r) before.push_back(row(r));
    freshRun({'a', 27}, [] { TOPMNU(); });
    EXPECT_EQ(barHighlight(), 2);
    for (int r = 2; r <= 11; ++r) EXPECT_EQ(row(r), before[static_cast<std::size_t>(r - 2)]) << r;
}

TEST_F(MenuTest, DropDownMovementWraps) {
    freshRun({'f', 128}, [] { TOPMNU(); });
    EXPECT_EQ(colour(11, 9), kColInvert);  // Exit, the last item
    freshRun({'f', 128, 129, 129}, [] { TOPMNU(); });
    EXPECT_EQ(colour(11, 3), kColInvert);  // Data Save
}

TEST_F(MenuTest, ListCommandsOnAnEmptyListAnswerAndReopen) {
    struct Case {
        std::initializer_list<int> keys;
        std::vector<std::string> errors;
        int b;
    };
    const Case cases[] = {
        {{'a', 'p'}, {"There is no data to choose from!"}, 2},  // Pick Data
        {{'u', 'a'}, {}, 3},  // Add Mask: nothing to mask, nothing said
    };
    for (const auto& c : cases) {
        const int bells = host().bells;
        freshRun(c.keys, [] { TOPMNU(); });
        EXPECT_EQ(errors(), c.errors) << c.b;
        EXPECT_EQ(messages(), std::vector<std::string>{}) << c.b;
        EXPECT_EQ(host().bells - bells, int(c.errors.size())) << c.b;
        EXPECT_TRUE(dropShown(c.b)) << c.b;  // the same drop-down opens again
    }
    // With an entry Add Mask runs the mask editor on it.
    ZStateReset();
    resetAll();
    clearMessages();
    startScreens();
    SPCLST.NSPEC = 1;
    SPCLST.ICUR = 1;
    SPCLST.IHDR(1, 1) = 8;
    SPCLST.RHDR(7, 1) = 0.1f;
    for (int i = 1; i <= 8; ++i) SPCLST.Y(i, 1) = 100.0f;
    press({'u', 'a'});
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    EXPECT_EQ(messages(),
              std::vector<std::string>{"~ENTER~: first point, ~ESC~ exits. Cursor at: "});
}

TEST_F(MenuTest, EditParamNeedsAParameterSet) {
    // The editor runs; without a parameter set it says so (one bell) and the
    // drop-down opens again.
    freshRun({'a', 'e'}, [] { TOPMNU(); });
    EXPECT_EQ(errors(), std::vector<std::string>{"No parameters have been entered yet!"});
    EXPECT_EQ(host().bells, 1);
    EXPECT_TRUE(dropShown(2));
}

TEST_F(MenuTest, DoFitOnAnEmptyListLeadsIntoPickData) {
    // With no data at all Do Fit asks for spectra to be chosen, and Pick Data
    // finds none: two messages, and the command ends.
    const int bells = host().bells;
    freshRun({'a', 'd'}, [] { TOPMNU(); });
    EXPECT_EQ(host().bells, bells + 2);
    EXPECT_EQ(errors(),
              (std::vector<std::string>{"Please choose some data!", "There is no data to choose from!"}));
    EXPECT_TRUE(dropShown(2));
}

TEST_F(MenuTest, FileCommandsRunTheirDialogs) {
    // Data Load and Data Save first show their format windows.
    freshRun({'f', 'd'}, [] { TOPMNU(); });
    EXPECT_NE(row(5, 9, 70).find("Data Load Format"), std::string::npos);
    freshRun({'f', 't'}, [] { TOPMNU(); });
    EXPECT_NE(row(11, 20, 59).find("Data Save Format"), std::string::npos);
    // Change Dir asks for the directory on the message row.
    freshRun({'f', 'c'}, [] { TOPMNU(); });
    EXPECT_EQ(row(1, 1, 15), "New Directory: ");
    // With an empty list Edit Data Header does nothing and List Save refuses
    // with a bell; the drop-down opens again after each.
    freshRun({'f', 'e'}, [] { TOPMNU(); });
    EXPECT_TRUE(messages().empty() && errors().empty());
    EXPECT_EQ(host().bells, 0);
    EXPECT_TRUE(dropShown(1));
    freshRun({'f', 'l'}, [] { TOPMNU(); });
    EXPECT_EQ(errors(), std::vector<std::string>{"~Error~:  Nothing on LIST to save!"});
    EXPECT_EQ(host().bells, 1);
    EXPECT_TRUE(dropShown(1));
    // With an entry Edit Data Header opens the header editor on it.
    ZStateReset();
    resetAll();
    clearMessages();
    startScreens();
    SPCLST.NSPEC = 1;
    SPCLST.ICUR = 1;
    SPCLST.SPNAME(1) = "one.b";
    press({'f', 'e'});
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    EXPECT_NE(row(2).find("DATA HEADER OF one.b"), std::string::npos) << row(2);
}

TEST_F(MenuTest, UtilitiesNeedACurrentEntry) {
    // Without one none of them runs: nothing said, nothing drawn over the
    // screen but the drop-down again.
    for (int item : {'c', 'd', 'z', 'o', 's', 'e'}) {
        freshRun({'u', item}, [] { TOPMNU(); });
        EXPECT_TRUE(messages().empty() && errors().empty()) << char(item);
        EXPECT_EQ(host().bells, 0) << char(item);  // none in the whole loop
        EXPECT_TRUE(dropShown(3));
    }
    // With a current entry the commands run.
    auto oneEntry = [this] {
        ZStateReset();
        resetAll();
        clearMessages();
        startScreens();
        SPCLST.NSPEC = 1;
        SPCLST.ICUR = 1;
        SPCLST.IHDR(1, 1) = 8;
        SPCLST.RHDR(4, 1) = 1.0f;  // area
        SPCLST.RHDR(7, 1) = 0.1f;  // step
        for (int i = 1; i <= 8; ++i) SPCLST.Y(i, 1) = 100.0f;
    };
    oneEntry();
    press({'u', 'o'});
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    EXPECT_EQ(SPCLST.IHDR(1, 1), 4);                  // condensed by 2
    EXPECT_FLOAT_EQ(SPCLST.RHDR(7, 1), 0.2f);         // step doubled
    // Delete asks which entries go.
    oneEntry();
    press({'u', 'd'});
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Choose spectra to delete from LIST: CTRL[+] V.ARROWS & [ENTER]. "
                              "~ESC~ when done."});
}

TEST_F(MenuTest, ClearMaskMarksEveryChannel) {
    startScreens();
    SPCLST.NSPEC = 2;
    SPCLST.ICUR = 2;
    SPCLST.MASK(5, 2) = false;
    SPCLST.MASK(5, 1) = false;
    press({'u', 'c'});
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    EXPECT_TRUE(SPCLST.MASK(5, 2));
    EXPECT_FALSE(SPCLST.MASK(5, 1));
}

TEST_F(MenuTest, HotKeysInsideADropDownReopenIt) {
    // F2 loads without asking the format: the name prompt at once, left by Esc.
    freshRun({'a', 171 + 1, 27}, [] { TOPMNU(); });
    EXPECT_EQ(messages(), std::vector<std::string>{"Enter the name(s) of the spectra to load"});
    EXPECT_EQ(SPCLST.NSPEC, 0);
    EXPECT_TRUE(dropShown(2));
    freshRun({'a', 171 + 1}, [] { TOPMNU(); });
    EXPECT_EQ(row(1, 1, 40), "Enter the name(s) of the spectra to load");
    freshRun({'u', '7'}, [] { TOPMNU(); });  // a digit goes to the hot keys (nothing) and back
    EXPECT_TRUE(dropShown(3));
}

TEST_F(MenuTest, OptionsFromTheBar) {
    freshRun({'o'}, [] { TOPMNU(); });
    EXPECT_EQ(barHighlight(), 5);
    EXPECT_EQ(row(11, 27, 53).substr(0, 10), "Diff Spec ");
    freshRun({'o', 27}, [] { TOPMNU(); });
    EXPECT_EQ(barHighlight(), 1);  // back to the bar loop; the bar item stays where it was
    EXPECT_EQ(trimmed(row(11, 27, 53)), "");
}

TEST_F(MenuTest, Plot2FileHardCopyWritesTheConfiguredDevice) {
    freshRun({'p', 'p'}, [] { TOPMNU(); });
    EXPECT_FALSE(SWITCH.HCOPYON);
    EXPECT_TRUE(hardcopyWritten());
    EXPECT_TRUE(dropShown(4));
}

TEST_F(MenuTest, PhysicsWarningsReachTheMessageRowOnceTheShellIsInstalled) {
    installShellHooks();
    const int bells = host().bells;
    ZStateReset();
    resetAll();
    clearMessages();
    startScreens();
    physMessage("Nonzero error code from local CH!");
    EXPECT_EQ(errors(), std::vector<std::string>{"Nonzero error code from local CH!"});
    EXPECT_EQ(host().bells, bells + 1);
    physSetMessageHandler(nullptr);
}

TEST_F(MenuTest, ParmsReportWithoutParametersSaysSo) {
    installShellHooks();  // the fitting code's messages reach the message row
    const int bells = host().bells;
    freshRun({'p', 129, 13}, [] { TOPMNU(); });
    EXPECT_EQ(errors(), std::vector<std::string>{"No parameters have been entered yet!"});
    EXPECT_EQ(host().bells, bells + 1);
    EXPECT_TRUE(dropShown(4));
}

// List commands on the headless host with scripted keys: Delete closes the
// gap and shifts the in-table flags, picks and the current entry follow;
// Pick Data; Zoom toggles.
#include "blocks/partab.h"
#include "spectra/list.h"
#include "spectra/maktab.h"
#include "tests/shell/shell_fixture.h"

namespace {

class ListCmd : public ShellKeys {
protected:
    void fill(int count) {
        for (int k = 1; k <= count; ++k) {
            SPCLST.IHDR(1, k) = 16;
            SPCLST.RHDR(3, k) = 1000.0f;
            SPCLST.RHDR(4, k) = 10.0f;
            SPCLST.RHDR(7, k) = 0.1f;
            for (int i = 1; i <= 16; ++i) {
                SPCLST.Y(i, k) = real(100 * k + i);
                SPCLST.SIG(i, k) = 0.01f;
                SPCLST.MASK(i, k) = true;
            }
            SPCLST.SPNAME(k) = "e" + std::to_string(k);
        }
        SPCLST.NSPEC = count;
        SPCLST.ICUR = 1;
    }
    static std::string name(int k) { return std::string(trimRight(SPCLST.SPNAME(k).view())); }
};

}  // namespace

TEST_F(ListCmd, DeleteClosesTheGapAndTheCursorFollows) {
    startScreens();
    fill(6);
    SPCLST.INTAB(6) = true;  // the in-table flag moves with its entry
    // pick 2, pick 5, leave the cursor on 6
    press({137, 13, 137, 137, 137, 13, 137, 27});
    EXPECT_FALSE(runDry([] { LIST(2); }));
    ASSERT_EQ(SPCLST.NSPEC, 4);
    EXPECT_EQ(name(1), "e1");
    EXPECT_EQ(name(2), "e3");
    EXPECT_EQ(name(3), "e4");
    EXPECT_EQ(name(4), "e6");
    EXPECT_EQ(SPCLST.Y(3, 4), 603.0f);
    EXPECT_EQ(SPCLST.ICUR, 4);  // the former entry 6
    EXPECT_TRUE(SPCLST.INTAB(4));
    EXPECT_FALSE(SPCLST.INTAB(5));
    EXPECT_FALSE(SPCLST.INTAB(6));
    for (int k = 1; k <= kMaxSpec; ++k) EXPECT_FALSE(SPCLST.PICK(k)) << k;
}

TEST_F(ListCmd, DeletingTheCurrentLastEntryMovesToTheNewLast) {
    struct Case {
        int count, icur;
        std::initializer_list<int> keys;
        int nspec, icurAfter;
    };
    const Case cases[] = {
        {3, 3, {13, 27}, 2, 2},      // the last entry, current
        {3, 2, {13, 27}, 2, 2},      // a middle entry: the next one takes its place
        {1, 1, {13, 27}, 0, 0},      // the only entry
        {4, 1, {13, 13, 27}, 4, 1},  // picked twice: not deleted
        {4, 4, {27}, 4, 4},          // nothing picked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " entries, current " << c.icur);
        ZStateReset();
        resetAll();
        startScreens();
        fill(c.count);
        SPCLST.ICUR = c.icur;
        press(c.keys);
        EXPECT_FALSE(runDry([] { LIST(2); }));
        EXPECT_EQ(SPCLST.NSPEC, c.nspec);
        EXPECT_EQ(SPCLST.ICUR, c.icurAfter);
    }
}

TEST_F(ListCmd, DeletingAFittedEntryRebuildsTheTable) {
    startScreens();
    fill(4);
    SPCLST.INTAB(2) = SPCLST.INTAB(4) = true;
    MAKTAB(0);
    ASSERT_EQ(FITTAB.NTAB, 2);
    PARTAB.BASPAR.VAL(1, 1) = 0.7f;  // a fitted baseline, to be reset
    PARTAB.BASPAR.KON(1, 1) = 0;
    press({137, 13, 27});  // delete entry 2
    EXPECT_FALSE(runDry([] { LIST(2); }));
    EXPECT_EQ(SPCLST.NSPEC, 3);
    EXPECT_EQ(FITTAB.NTAB, 1);
    EXPECT_TRUE(textEq(FITTAB.TNAME(1).view(), "e4"));
    EXPECT_TRUE(SPCLST.INTAB(3));
    EXPECT_EQ(PARTAB.BASPAR.VAL(1, 1), 0.0f);
    EXPECT_EQ(PARTAB.BASPAR.KON(1, 1), 101);
    EXPECT_TRUE(SWITCH.HAVETAB);
}

TEST_F(ListCmd, PickData) {
    startScreens();
    // empty list: nothing to choose, no table
    LIST(4);
    EXPECT_EQ(FITTAB.NTAB, 0);
    // one entry: taken without a picking dialog
    fill(1);
    LIST(4);
    EXPECT_EQ(FITTAB.NTAB, 1);
    EXPECT_TRUE(SPCLST.INTAB(1));
    // several: picked on the panel (entries 3 and 1), Esc ends
    fill(4);
    press({137, 137, 13, 136, 136, 13, 27});
    EXPECT_FALSE(runDry([] { LIST(4); }));
    EXPECT_EQ(FITTAB.NTAB, 2);
    EXPECT_TRUE(textEq(FITTAB.TNAME(1).view(), "e1"));
    EXPECT_TRUE(textEq(FITTAB.TNAME(2).view(), "e3"));
    EXPECT_TRUE(SWITCH.HAVETAB);
    EXPECT_FALSE(SPCLST.INTAB(2));
}

TEST_F(ListCmd, EmptyListAndOtherOptionsDoNothing) {
    startScreens();
    SWITCH.NOTZOOMED = false;
    for (int opt : {0, 1, 2, 3, 5}) LIST(opt);
    EXPECT_FALSE(SWITCH.NOTZOOMED);
    fill(2);
    LIST(1);  // zoomed: back to the whole range
    EXPECT_TRUE(SWITCH.NOTZOOMED);
    EXPECT_EQ(SPCLST.NSPEC, 2);
}

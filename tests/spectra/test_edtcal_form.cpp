// The data header editor driven by keys on the headless host.
#include "filecmd_fixture.h"
#include "spectra/edtcal.h"

class EdtcalForm : public FileCmdTest {
protected:
    void SetUp() override {
        FileCmdTest::SetUp();
        auto& s = SPCLST;
        s.NSPEC = 3;
        for (int k = 1; k <= 3; ++k) {
            s.SPNAME(k) = "entry" + std::to_string(k);
            s.IHDR(1, k) = 8;
            s.IHDR(10, k) = 60;  // velocity data: CALADJ leaves the noise
            for (int j = 1; j <= 10; ++j) s.RHDR(j, k) = real(j);
            s.RHDR(6, k) = 4.5f;
            s.RHDR(7, k) = 0.25f;
            s.SPCOMM(1, k) = "first comment";
            for (int i = 1; i <= 8; ++i) s.Y(i, k) = real(i);
        }
    }
    static void edit(int k, bool paging = true) {
        int4 kk = k;
        EDTCAL(kk, paging);
        gK = kk;
    }
    static inline int gK = 0;
    static void expectVelocities(int k, real step) {
        for (int i = 1; i <= 8; ++i)
            EXPECT_FLOAT_EQ(SPCLST.VEL(i, k), (real(i) - 4.5f) * step) << k << " " << i;
    }
};

// Esc at once: the form closes, fields as they were, velocities recomputed,
// the screen under it back, the integer field width 5 again (9 inside).
TEST_F(EdtcalForm, EscAtOnce) {
    EXPECT_TRUE(runDry([] { edit(2); }));
    EXPECT_EQ(SWITCH.GETIW, 9);
    EXPECT_TRUE(onScreen("DATA HEADER OF entry2"));
    EXPECT_EQ(trimmed(row(17, 5, 44)), "entry2");
    EXPECT_EQ(trimmed(row(18, 5, 76)), "first comment");
    EXPECT_EQ(row(12, 6, 8), " 7)");
    EXPECT_EQ(row(12, 31, 38), "   0.250");
    EXPECT_EQ(row(6, 63, 71), "        8");
    ZTextWriteAt(30, 10, "underneath");
    esc();
    edit(2);
    EXPECT_EQ(SWITCH.GETIW, 5);
    EXPECT_EQ(gK, 2);
    EXPECT_EQ(row(10, 30, 39), "underneath");
    expectVelocities(2, 0.25f);
    EXPECT_EQ(SPCLST.RHDR(1, 2), 1.0f);
}

// A step of 0 keeps the form open with the message and the cursor on the
// step; the velocities follow the step once it is valid.
TEST_F(EdtcalForm, StepMustBePositive) {
    const int bells = host().bells;
    // Down 6 to the step, 0, Esc: refused; then 0.5 and Esc.
    press({129, 129, 129, 129, 129, 129, '0', 27});
    EXPECT_TRUE(runDry([] { edit(1); }));
    EXPECT_EQ(host().bells, bells + 1);
    press({129, 129, 129, 129, 129, 129, '0', 27, '0', '.', '5', 27});
    edit(1);
    EXPECT_FLOAT_EQ(SPCLST.RHDR(7, 1), 0.5f);
    expectVelocities(1, 0.5f);
}

// Typed values that are not numbers, and a channel count outside 0..1024,
// leave the old values.
TEST_F(EdtcalForm, BadTypedNumbersKeepTheOldValues) {
    auto& s = SPCLST;
    const int bells = host().bells;
    // A number beyond the real range does not end the field: the form stays
    // open and the value is the old one.
    press({'9', 'e', '9', '9', 27, 13});
    EXPECT_TRUE(runDry([] { edit(1); }));
    EXPECT_EQ(s.RHDR(1, 1), 1.0f);
    EXPECT_EQ(SWITCH.GETIW, 9);
    // A channel count outside 0..1024 is refused with a message.
    press({130, '5', '0', '0', '0', 27});
    edit(1);
    EXPECT_EQ(s.IHDR(1, 1), 8);
    EXPECT_EQ(host().bells, bells + 1);
    press({130, '-', '1', 27});
    edit(1);
    EXPECT_EQ(s.IHDR(1, 1), 8);
    EXPECT_EQ(host().bells, bells + 2);
    // Good values go in as typed.
    press({'2', '.', '5', 130, '1', '2', 129, '7', 27});
    edit(1);
    EXPECT_FLOAT_EQ(s.RHDR(1, 1), 2.5f);
    EXPECT_EQ(s.IHDR(1, 1), 12);
    EXPECT_EQ(s.IHDR(2, 1), 7);
}

// Paging: Page Down from entry 2 of 3 shows entry 3, the caller's entry
// follows; Page Down on the last and Page Up on the first do nothing; no
// paging without PAGING.
TEST_F(EdtcalForm, Paging) {
    press({133, 27});
    edit(2);
    EXPECT_EQ(gK, 3);
    press({133, 27});
    edit(3);
    EXPECT_EQ(gK, 3);
    press({132, 132, 132, 27});
    edit(3);
    EXPECT_EQ(gK, 1);
    press({133, 27});
    edit(1, false);
    EXPECT_EQ(gK, 1);
    // Paging redraws the form for the new entry, cursor on slot 1.
    press({133, '9', 27});
    edit(1);
    EXPECT_EQ(gK, 2);
    EXPECT_FLOAT_EQ(SPCLST.RHDR(1, 2), 9.0f);
    EXPECT_FLOAT_EQ(SPCLST.RHDR(1, 1), 1.0f);
}

// Cursor walk: Down from slot 10 to the name, on to the comments, Down from
// comment 6 stays; Up from the name to slot 10 in the real column.
TEST_F(EdtcalForm, NameAndComments) {
    auto& s = SPCLST;
    std::initializer_list<int> tenDown = {129, 129, 129, 129, 129, 129, 129, 129, 129, 129};
    press(tenDown);
    press({'n', 'e', 'w', 13, 129, 'c', '1', 129, 129, 129, 129, 129, 129, 129, 'c', '6', 27});
    edit(1);
    EXPECT_EQ(s.SPNAME(1), "new");
    EXPECT_EQ(s.SPCOMM(1, 1), "c1");
    EXPECT_EQ(s.SPCOMM(6, 1), "c6");
    press({130});
    press(tenDown);
    press({128, '3', 27});
    edit(2);
    EXPECT_FLOAT_EQ(s.RHDR(10, 2), 3.0f);
    EXPECT_EQ(s.IHDR(10, 2), 60);
}

// An entry in the fit table: leaving rebuilds the table (from the entries
// marked for it); leaving another entry leaves the table as it was.
TEST_F(EdtcalForm, FitTableRebuilt) {
    SPCLST.INTAB(2) = true;
    FITTAB.NTAB = 0;
    FITTAB.NPTS = 0;
    esc();
    edit(1);
    EXPECT_EQ(FITTAB.NTAB, 0);
    EXPECT_EQ(FITTAB.NPTS, 0);
    esc();
    edit(2);
    EXPECT_EQ(FITTAB.NTAB, 1);
    EXPECT_EQ(FITTAB.NPTS, 8);
    EXPECT_TRUE(SWITCH.HAVETAB);
    EXPECT_TRUE(tableHoldsOnly(2));
}

// Edit Data Header of the File menu: on the current entry, which follows the paging.
TEST_F(EdtcalForm, EditDataHeaderCommand) {
    SPCLST.ICUR = 1;
    press({133, 133, 27});
    files(2);
    EXPECT_EQ(SPCLST.ICUR, 3);
    SPCLST.NSPEC = 0;
    files(2);  // an empty list: nothing happens, no key read
}

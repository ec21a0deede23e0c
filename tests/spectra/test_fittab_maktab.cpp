// Building the fit table from the list: picks, flags, packing and the
// baseline basis.  The picks are keys on the list of the text screen.
#include <gtest/gtest.h>

#include "blocks/partab.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"
#include "spectra/maktab.h"
#include "blocks/spclst.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Keypad minus and plus: the list picker's keys 160 (up) and 162 (down) in
// the shell's keypad mode.
constexpr int kPadMinus = 109, kPadPlus = 107;

class Maktab : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();
        resetBlnbas();
        TXTSCR.LSTPAG = 4;
        auto& s = SPCLST;
        s.NSPEC = 8;
        s.ICUR = 1;
        for (int k = 1; k <= 8; ++k) {
            s.SPNAME(k) = "entry" + std::to_string(k);
            s.SPCOMM(1, k) = "c" + std::to_string(k);
            s.IHDR(1, k) = 10 * k;
            s.RHDR(7, k) = real(k);
            for (int i = 1; i <= kMaxChan; ++i) {
                s.Y(i, k) = real(1000 * k + i);
                s.SIG(i, k) = real(k) + 0.5f;
                s.VEL(i, k) = real(i) * 0.1f;
                s.MASK(i, k) = true;
            }
        }
        PARTAB.BASPAR.VAL(1, 3) = 0.7f;
        PARTAB.GARPAR.KON(1, 2) = 201;
    }
    // Every key pressed was taken: nothing waits for the next reader.
    static bool keysUsedUp() {
        int k = 0;
        ZKeyPoll(k);
        return k == -999;
    }
    void keys(std::initializer_list<int> ks) { press(ks); }
    // Library key codes and the keypad keys (negative: minus the virtual key).
    void keys(const std::vector<int>& ks) {
        for (int k : ks) {
            if (k < 0)
                host().pressKey(-k);
            else
                pressCode(k);
        }
    }
};

TEST_F(Maktab, PicksGoInListOrder) {
    keys({137, 137, 137, 137, 13, 136, 136, 136, 13, 137, 137, 137, 137, 137, 13, 27});
    EXPECT_FALSE(runDry([] { MAKTAB(6); }));
    const auto& t = FITTAB;
    ASSERT_EQ(t.NTAB, 3);
    EXPECT_EQ(t.TNAME(1), "entry2");
    EXPECT_EQ(t.TNAME(2), "entry5");
    EXPECT_EQ(t.TNAME(3), "entry7");
    EXPECT_EQ(SPCLST.ICUR, 7);
    EXPECT_TRUE(SPCLST.INTAB(2) && SPCLST.INTAB(5) && SPCLST.INTAB(7));
    EXPECT_FALSE(SPCLST.PICK(2) || SPCLST.PICK(5) || SPCLST.PICK(7));
    EXPECT_EQ(t.NPTS, 20 + 50 + 70);
    EXPECT_EQ(t.TIHDR(1, 2), 50);
    EXPECT_EQ(t.TRHDR(7, 3), 7.0f);
    EXPECT_EQ(t.TCOMM(1, 1), "c2");
    EXPECT_EQ(t.TDATA(3, 2), 5003.0f);
    EXPECT_EQ(t.TMEAS(3, 2), 5003.0f);
    EXPECT_EQ(t.TDATA(51, 2), 0.0f);  // past the channel count: the emptied table
    EXPECT_EQ(t.TSIG(51, 2), 1.0f);
    EXPECT_EQ(t.TVEL(4, 1), 0.4f);
    EXPECT_EQ(t.PACKSG(1), 2.5f);
    EXPECT_EQ(t.PACKSG(21), 5.5f);
    EXPECT_EQ(t.PACKSG(140), 7.5f);
    EXPECT_TRUE(SWITCH.HAVETAB);
    // The baselines and global areas were reset.
    EXPECT_EQ(PARTAB.BASPAR.VAL(1, 3), 0.0f);
    EXPECT_EQ(PARTAB.BASPAR.KON(1, 3), 301);
    EXPECT_EQ(PARTAB.BASPAR.NAME(1, 3), "Baseline");
    EXPECT_EQ(PARTAB.GARPAR.KON(1, 2), 0);
    EXPECT_EQ(PARTAB.GARPAR.VAL(1, 2), 1.0f);
    EXPECT_EQ(PARTAB.GARPAR.LOW(1, 2), 0.8f);
    EXPECT_EQ(PARTAB.GARPAR.UPP(1, 2), 1.2f);
    EXPECT_EQ(PARTAB.BLINT(1, 6), 2);
    EXPECT_EQ(PARTAB.GAINT(2, 6), 1);
}

TEST_F(Maktab, PickingTwiceUnchoosesAndSixEndTheLoop) {
    // 1 chosen, 1 again (un-chosen), then 1..6 chosen: the loop ends by itself.
    keys({13, 13, 13, 137, 13, 137, 13, 137, 13, 137, 13, 137, 13});
    EXPECT_FALSE(runDry([] { MAKTAB(6); }));
    EXPECT_EQ(FITTAB.NTAB, 6);
    EXPECT_EQ(FITTAB.TNAME(6), "entry6");
    EXPECT_TRUE(keysUsedUp());
}

TEST_F(Maktab, SingleEntryAndRebuild) {
    SPCLST.INTAB(5) = true;
    MAKTAB(-3);
    EXPECT_EQ(FITTAB.NTAB, 1);
    EXPECT_EQ(FITTAB.TNAME(1), "entry3");
    EXPECT_EQ(SPCLST.ICUR, 1);
    EXPECT_FALSE(SPCLST.INTAB(5));
    EXPECT_EQ(FITTAB.NPTS, 30);
    // Rebuild after masking channels, then after clearing the mask again.
    for (int i = 1; i <= 30; i += 3) SPCLST.MASK(i, 3) = false;
    PARTAB.BASPAR.VAL(1, 1) = 0.25f;
    MAKTAB(0);
    EXPECT_EQ(FITTAB.NPTS, 20);
    EXPECT_EQ(PARTAB.BASPAR.VAL(1, 1), 0.25f);  // not reset on a rebuild
    for (int i = 1; i <= 30; ++i) SPCLST.MASK(i, 3) = true;
    MAKTAB(0);
    EXPECT_EQ(FITTAB.NPTS, 30);
    // An entry outside the list is taken as none.
    MAKTAB(-9);
    EXPECT_EQ(FITTAB.NTAB, 0);
    EXPECT_FALSE(SWITCH.HAVETAB);
}

TEST_F(Maktab, FullTableAndMaskedEntries) {
    for (int k = 1; k <= 6; ++k) {
        SPCLST.IHDR(1, k) = 1024;
        SPCLST.INTAB(k) = true;
    }
    MAKTAB(0);
    EXPECT_EQ(FITTAB.NPTS, 6144);
    EXPECT_EQ(FITTAB.PACKSG(6144), 6.5f);
    // No used channel: the slot is filled and adds nothing.
    for (int i = 1; i <= 1024; ++i) SPCLST.MASK(i, 2) = false;
    MAKTAB(0);
    EXPECT_EQ(FITTAB.NTAB, 6);
    EXPECT_EQ(FITTAB.NPTS, 5120);
    EXPECT_EQ(FITTAB.PACKSG(1025), 3.5f);
    // A channel count beyond the entry is held at 1024; a seventh flag is not taken.
    SPCLST.IHDR(1, 1) = 5000;
    SPCLST.INTAB(7) = true;
    MAKTAB(0);
    EXPECT_EQ(FITTAB.NTAB, 6);
    EXPECT_EQ(FITTAB.NPTS, 5120);
}

TEST_F(Maktab, BaselineBasis) {
    MAKBAS();
    for (int k = 1; k <= kMaxTab; ++k) {
        double sum = 0;
        for (int r = 1; r <= kMaxPts; ++r) sum += BLNBAS.BAS(r, k);
        EXPECT_EQ(sum, 1024.0);
        EXPECT_EQ(BLNBAS.BAS(1024 * (k - 1) + 1, k), 1.0f);
        EXPECT_EQ(BLNBAS.BAS(1024 * k, k), 1.0f);
    }
    EXPECT_EQ(BLNBAS.BAS(1025, 1), 0.0f);
}

TEST_F(Maktab, PackingOverTheUsedChannels) {
    FITTAB.NTAB = 2;
    Arr2<real, kMaxChan, kMaxTab> src;
    Arr2<bool, kMaxChan, kMaxTab> mask;
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= 5; ++i) {
            src(i, k) = real(10 * k + i);
            mask(i, k) = i != 3;
        }
    Arr1<int4, kMaxTab> nch;
    nch(1) = 5;
    nch(2) = 4;
    Arr1<real, kMaxPts> dst;
    dst(8) = -1.0f;
    int4 m = 0;
    MSKAPP(nch, FView2<const real>(src.data(), kMaxChan, kMaxTab),
           FView2<const bool>(mask.data(), kMaxChan, kMaxTab), dst, m);
    ASSERT_EQ(m, 7);
    const real want[7] = {11, 12, 14, 15, 21, 22, 24};
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(dst(i), want[i - 1]);
    EXPECT_EQ(dst(8), -1.0f);
}

TEST_F(Maktab, PickerMoves) {
    struct C {
        int start;
        std::vector<int> ks;
        int ret, icur;
    } cases[] = {{8, {137, -kPadPlus, 13}, 8, 8},
                 {3, {132, 13}, 1, 3},
                 {2, {133, 133, 13}, 8, 2},
                 {5, {136, -kPadMinus, 'x', 13}, 3, 5},
                 {4, {137, 27}, -1, 5},
                 {6, {-kPadMinus, -kPadMinus, -kPadPlus, 13}, 5, 6}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.start);
        keys(c.ks);
        SPCLST.ICUR = c.start;
        SPCLST.PICK(c.ret > 0 ? c.ret : 1) = false;
        int got = 0;
        EXPECT_FALSE(runDry([&] { got = GETSPC(); }));
        EXPECT_EQ(got, c.ret);
        EXPECT_TRUE(keysUsedUp());
        EXPECT_EQ(SPCLST.ICUR, c.icur);
        if (c.ret > 0) {
            EXPECT_TRUE(SPCLST.PICK(c.ret));
        }
    }
    SPCLST.NSPEC = 0;
    EXPECT_EQ(GETSPC(), -1);
}

}  // namespace

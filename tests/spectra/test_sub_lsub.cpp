// Line subtraction on the headless host: the dialog, the stored difference
// against a numpy line, the box numbers, the full-list slot rule.
#include <cmath>
#include <fstream>

#include "blocks/ad2lst.h"
#include "spectra/lsub.h"
#include "tests/shell/shell_fixture.h"
#include "tests/spectra/spectest.h"
#include "tests/shellquote.h"

namespace {

class Lsub : public ShellKeys {
protected:
    static constexpr int n = 256;
    // Entry k: a Lorentzian-like dip at channel 120 on a flat line, with noise.
    void makeEntry(int k) {
        SPCLST.IHDR(1, k) = n;
        SPCLST.RHDR(3, k) = 100000.0f;
        SPCLST.RHDR(4, k) = 5000.0f;
        SPCLST.RHDR(6, k) = 128.5f;
        SPCLST.RHDR(7, k) = 0.05f;
        for (int i = 1; i <= n; ++i) {
            const real d = (real(i) - 120.0f) / 1.5f;
            SPCLST.Y(i, k) = -0.3f / (1.0f + d * d) + 0.001f * std::sin(real(i));
            SPCLST.SIG(i, k) = 0.001f + 0.00001f * real(i);
            SPCLST.VEL(i, k) = (real(i) - 128.5f) * 0.05f;
            SPCLST.MASK(i, k) = i % 5 != 0;
        }
        SPCLST.SPNAME(k) = "entry";
    }
    void fill(int count) {
        for (int k = 1; k <= count; ++k) makeEntry(k);
        SPCLST.NSPEC = count;
        SPCLST.ICUR = 1;
        SWITCH.XSCALE = 1;
    }
    void keys(std::initializer_list<int> codes) { press(codes); }
    void typeLine(const std::string& s) {
        type(s);
        enter();
    }
    void ctrlRight() { key(VK::Right, 0, kModCtrl); }
};

}  // namespace

TEST_F(Lsub, StoredDifferenceMatchesNumpyAndKeepsTheEntry) {
    startScreens();
    fill(1);
    const Arr1<real, kMaxChan> before = [] {
        Arr1<real, kMaxChan> c;
        for (int i = 1; i <= n; ++i) c(i) = SPCLST.Y(i, 1);
        return c;
    }();
    typeLine("120");   // position, channels
    typeLine("2.5");   // width, channels
    typeLine("10");    // baseline, percent
    typeLine("0.5");   // area fraction
    keys({130, 130});  // moved, but the line is not redrawn before Esc
    esc();
    type("y");
    typeLine("difference");
    typeLine("made by LSub");
    EXPECT_FALSE(runDry([] { LSUB(); }));
    ASSERT_EQ(SPCLST.NSPEC, 2);
    EXPECT_EQ(SPCLST.ICUR, 2);
    EXPECT_TRUE(textEq(SPCLST.SPNAME(2).view(), "difference"));
    EXPECT_TRUE(textEq(SPCLST.SPCOMM(1, 2).view(), "made by LSub"));
    EXPECT_TRUE(textEq(SPCLST.SPCOMM(2, 2).view(), ""));

    spectest::ScratchDir dir;
    {
        std::ofstream o(dir.file("in.txt"));
        o.precision(9);
        o << n << " 120 2.5 10 0.5 100000 5000\n";
        for (int i = 1; i <= n; ++i) o << SPCLST.Y(i, 1) << '\n';
        for (int i = 1; i <= n; ++i) o << SPCLST.SIG(i, 1) << '\n';
    }
    ASSERT_TRUE(spectest::runPython("lsub_ref.py", shq(dir.file("in.txt")) + " " + shq(dir.file("out.txt"))));
    std::ifstream r(dir.file("out.txt"));
    double f0;
    r >> f0;
    for (int i = 1; i <= n; ++i) {
        double d;
        r >> d;
        // the line peaks at 0.13; the FFT line of LNORM agrees to 0.2 %
        EXPECT_NEAR(SPCLST.Y(i, 2), d, 3e-4) << i;
        EXPECT_EQ(SPCLST.Y(i, 1), before(i));  // the entry itself is unchanged
        EXPECT_TRUE(SPCLST.MASK(i, 2));        // every channel of the result used
        EXPECT_EQ(SPCLST.VEL(i, 2), SPCLST.VEL(i, 1));
    }
    for (int i = 1; i <= n; ++i) {
        double s;
        r >> s;
        EXPECT_NEAR(SPCLST.SIG(i, 2), s, 1e-9) << i;  // noise kept
    }
    for (int s = 1; s <= kHdrLen; ++s) {
        EXPECT_EQ(SPCLST.RHDR(s, 2), SPCLST.RHDR(s, 1));
        EXPECT_EQ(SPCLST.IHDR(s, 2), SPCLST.IHDR(s, 1));
    }
}

TEST_F(Lsub, FirstAreaFractionAndBoxNumbers) {
    startScreens();
    fill(1);
    typeLine("120");
    typeLine("1");
    typeLine("100");  // baseline 100 %
    enter();          // area fraction as estimated
    for (int i = 0; i < 10; ++i) ctrlRight();
    for (int i = 0; i < 3; ++i) key(VK::Left);
    esc();  // the store question then waits for a key that is not there
    EXPECT_TRUE(runDry([] { LSUB(); }));
    // box at column 9, row 20
    EXPECT_NE(row(20).find("Position: 119.70"), std::string::npos) << row(20);
    EXPECT_NE(row(21).find("Width   :   2.00"), std::string::npos) << row(21);
    EXPECT_NE(row(23).find("Baseline: 100.000"), std::string::npos) << row(23);
    EXPECT_EQ(SPCLST.NSPEC, 1);
}

TEST_F(Lsub, PositionWrapsRoundTheSpectrum) {
    startScreens();
    fill(1);
    typeLine("255.95");
    typeLine("1");
    typeLine("0");
    typeLine("1");
    key(VK::Right);  // 256.05 > 256: wraps to 0.05
    esc();
    EXPECT_TRUE(runDry([] { LSUB(); }));
    EXPECT_NE(row(20).find("Position:   0.05"), std::string::npos) << row(20);
}

TEST_F(Lsub, EscAtAQuestionOrNoNameStoresNothing) {
    for (int escAt = 0; escAt < 5; ++escAt) {
        SCOPED_TRACE(escAt);
        ZStateReset();
        resetAll();
        startScreens();
        fill(1);
        const char* answers[4] = {"120", "2", "0", "0.5"};
        for (int q = 0; q < 4; ++q) {
            if (q == escAt) {
                esc();
                break;
            }
            typeLine(answers[q]);
        }
        if (escAt == 4) {  // all answered: Esc, yes, blank name
            esc();
            type("y");
            enter();
        }
        EXPECT_FALSE(runDry([] { LSUB(); }));
        EXPECT_EQ(SPCLST.NSPEC, 1);
        EXPECT_EQ(SPCLST.ICUR, 1);
    }
}

TEST_F(Lsub, FullListReplacesEntry128) {
    startScreens();
    fill(kMaxSpec);
    SPCLST.ICUR = kMaxSpec;  // the source is the entry that is replaced
    typeLine("120");
    typeLine("2.5");
    typeLine("0");
    typeLine("1");
    esc();
    type("y");
    typeLine("last");
    typeLine("");
    EXPECT_FALSE(runDry([] { LSUB(); }));
    EXPECT_EQ(SPCLST.NSPEC, kMaxSpec);
    EXPECT_EQ(SPCLST.ICUR, kMaxSpec);
    EXPECT_TRUE(textEq(SPCLST.SPNAME(kMaxSpec).view(), "last"));
    // the difference was taken from the entry before it was replaced
    EXPECT_GT(SPCLST.Y(120, kMaxSpec), SPCLST.Y(120, 1));
}

TEST_F(Lsub, HeaderWithoutAreaOrStepIsHandled) {
    startScreens();
    fill(1);
    SPCLST.RHDR(4, 1) = 0.0f;  // no area: the baseline percentage means nothing
    typeLine("120");
    typeLine("2");
    typeLine("50");
    typeLine("0.5");
    esc();
    type("y");
    typeLine("d");
    typeLine("");
    EXPECT_FALSE(runDry([] { LSUB(); }));
    ASSERT_EQ(SPCLST.NSPEC, 2);
    for (int i = 1; i <= n; ++i) EXPECT_TRUE(std::isfinite(SPCLST.Y(i, 2))) << i;
    // a zero step is refused before any question
    SPCLST.RHDR(7, 1) = 0.0f;
    SPCLST.ICUR = 1;
    LSUB();
    EXPECT_EQ(SPCLST.NSPEC, 2);
}

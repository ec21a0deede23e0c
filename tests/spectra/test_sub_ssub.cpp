// Spectrum subtraction: the stored difference and its noise against numpy,
// the dialog on the headless host, self-subtraction, zero area, full list.
#include <cmath>
#include <fstream>
#include <vector>

#include "spectra/analyze.h"
#include "spectra/ssub.h"
#include "tests/shell/shell_fixture.h"
#include "tests/spectra/spectest.h"
#include "tests/shellquote.h"

namespace {

constexpr int n = 64;

// Builds repeatable synthetic entries straight in the shared list, so calling makeEntry again for
// the same k restores that entry exactly.
class Ssub : public ShellKeys {
protected:
    // Entry k: an absorption-like curve whose values sum to -area.
    void makeEntry(int k, real depth, real area, int type = 0) {
        SPCLST.IHDR(1, k) = n;
        SPCLST.IHDR(10, k) = type;
        SPCLST.RHDR(3, k) = 50000.0f;
        SPCLST.RHDR(4, k) = 2000.0f;
        SPCLST.RHDR(6, k) = 32.5f;
        SPCLST.RHDR(7, k) = 0.2f;
        real sum = 0.0f;
        for (int i = 1; i <= n; ++i) {
            // The dip is centred at channel 30 + k, so entry 1 peaks at 31 and entry 2 at 32. The
            // shift and the k-dependent ripple make a mix-up of entries show in the difference.
            const real d = (real(i) - 30.0f - real(k)) / 3.0f;
            SPCLST.Y(i, k) = -depth / (1.0f + d * d) - 0.01f * std::cos(real(i * k));
            sum += SPCLST.Y(i, k);
        }
        for (int i = 1; i <= n; ++i) {
            // Dividing by the magnitude of the sum keeps the sign of the curve: a sum of -4 with
            // area 1 gives a factor of 0.25 and a new sum of -1. This needs a second loop because
            // the sum is known only after the first.
            SPCLST.Y(i, k) *= area / std::fabs(sum);
            // The noise depends on both entry and channel, so a wrong index shows: entry 2 at
            // channel 10 has 0.004 + 0.001 = 0.005.
            SPCLST.SIG(i, k) = 0.002f * real(k) + 0.0001f * real(i);
            SPCLST.VEL(i, k) = (real(i) - 32.5f) * 0.2f;
            // Channels 1 to 3 are masked out in the sources, which lets a test tell a freshly set
            // mask from a copied one.
            SPCLST.MASK(i, k) = i > 3;
        }
        SPCLST.SPNAME(k) = "s" + std::to_string(k);
    }
    // Compares entry `got` with the numpy difference of K1 and the given y2, e2.
    void compare(int got, int K1, const std::vector<real>& y2, const std::vector<real>& e2, real a,
                 real A) {
        // Entry K1 is read here, after the subtraction, so it must not be the slot that the result
        // replaced. The second spectrum comes in as vectors, which lets a caller pass values that
        // are in no entry.
        spectest::ScratchDir dir;
        {
            std::ofstream o(dir.file("in.txt"));
            o.precision(9);
            // The order is fixed: n, a and A, then the values and noise of K1, then y2 and e2. The
            // script's answer is read back as n differences followed by n noise values. Nine
            // digits are enough to carry a float through text unchanged.
            o << n << ' ' << a << ' ' << A << '\n';
            for (int i = 1; i <= n; ++i) o << SPCLST.Y(i, K1) << '\n';
            for (int i = 1; i <= n; ++i) o << SPCLST.SIG(i, K1) << '\n';
            for (real v : y2) o << v << '\n';
            for (real v : e2) o << v << '\n';
        }
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(
            spectest::runPython("ssub_ref.py", shq(dir.file("in.txt")) + " " + shq(dir.file("out.txt"))));
        std::ifstream r(dir.file("out.txt"));
        for (int i = 1; i <= n; ++i) {
            double d;
            r >> d;
            EXPECT_NEAR(SPCLST.Y(i, got), d, 1e-6 + 1e-6 * std::fabs(d)) << i;
        }
        for (int i = 1; i <= n; ++i) {
            double s;
            r >> s;
            EXPECT_NEAR(SPCLST.SIG(i, got), s, 1e-7 + 1e-6 * s) << i;
        }
    }
    // Copies the n used channels, moving from 1-based channels to 0-based elements, so the values
    // survive a later overwrite of the entry.
    static std::vector<real> col(Arr2<real, kMaxChan, kMaxSpec>& a, int k) {
        std::vector<real> v(n);
        for (int i = 1; i <= n; ++i) v[std::size_t(i - 1)] = a(i, k);
        return v;
    }
};

}  // namespace

TEST_F(Ssub, SameScaleDialogStoresTheDifference) {
    startScreens();
    makeEntry(1, 0.3f, 1.0f);
    makeEntry(2, 0.1f, 2.5f, 7);
    SPCLST.NSPEC = 2;
    SPCLST.ICUR = 1;
    const std::vector<real> y2 = col(SPCLST.Y, 2), e2 = col(SPCLST.SIG, 2);
    // Enter ends the dialog with the offered settings and y agrees to store; the name and the
    // comment line follow.
    press({13, 'y'});
    type("difference");
    enter();
    type("first minus second");
    enter();
    EXPECT_FALSE(runDry([] { SSUB(1, 2); }));
    ASSERT_EQ(SPCLST.NSPEC, 3);
    EXPECT_EQ(SPCLST.ICUR, 3);
    EXPECT_TRUE(textEq(SPCLST.SPNAME(3).view(), "difference"));
    EXPECT_TRUE(textEq(SPCLST.SPCOMM(1, 3).view(), "first minus second"));
    // The same scale: spectrum #2 is used channel by channel, its whole area.
    real A = 0.0f;
    for (real v : y2) A += v;
    A = std::fabs(A);
    // Passing the same number as wanted area and as area of y2 asks for the whole of spectrum #2,
    // unscaled.
    compare(3, 1, y2, e2, A, A);
    EXPECT_EQ(SPCLST.IHDR(10, 3), 0);  // type 0 when either spectrum has type 0
    EXPECT_EQ(SPCLST.RHDR(8, 3), SPCLST.SIG(1, 3));
    EXPECT_EQ(SPCLST.RHDR(7, 3), SPCLST.RHDR(7, 1));
    for (int i = 1; i <= n; ++i) {
        EXPECT_TRUE(SPCLST.MASK(i, 3));
        EXPECT_EQ(SPCLST.VEL(i, 3), SPCLST.VEL(i, 1));
    }
}

TEST_F(Ssub, ScaledAreaAndItsNoise) {
    startScreens();
    makeEntry(1, 0.3f, 1.0f, 3);
    makeEntry(2, 0.2f, 1.7f, 4);
    SPCLST.NSPEC = 2;
    std::vector<real> y2 = col(SPCLST.Y, 2), e2 = col(SPCLST.SIG, 2);
    // Only the values are scaled, not the noise, so the vectors no longer equal entry 2 and the
    // store must work from its arguments. The area of y2 becomes 1.7 * 0.9 = 1.53.
    for (int i = 0; i < n; ++i) y2[std::size_t(i)] *= 0.9f;
    const real a = 1.234f, A = 1.7f * 0.9f;
    const int slot = ssubStore(1, 2, FView1<const real>(y2.data(), n),
                               FView1<const real>(e2.data(), n), a, A, "scaled", "");
    EXPECT_EQ(slot, 3);
    compare(3, 1, y2, e2, a, A);
    EXPECT_EQ(SPCLST.IHDR(10, 3), 1);  // neither has type 0
}

TEST_F(Ssub, SelfSubtractionGivesZeroAndTheNoiseOfTwo) {
    startScreens();
    makeEntry(1, 0.3f, 2.5f);  // an area far from 1
    SPCLST.NSPEC = 1;
    SPCLST.ICUR = 1;
    // Esc in the dialog still leads to the store question, so y stores here just as it does after
    // Enter.
    press({27, 'y'});
    type("zero");
    enter();
    enter();
    EXPECT_FALSE(runDry([] { SSUB(1, 1); }));
    ASSERT_EQ(SPCLST.NSPEC, 2);
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(SPCLST.Y(i, 2), 0.0f) << i;
        // Equal noise adds in quadrature, sqrt(s*s + s*s): at channel 10, 0.003 becomes about
        // 0.00424.
        EXPECT_NEAR(SPCLST.SIG(i, 2), std::sqrt(2.0f) * SPCLST.SIG(i, 1), 1e-6f) << i;
    }
}

TEST_F(Ssub, ZeroAreaOrNoStoreLeavesTheList) {
    startScreens();
    makeEntry(1, 0.3f, 1.0f);
    makeEntry(2, 0.3f, 1.0f);
    // With n = 64 there are 32 values of each sign, and halves add exactly in floating point, so
    // the sum is a true zero.
    for (int i = 1; i <= n; ++i) SPCLST.Y(i, 2) = (i % 2) ? 0.5f : -0.5f;  // sums to 0
    SPCLST.NSPEC = 2;
    SPCLST.ICUR = 1;
    SSUB(1, 2);  // refused before any key is read
    EXPECT_EQ(SPCLST.NSPEC, 2);
    makeEntry(2, 0.3f, 1.0f);
    // Starting from 2 makes the final check for 1 meaningful.
    SPCLST.ICUR = 2;
    // Three ways out without storing: n at the store question, Esc at the name, and a blank name.
    for (auto keys : {std::vector<int>{13, 'n'}, {13, 'y', 27}, {13, 'y', 13}}) {
        for (int k : keys) pressCode(k);
        runDry([] { SSUB(1, 2); });
        EXPECT_EQ(SPCLST.NSPEC, 2);
    }
    EXPECT_EQ(SPCLST.ICUR, 1);  // "no" makes spectrum #1 current
}

TEST_F(Ssub, FullListReplacesEntry128) {
    startScreens();
    for (int k = 1; k <= kMaxSpec; ++k) makeEntry(k, 0.1f, 1.0f);
    SPCLST.NSPEC = kMaxSpec;
    // Both columns are copied first because the result lands in entry 128, which is also spectrum
    // #1 here.
    const std::vector<real> y1 = col(SPCLST.Y, kMaxSpec), y2 = col(SPCLST.Y, 5);
    press({13, 'y'});
    type("last");
    enter();
    enter();
    EXPECT_FALSE(runDry([] { SSUB(kMaxSpec, 5); }));
    EXPECT_EQ(SPCLST.NSPEC, kMaxSpec);
    EXPECT_EQ(SPCLST.ICUR, kMaxSpec);
    EXPECT_TRUE(textEq(SPCLST.SPNAME(kMaxSpec).view(), "last"));
    // taken from entry 128 as it was before it was replaced
    for (int i = 1; i <= n; ++i)
        EXPECT_NEAR(SPCLST.Y(i, kMaxSpec), y1[std::size_t(i - 1)] - y2[std::size_t(i - 1)], 1e-6f);
}

TEST_F(Ssub, ChoiceOfSpectrumTwoFromTheList) {
    startScreens();
    makeEntry(1, 0.3f, 1.0f);
    makeEntry(2, 0.2f, 1.0f);
    makeEntry(3, 0.1f, 1.0f);
    SPCLST.NSPEC = 3;
    SPCLST.ICUR = 1;
    // The two 137 codes step from entry 1 to entry 3, the first 13 takes it and the second ends
    // the dialog.
    press({137, 137, 13, 13, 'y'});  // spectrum #2 := entry 3, finish, store
    type("d13");
    enter();
    enter();
    EXPECT_FALSE(runDry([] { ANALYZE(3); }));
    ASSERT_EQ(SPCLST.NSPEC, 4);
    EXPECT_NEAR(SPCLST.Y(30, 4), SPCLST.Y(30, 1) - SPCLST.Y(30, 3), 1e-6f);
    // The choice must leave no entry marked, whichever one was taken.
    for (int k = 1; k <= kMaxSpec; ++k) EXPECT_FALSE(SPCLST.PICK(k));
    // Esc in the choice: nothing
    SPCLST.ICUR = 1;
    // Esc comes after one step but before anything is taken, and the run must end without asking
    // for another key.
    press({137, 27});
    EXPECT_FALSE(runDry([] { ANALYZE(3); }));
    EXPECT_EQ(SPCLST.NSPEC, 4);
}

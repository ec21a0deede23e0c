// The end check's shortcuts on levels whose every evaluation is a whole
// inner fit (caloptNestedShortcuts: at the evaluation limit the
// Gauss-Newton step from the forward probes judges a wide valley before the
// central-difference estimate is made, which then reuses the points the
// verdict evaluated) must not change what the user sees.
// A seeded sweep of drawn problems (tests/fitting/fitacc.py; the nested
// ones: two or three spectra with a free global area under the local
// level, a free global parameter over it; local and global limits) is
// fitted with the shortcuts and without them: the same label, and an
// unlabelled end no more than the limit verdict's resolution (0.2) above
// the full check's (a labelled end is not at its minimum; an inner level's
// result depends on where its fit started, which the verdict's evaluations
// change).
#include <cmath>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitacc.h"
#include "fitting/calopt.h"

namespace {
struct Outcome {
    int label = 0, status = 0;
    double chi2 = 0.0;
};

Outcome fitOnce(const fitacc::Setup& su, int method, bool shortcuts, int& uses) {
    fitacc::restart(su);
    FITCTL.METHOD() = method;
    caloptNestedShortcuts(shortcuts);
    fitacc::chi2Said() = false;
    DOFIT(3);
    uses += caloptNestedShortcuts(true);
    return {fitacc::titleLabel(), FITSTA.FITSTA, double(PARWRK.BSTGL)};
}
}  // namespace

class FitNestedShortcuts : public FitTest {};

TEST_F(FitNestedShortcuts, NestedFitsEndAndAreLabelledAsByTheFullCheck) {
    // Every case draws a problem per seed; the nested ones (several
    // spectra, or the global parameter) run the shortcuts, the others must
    // come out the same bit for bit.
    // (case, first seed): rand@40 from 8 holds draw 10, whose local level
    // (a free global area under it) method 5 ends at its limit where the
    // central estimate labels the end; the forward step's verdict taken
    // whatever the valley said nothing there.
    const struct {
        const char* name;
        int first;
    } cases[] = {{"rand@6", 7001}, {"rand@15", 7001}, {"rand@40", 8}, {"rand+glob6@15", 7001},
                 {"rand+glob10@6", 7001}};
    const int methods[] = {2, -2, 3, 5};
#if defined(__SANITIZE_ADDRESS__) || defined(ZORVA_BOUNDS_CHECK)
    const int seeds = 2;  // sanitized builds run ten times slower
#else
    const int seeds = 4;
#endif
    int fits = 0, uses = 0, differ = 0;
    for (const auto& c : cases)
        for (int seed = c.first; seed < c.first + seeds; ++seed) {
            const char* name = c.name;
            const fitacc::Setup su = fitacc::load(name, seed);
            ASSERT_TRUE(su.ok) << name << " " << seed;
            for (int m : methods) {
                int u = 0;
                const Outcome full = fitOnce(su, m, false, u);
                const Outcome fast = fitOnce(su, m, true, u);
                uses += u;
                ++fits;
                SCOPED_TRACE(::testing::Message()
                             << name << " seed " << seed << " method " << m << ": full "
                             << full.chi2 << " label " << full.label << ", shortcuts " << fast.chi2
                             << " label " << fast.label);
                EXPECT_EQ(fast.status < 2, full.status < 2);
                EXPECT_EQ(fast.label, full.label);
                // an end said to be at its minimum: the full check's would be
                // no more than its verdict's resolution lower
                if (full.label == 0 && fast.label == 0) {
                    EXPECT_LE(fast.chi2, full.chi2 + 0.2 + 1e-5 * full.chi2);
                }
                if (fast.chi2 != full.chi2) ++differ;
                if (u == 0) {
                    EXPECT_EQ(fast.chi2, full.chi2) << "no shortcut taken";
                }
            }
        }
    EXPECT_EQ(fits, int(std::size(cases)) * seeds * int(std::size(methods)));
    EXPECT_GT(uses, 0) << "the sweep never reached the shortcuts";
    RecordProperty("shortcut_uses", uses);
    RecordProperty("ends_moved", differ);
}

// A nested fit's local level takes a local point it already evaluated under
// the same global point from its memo (calglLocalMemo: each such evaluation
// is a function of the two points alone where no level below the local one
// has free variables).  That must change nothing the user sees: drawn
// problems with a free global parameter over the local level (and, where
// the memo is off, ones with a free global area under it) are fitted with
// the memo and without it, and end bit for bit alike - the same status,
// label, chi-squared and local parameters.
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitacc.h"
#include "fitting/calgl.h"

namespace {
struct Outcome {
    int label = 0, status = 0;
    double chi2 = 0.0;
    std::vector<real> locals;
};

Outcome fitOnce(const fitacc::Setup& su, int method, bool memo, int& hits) {
    fitacc::restart(su);
    FITCTL.METHOD() = method;
    calglLocalMemo(memo);
    fitacc::chi2Said() = false;
    DOFIT(3);
    hits += calglLocalMemo(true);
    Outcome o{fitacc::titleLabel(), FITSTA.FITSTA, double(PARWRK.BSTGL), {}};
    // the best point's local parameters (the free global parameter of these
    // draws is one the model does not use: where it ends differs between two
    // fits of one problem with the memo off in both, and is not compared)
    for (int i = 1; i <= OPTVEC(2).NFREE; ++i) o.locals.push_back(BSTVEC.PBEST(i, 2, 1));
    return o;
}
}  // namespace

class FitLocalRepeats : public FitTest {};

TEST_F(FitLocalRepeats, NestedFitsEndAlikeWithTheLocalMemoAndWithout) {
    // (case, first seed); the last two have a free global area under the
    // local level, where the memo stays off
    const struct {
        const char* name;
        int first;
    } cases[] = {{"rand+glob", 7001}, {"rand+glob+onb", 7101}, {"rand+glob10", 7201},
                 {"tri+onb", 7301}, {"dbl2+onb", 7401}};
    const int methods[] = {1, 2, -2, 3, 5};
#if defined(__SANITIZE_ADDRESS__) || defined(ZORVA_BOUNDS_CHECK)
    const int seeds = 1;  // sanitized builds run ten times slower
#else
    const int seeds = 3;
#endif
    int fits = 0, hits = 0;
    for (const auto& c : cases)
        for (int seed = c.first; seed < c.first + seeds; ++seed) {
            const fitacc::Setup su = fitacc::load(c.name, seed);
            ASSERT_TRUE(su.ok) << c.name << " " << seed;
            for (int m : methods) {
                int h = 0;
                const Outcome plain = fitOnce(su, m, false, h);
                EXPECT_EQ(h, 0) << "the memo served with the memo off";
                const Outcome memo = fitOnce(su, m, true, h);
                hits += h;
                ++fits;
                SCOPED_TRACE(::testing::Message()
                             << c.name << " seed " << seed << " method " << m << ": plain "
                             << plain.chi2 << " label " << plain.label << ", memo " << memo.chi2
                             << " label " << memo.label << " (" << h << " served)");
                EXPECT_EQ(memo.status, plain.status);
                EXPECT_EQ(memo.label, plain.label);
                EXPECT_EQ(memo.chi2, plain.chi2);
                EXPECT_EQ(memo.locals, plain.locals);
            }
        }
    EXPECT_EQ(fits, int(std::size(cases)) * seeds * int(std::size(methods)));
    EXPECT_GT(hits, 0) << "the sweep never reached the memo";
    RecordProperty("served", hits);
}

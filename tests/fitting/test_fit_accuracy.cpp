// Fit accuracy against an independent reference: synthetic spectra with
// Poisson noise (tests/fitting/fitacc.py), fitted by every method and judged
// by a numpy model fitted with scipy's least_squares on the same data.  One
// noise realisation per case here; bench/fitacc.cpp runs twenty.
#include "fit_fixture.h"
#include "fitacc.h"

class FitAccuracy : public FitTest {};

TEST_F(FitAccuracy, EveryMethodReachesTheReferenceMinimum) {
    // Levenberg-Marquardt (2, -2), the bounded minimiser (3) and the bounded
    // least-squares driver (5) end within 0.1 chi-squared units of the
    // reference minimum.  The simplex stops when 10 N evaluations gain less
    // than 1 % of chi-squared and may stall more than once on the way: it is
    // held to 3 %.
#if defined(__SANITIZE_ADDRESS__) || defined(ZORVA_BOUNDS_CHECK)
    // The sanitizer build runs ten times slower: two cases there.
    const std::vector<const char*> cases = {"fe", "dbl2"};
#else
    const std::vector<const char*> cases = {"fe", "hem", "fehem", "dbl2", "qsd"};
#endif
    const std::vector<int> methods = {2, -2, 3, 5, 1};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        std::vector<int> status;
        const auto v = fitacc::judge(name, 1, methods, &status);
        ASSERT_EQ(v.size(), methods.size());
        for (std::size_t m = 0; m < methods.size(); ++m) {
            SCOPED_TRACE(methods[m]);
            // The simplex's global-area level (dbl2), held to 10 evaluations
            // a run, never converges there and the fit says so.
            const bool areaLimited = methods[m] == 1 && std::string(name) == "dbl2";
            EXPECT_EQ(status[m], areaLimited ? kFsLimit : 0);
            EXPECT_EQ(v[m].method, methods[m]);
            EXPECT_GE(v[m].dchi2, -0.01);
            const bool simplex = methods[m] == 1;
            EXPECT_LE(v[m].dchi2, simplex ? 0.03 * v[m].fmin : 0.1);
            for (double p : v[m].pulls) EXPECT_LT(std::fabs(p), simplex ? 6.0 : 4.0);
        }
    }
}

/*
 * Checks that GASDEV produces standard normal deviates, first with a Kolmogorov-Smirnov distance
 * computed here, then with scipy in a child process. Both tests draw their samples through
 * deviates(), which resets and seeds the generator before each sample, so a sample depends on its
 * seed pair and not on which test ran earlier. The second test passes its sample through a
 * temporary file and reads one p-value back from a pipe.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Lib1Dir/ranmar.h"
#include "tests/shellquote.h"

namespace {
double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

std::vector<double> deviates(int ij, int kl, int n) {
    RANMAR_RESET();
    RMARIN_SEED(ij, kl);
    int idum = 0;
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& g : v) g = GASDEV(idum);
    return v;
}
}  // namespace

// Kolmogorov-Smirnov: the largest distance between the empirical distribution
// of the deviates and the standard normal one stays under the 1 % critical
// value 1.6276/sqrt(n) of the Kolmogorov distribution, for several seeds.
TEST(Gasdev, KolmogorovSmirnovAgainstNormal) {
    const int n = 20000;
    const double crit = 1.6276 / std::sqrt(static_cast<double>(n));
    for (auto [ij, kl] : {std::pair{1802, 9373}, std::pair{0, 0}, std::pair{12345, 6789}}) {
        std::vector<double> v = deviates(ij, kl, n);
        std::sort(v.begin(), v.end());
        double d = 0.0;
        for (int i = 0; i < n; ++i) {
            double f = normalCdf(v[static_cast<std::size_t>(i)]);
            // The empirical distribution steps from i/n to (i+1)/n at sorted value i, so the gap
            // is taken on both sides of the step. For n = 20000 the limit is about 0.0115.
            d = std::max({d, (i + 1.0) / n - f, f - static_cast<double>(i) / n});
        }
        EXPECT_LT(d, crit) << "seeds " << ij << " " << kl;
    }
}

// The same samples through scipy's two-sided test.
TEST(Gasdev, ScipyKsTest) {
    if (std::system("/usr/bin/python3 -c 'import scipy' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no scipy";
    namespace fs = std::filesystem;
    fs::path f = fs::temp_directory_path() / ("gasdev_" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope closes the stream, which flushes the file before Python opens it.
        std::ofstream out(f);
        out.precision(9);
        for (double g : deviates(1802, 9373, 20000)) out << g << "\n";
    }
    std::string cmd =
        "/usr/bin/python3 -c \"import sys,numpy,scipy.stats as s;"
        "x=numpy.loadtxt(sys.argv[1]);print(s.kstest(x,'norm').pvalue)\" " +
        shq(f.string());
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    double pvalue = -1.0;
    // If the script fails and prints no number, fscanf does not return 1 and the test stops here.
    ASSERT_EQ(std::fscanf(p, "%lf", &pvalue), 1);
    ::pclose(p);
    fs::remove(f);
    EXPECT_GT(pvalue, 0.01);
}

// Results of a fit: Monte Carlo samples and their file, histograms, the
// parameter file, the fit log, the entries appended to the list, and values
// that are not numbers inside the optimizers.
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "fit_fixture.h"
#include "../linkcase.h"
#include "fitting/calopt.h"
#include "fitting/report.h"
#include "fitting/stomc.h"
#include "runtime/minpack.h"
#include "runtime/recio.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "blocks/spclst.h"

class FitResults : public FitTest {
protected:
    void doublet() {
        FitTest::doublet();
        FITTAB.TNAME(1) = "iron foil";
    }
};

TEST_F(FitResults, MonteCarloSamplesAndTheirFile) {
    doublet();
    CFGPTH.MONTE = "monte.out";
    FITCTL.METHOD() = 2;
    FITCTL(kFcPasses) = 4;
    FITCTL(kFcMonte) = 1;
    DOFIT(3);
    ASSERT_EQ(FITSTA.FITSTA, 0);
    // Names: the free local parameters of the site, its area, then the baseline.
    ASSERT_EQ(MCSAMP.NP, 5);
    EXPECT_EQ(MCSAMP.NAMES(1), "p1");
    EXPECT_EQ(MCSAMP.NAMES(4), "area");
    EXPECT_GE(MCSAMP.NS, 3);
    EXPECT_LE(MCSAMP.NS, 5);
    // Pass 0 is sample 1 and its values are the ones written back.
    EXPECT_EQ(MCSAMP.VAL(1, 1), PARTAB.LOCPAR.VAL(1, 1));
    EXPECT_EQ(MCSAMP.RCHI(1), PARWRK.RCHMIN);
    // The samples scatter about the true centre by about its error.
    real lo = 1e9f, hi = -1e9f;
    for (int s = 1; s <= MCSAMP.NS; ++s) {
        lo = std::min(lo, MCSAMP.VAL(1, s));
        hi = std::max(hi, MCSAMP.VAL(1, s));
        EXPECT_NEAR(MCSAMP.VAL(1, s), 0.3f, 0.02f);
    }
    EXPECT_GT(hi - lo, 0.0f);
    // Read back independently, by columns.
    const auto back = pythonLines("read_monte.py", "monte.out");
    ASSERT_EQ(back.size(), std::size_t(2 + MCSAMP.NS));
    EXPECT_EQ(back[0], std::to_string(MCSAMP.NS) + " 5");
    EXPECT_EQ(back[1], "p1|p2|p3|area|par");
    for (int s = 1; s <= MCSAMP.NS; ++s) {
        std::istringstream in(back[std::size_t(s + 1)]);
        double v = 0;
        in >> v;
        EXPECT_NEAR(v, MCSAMP.RCHI(s), 6e-5 * std::fabs(v));
        for (int j = 1; j <= 5; ++j) {
            in >> v;
            EXPECT_NEAR(v, MCSAMP.VAL(j, s), 6e-5 * std::fabs(v) + 1e-30);
        }
    }
}

TEST_F(FitResults, MonteCarloFileLayout) {
    CFGPTH.MONTE = "mc.out";
    PARTAB.PAROUT = "a_rather_long_output_name.spi";
    Arr2<real, 672, 2> v;
    Arr1<real, 2> chi;
    Arr1<FText<10>, 672> names;
    for (int j = 1; j <= 21; ++j) {
        names(j) = "n" + std::to_string(j);
        v(j, 1) = real(j) * 0.5f;
        v(j, 2) = -real(j) * 1e-3f;
    }
    chi(1) = 1.25f;
    chi(2) = 0.0f;
    STOMC(2, 672, 21, FView2<const real>(v.data(), 672, 2), FView1<const real>(chi),
          FView1<const FText<10>>(names));
    std::ifstream f("mc.out");
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u + 2u + 2u * 2u);
    EXPECT_EQ(lines[0], "           2,         21, ");
    EXPECT_EQ(lines[1], "  a_rather_long_output");
    EXPECT_EQ(lines[2].substr(0, 15), "  Red. xi2     ");
    EXPECT_EQ(lines[2].size(), 2u + 21u * 13u - 3u);  // trailing skip blanks are not written
    EXPECT_EQ(lines[3], "n21       ");                // the continuation record has no indent
    EXPECT_EQ(lines[4].substr(0, 27), "  0.12500E+01, 0.50000E+00,");
    EXPECT_EQ(lines[4].size(), 1u + 20u * 13u);
    EXPECT_EQ(lines[5], " 0.10000E+02, 0.10500E+02,");  // values 20 and 21, no indent
    // A file that cannot be opened is left alone, with a notice; more
    // names than the layout's leading dimension: the first ones, with a notice.
    static std::vector<std::string> shown;
    shown.clear();
    MSGTAP.errmsg = [](std::string_view t) { shown.emplace_back(t); };
    CFGPTH.MONTE = "no/such/dir/mc.out";
    STOMC(2, 672, 21, FView2<const real>(v.data(), 672, 2), FView1<const real>(chi),
          FView1<const FText<10>>(names));
    EXPECT_FALSE(std::filesystem::exists("no/such/dir/mc.out"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Error:  Monte Carlo results ~NOT~ written to no/such/dir/mc.out!");
    CFGPTH.MONTE = "mc2.out";
    STOMC(2, 20, 21, FView2<const real>(v.data(), 672, 2), FView1<const real>(chi),
          FView1<const FText<10>>(names));
    MSGTAP = MessageTap{};
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Monte Carlo file: only the first 20 of 21 parameters are written.");
    std::ifstream f2("mc2.out");
    std::string first;
    std::getline(f2, first);
    EXPECT_EQ(first, "           2,         20, ");
}

// A write that fails after the file is open (a file-size limit standing for
// a full disk) is said, and the older file stays whole, wherever the failure
// comes: in the header, among the samples, or only when the last buffered
// records are flushed at the close.
TEST_F(FitResults, MonteCarloFileWriteFailuresAreSaidAndKeepTheOldFile) {
    constexpr int kNs = 40;
    Arr2<real, 672, kNs> v;
    Arr1<real, kNs> chi;
    Arr1<FText<10>, 672> names;
    for (int j = 1; j <= 21; ++j) names(j) = "n" + std::to_string(j);
    for (int s = 1; s <= kNs; ++s) {
        chi(s) = real(s);
        for (int j = 1; j <= 21; ++j) v(j, s) = real(j + s);
    }
    static std::vector<std::string> shown;
    MSGTAP.errmsg = [](std::string_view t) { shown.emplace_back(t); };
    auto oldSig = std::signal(SIGXFSZ, SIG_IGN);
    struct Case {
        int ns;
        rlim_t limit;  // bytes a file may hold
        const char* where;
    };
    const Case cases[] = {
        {2, 0, "nothing fits: seen at the close"},
        {2, 100, "inside the header, seen at the close"},
        {2, 700, "inside the samples, seen at the close"},
        {kNs, 5000, "inside the samples, seen at a write"},
    };
    CFGPTH.MONTE = "mc.out";
    for (const Case& c : cases) {
        std::ofstream("mc.out") << "older results\n";
        shown.clear();
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit lim = old;
        lim.rlim_cur = c.limit;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        STOMC(c.ns, 672, 21, FView2<const real>(v.data(), 672, kNs), FView1<const real>(chi),
              FView1<const FText<10>>(names));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::ifstream g("mc.out");
        const std::string kept((std::istreambuf_iterator<char>(g)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "older results\n") << c.where;
        ASSERT_EQ(shown.size(), 1u) << c.where;
        EXPECT_EQ(shown[0], "Error:  Monte Carlo results ~NOT~ written to mc.out!") << c.where;
        int left = 0;  // no work file stays behind
        for (const auto& e : std::filesystem::directory_iterator("."))
            left += e.path().filename().string().rfind(".mc.out.", 0) == 0 ? 1 : 0;
        EXPECT_EQ(left, 0) << c.where;
    }
    // Without a limit the same file is written whole and nothing is said.
    shown.clear();
    STOMC(kNs, 672, 21, FView2<const real>(v.data(), 672, kNs), FView1<const real>(chi),
          FView1<const FText<10>>(names));
    std::signal(SIGXFSZ, oldSig);
    MSGTAP = MessageTap{};
    EXPECT_TRUE(shown.empty());
    std::ifstream g("mc.out");
    int lines = 0;
    for (std::string l; std::getline(g, l);) ++lines;
    EXPECT_EQ(lines, 4 + 2 * kNs);
}

// The Monte Carlo file saved to a link replaces the file the link names.
TEST_F(FitResults, MonteCarloFileThroughALinkReplacesTheFileItNames) {
    Arr2<real, 672, 2> v;
    Arr1<real, 2> chi;
    Arr1<FText<10>, 672> names;
    for (int j = 1; j <= 3; ++j) {
        names(j) = "n" + std::to_string(j);
        v(j, 1) = v(j, 2) = real(j);
    }
    chi(1) = chi(2) = 1.0f;
    PARTAB.PAROUT = "out.spi";
    CFGPTH.MONTE = "plain.out";
    STOMC(2, 672, 3, FView2<const real>(v.data(), 672, 2), FView1<const real>(chi),
          FView1<const FText<10>>(names));
    const std::string want = linkcase::slurp("plain.out");
    ASSERT_FALSE(want.empty());
    for (const linkcase::Case& c : linkcase::cases()) {
        const linkcase::Setup s = linkcase::prepare("links", c, ".out");
        CFGPTH.MONTE = s.link.string();
        STOMC(2, 672, 3, FView2<const real>(v.data(), 672, 2), FView1<const real>(chi),
              FView1<const FText<10>>(names));
        EXPECT_EQ(linkcase::check(s, c.what), want);
        linkcase::clear("links", ".out");
    }
}

TEST_F(FitResults, HistogramsBinByTruncation) {
    Arr2<real, 500, 672> smp;
    Arr2<real, 50, 672> hist;
    Arr1<real, 672> xmin, xmax;
    // Parameter 1: 0, 1, ..., 10 in 10 bins of width 1; 10 (the maximum) goes to bin 10.
    for (int s = 1; s <= 11; ++s) smp(s, 1) = real(s - 1);
    // Parameter 2: one value repeated: range +-0.01, all in the middle bin.
    for (int s = 1; s <= 11; ++s) smp(s, 2) = 3.0f;
    // Parameter 3: 0.99 lies in bin 1 (truncation), 1.0 in bin 2.
    for (int s = 1; s <= 11; ++s)
        smp(s, 3) = s == 1 ? 0.0f : (s == 2 ? 0.99f : (s == 3 ? 1.0f : 10.0f));
    smp(4, 3) = std::nanf("");  // left out
    MAKHST(500, 672, FView2<const real>(smp.data(), 500, 672), 11, 3, 10,
           FView2<real>(hist.data(), 50, 672), xmin, xmax);
    const real w = 1.0f / 11.0f;
    EXPECT_EQ(xmin(1), 0.0f);
    EXPECT_EQ(xmax(1), 10.0f);
    for (int b = 1; b <= 9; ++b) EXPECT_FLOAT_EQ(hist(b, 1), w) << b;
    EXPECT_FLOAT_EQ(hist(10, 1), 2 * w);
    EXPECT_FLOAT_EQ(xmin(2), 2.99f);
    EXPECT_FLOAT_EQ(xmax(2), 3.01f);
    real total = 0.0f;
    for (int b = 1; b <= 10; ++b) total += hist(b, 2);
    EXPECT_NEAR(total, 1.0f, 1e-5f);
    EXPECT_NEAR(hist(5, 2) + hist(6, 2), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(hist(1, 3), 2 * w);
    EXPECT_FLOAT_EQ(hist(2, 3), w);
    EXPECT_FLOAT_EQ(hist(10, 3), 7 * w);
}

TEST_F(FitResults, ParameterFileAndFitLog) {
    doublet();
    CFGPTH.TEXT = "fitlog.txt";
    FITCTL.METHOD() = 2;
    FITCTL(kFcLog) = 1;
    FITCTL(kFcPasses) = 1;
    DOFIT(3);
    ASSERT_EQ(FITSTA.FITSTA, 0);
    EXPECT_EQ(FITCTL(kFcPass), 1);
    EXPECT_EQ(PARTAB.PARTTL(3).view().substr(0, 22), "Reduced Chi squared = ");
    std::ifstream par("fitout.spi");
    ASSERT_TRUE(par.good());
    std::stringstream ps;
    ps << par.rdbuf();
    EXPECT_NE(ps.str().find("Reduced Chi squared"), std::string::npos);
    std::ifstream logf("fitlog.txt");
    ASSERT_TRUE(logf.good());
    std::stringstream ls;
    ls << logf.rdbuf();
    const std::string log = ls.str();
    EXPECT_NE(log.find(" Annealing Log:"), std::string::npos);
    EXPECT_NE(log.find("ineal =    0"), std::string::npos);
    EXPECT_NE(log.find("ineal =    1"), std::string::npos);
    EXPECT_NE(log.find("  this chi^2 = "), std::string::npos);
    EXPECT_NE(log.find("  best chi^2 = "), std::string::npos);
    EXPECT_NE(log.find("  local  = "), std::string::npos);
    EXPECT_NE(log.find("  linear = "), std::string::npos);
}

// A log whose file cannot be begun is said before the fit, which runs on
// to the same result and writes nothing there.
TEST_F(FitResults, FitLogThatCannotBeOpenedIsSaid) {
    FITCTL.METHOD() = 2;
    FITCTL(kFcPasses) = 1;
    doublet();
    DOFIT(3);
    ASSERT_EQ(FITSTA.FITSTA, 0);
    const real withoutLog = PARTAB.LOCPAR.VAL(1, 1);
    freshTables();
    doublet();
    FITCTL.METHOD() = 2;
    FITCTL(kFcPasses) = 1;
    CFGPTH.TEXT = "no such folder/fitlog.txt";
    FITCTL(kFcLog) = 1;
    clearMessages();
    DOFIT(3);
    ASSERT_EQ(FITSTA.FITSTA, 0);
    EXPECT_EQ(PARTAB.LOCPAR.VAL(1, 1), withoutLog);
    EXPECT_EQ(errors(),
              std::vector<std::string>{"Error: report ~NOT~ written to no such folder/fitlog.txt"});
    EXPECT_FALSE(std::filesystem::exists("no such folder"));
    EXPECT_FALSE(ioConnected(IOUNIT.ITXT));
}

TEST_F(FitResults, DoFitAppendsTheModelsToTheList) {
    doublet();
    // The spectrum as list entry 1, flagged for the table that Do Fit rebuilds.
    slotAsListEntry(1, 1, "iron foil");
    SPCLST.IHDR(10, 1) = 2001;
    SPCLST.INTAB(1) = true;
    SPCLST.NSPEC = 3;
    FITTAB.NTAB = 0;
    SWITCH.KEEPSUBS = true;
    FITCTL.METHOD() = 2;
    PARTAB.LOCPAR.VAL(1, 1) = 0.25f;
    host().throw_when_starved = true;
    press({'x', 'c'});  // a key opens the in-fit menu at the first report; Continue
    EXPECT_TRUE(runDry([] { DOFIT(1); }));  // ends waiting in the post-fit menu
    EXPECT_TRUE(SWITCH.FITRUN);
    EXPECT_EQ(FITSTA.FITSTA, 0);
    ASSERT_EQ(SPCLST.NSPEC, 5);
    EXPECT_EQ(SPCLST.SPNAME(4), "Th iron foil");
    EXPECT_EQ(SPCLST.SPNAME(5), "Sub 1:iron foil");
    EXPECT_EQ(SPCLST.IHDR(10, 4), 2103);
    EXPECT_EQ(SPCLST.IHDR(1, 4), 256);
    for (int i = 1; i <= 256; ++i) {
        EXPECT_EQ(SPCLST.Y(i, 4), MODSPC.THEO(i, 1, 0, 0));
        EXPECT_EQ(SPCLST.SIG(i, 4), 0.0f);
    }
    EXPECT_NEAR(PARTAB.LOCPAR.VAL(1, 1), 0.3f, 0.02f);
}

namespace {
int gNanEvals = 0;
// Residuals r_i = x1 - 0.3 and x2 - 0.2 (weighted 10), not numbers wherever x1 > 0.5.
void holedObjective(int N, int, int NP, FView2<real> XP, int M, FView1<const real> W,
                    FView1<real> FV, FView1<real> FVEC, int& IERR) {
    IERR = 0;
    for (int p = 1; p <= NP; ++p) {
        const real a = XP(1, p) - 0.6f, b = N > 1 ? XP(2, p) - 0.2f : 0.0f;
        const bool hole = XP(1, p) > 0.5f;
        if (hole) ++gNanEvals;
        FV(p) = hole ? std::nanf("") : W(p) * W(p) * (a * a + b * b);
        if (p == 1) {
            FVEC(1) = hole ? std::nanf("") : a;
            for (int i = 2; i <= M; ++i) FVEC(i) = hole ? std::nanf("") : b;
        }
    }
}
void lmAdapter(int M, int N, real* X, real* FVEC, int& IFLAG) {
    Arr1<real, 2> lo, hi, g;
    lo.fill(-1.0f);
    hi.fill(1.0f);
    real f = 0.0f;
    int ierr = 0;
    CALFUN(holedObjective, N, FView1<const real>(X, N), FView1<const real>(lo),
           FView1<const real>(hi), 0, 0, M, f, g, FView1<real>(FVEC, M), ierr);
    (void)IFLAG;
}
}  // namespace

TEST_F(FitResults, ValuesThatAreNotNumbersFailTheEvaluation) {
    Arr1<real, 2> x, lo, hi, g;
    Arr1<real, 4> fvec;
    lo.fill(-1.0f);
    hi.fill(1.0f);
    x(1) = 0.7f;
    x(2) = 0.0f;
    real f = 0.0f;
    int ierr = 0;
    CALFUN(holedObjective, 2, FView1<const real>(x), FView1<const real>(lo), FView1<const real>(hi),
           0, 0, 2, f, g, fvec, ierr);
    EXPECT_EQ(f, kRealMax);  // the worst value, never a NaN
    // LMDIF1 steps back out of the hole and ends on its edge.
    x(1) = 0.0f;
    Arr1<int, 2> iwa;
    static Arr1<real, 100> wa;
    int info = 0;
    gNanEvals = 0;
    LMDIF1(lmAdapter, 3, 2, x.data(), fvec.data(), 1e-4f, info, iwa.data(), wa.data(), 100);
    EXPECT_GT(gNanEvals, 0);
    EXPECT_TRUE(std::isfinite(x(1)));
    EXPECT_LE(x(1), 0.5f);
    real ss = 0.0f;
    for (int i = 1; i <= 3; ++i) ss += fvec(i) * fvec(i);
    EXPECT_LT(ss, 0.05f);  // from 0.44 at the start
}

TEST_F(FitResults, ProgressPanelLayout) {
    ASSERT_EQ(TXTSCR.COLUMNS, 80);
    FITCTL(kFcPass) = 0;
    FITCTL(kFcPasses) = 2;
    FITCTL(kFcEvalGlo) = 0;
    FITCTL(kFcEvalLoc) = 300;
    REPORT(3, 1, 1.0f, 1.0f);
    EXPECT_EQ(trimmed(row(4, 71, 80)), "");  // level 3: nothing
    REPORT(2, 42, 1.5f, 2.25f);
    EXPECT_EQ(trimmed(row(4, 71, 80)), "Annealing");
    EXPECT_EQ(row(5, 71, 77), "  0/  2");
    EXPECT_EQ(trimmed(row(7, 72, 80)), "");  // global limit 0: no "GLOBAL" title
    EXPECT_EQ(trimmed(row(19, 72, 80)), "LOCAL");
    EXPECT_EQ(trimmed(row(21, 72, 80)), "ITER:");
    EXPECT_EQ(row(22, 75, 79), "   42");
    EXPECT_EQ(row(24, 75, 79), "  300");
    // (rows 25 to 28 of the local block lie below this 25-row screen)
    EXPECT_EQ(trimmed(row(1)), "Calculating...");
    FITCTL(kFcEvalGlo) = 10;
    REPORT(1, 7, 1.5f, 2.25f);
    EXPECT_EQ(trimmed(row(7, 72, 80)), "GLOBAL");
    EXPECT_EQ(trimmed(row(15, 72, 80)), "LAST:");
    EXPECT_EQ(row(10, 75, 79), "    7");
}

TEST_F(FitResults, PeriodicReportsAtMostOncePerDisplayFrame) {
    FITCTL(kFcEvalLoc) = 300;
    reportRestart();
    EXPECT_TRUE(reportDue());  // the first report of a fit
    REPORT(2, 1, 1.5f, 2.25f);
    EXPECT_EQ(row(22, 75, 79), "    1");
    EXPECT_FALSE(reportDue());  // same frame of the host clock
    host().advance(kPanelFrameMs - 1);
    EXPECT_FALSE(reportDue());
    host().advance(1);
    EXPECT_TRUE(reportDue());
    REPORT(2, 9, 1.5f, 2.25f);
    EXPECT_EQ(row(22, 75, 79), "    9");
    EXPECT_FALSE(reportDue());
    // A hidden window: no report is due and none draws, even the forced one.
    host().advance(kPanelFrameMs);
    host().hideWindow();
    EXPECT_FALSE(reportDue());
    REPORT(2, 12, 1.5f, 2.25f);
    EXPECT_EQ(row(22, 75, 79), "    9");
    host().showWindow();
    EXPECT_TRUE(reportDue());
}

// The ends of the levels go through the once-per-frame limit too: on the
// headless host, whose clock stands still, a fit of twenty Monte Carlo
// passes draws its first report, the local level's last block and the
// closing report, and the panel ends on both levels' final counts.  With the
// window hidden nothing draws.
TEST_F(FitResults, LevelEndsDrawAtMostOncePerDisplayFrame) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "window shown" : "window hidden");
        freshTables();
        ZScreenClear();
        doublet();
        CFGPTH.MONTE = "monte.out";
        FITCTL.METHOD() = 2;
        FITCTL(kFcEvalGlo) = 3;
        FITCTL(kFcPasses) = 20;
        FITCTL(kFcMonte) = 1;
        if (!shown) host().hideWindow();
        DOFIT(3);
        host().showWindow();
        ASSERT_EQ(FITSTA.FITSTA, 0);
        if (!shown) {
            EXPECT_EQ(reportDrawCount(), 0);
            continue;
        }
        EXPECT_LE(reportDrawCount(), 3);
        EXPECT_GE(reportDrawCount(), 2);
        char want[8];
        // (the panel counts no further than the level's limit)
        std::snprintf(want, sizeof want, "%5d", std::min(int(PARWRK.NEVGL), int(FITCTL(kFcEvalGlo))));
        EXPECT_EQ(row(10, 75, 79), want);
        std::snprintf(want, sizeof want, "%5d", std::min(int(PARWRK.NEVLC), int(FITCTL(kFcEvalLoc))));
        EXPECT_EQ(row(22, 75, 79), want);
    }
    // A clock that moves a frame between the ends draws each of them.
    freshTables();
    doublet();
    FITCTL.METHOD() = 2;
    FITCTL(kFcEvalGlo) = 3;
    reportRestart();
    for (int e = 1; e <= 4; ++e) {
        host().advance(kPanelFrameMs);
        reportLevelEnd(2, e, 1.0f, 1.0f);
        EXPECT_EQ(reportDrawCount(), e);
        EXPECT_EQ(row(22, 75, 79), "    " + std::to_string(e));
    }
    // Within one frame the block waits, and the flush draws the newest.
    reportLevelEnd(2, 5, 1.0f, 1.0f);
    reportLevelEnd(2, 6, 1.0f, 1.0f);
    EXPECT_EQ(reportDrawCount(), 4);
    reportFlush();
    EXPECT_EQ(reportDrawCount(), 5);
    EXPECT_EQ(row(22, 75, 79), "    6");
    reportFlush();  // nothing waits any more
    EXPECT_EQ(reportDrawCount(), 5);
}

TEST_F(FitResults, ProgressPanelNeverCountsPastTheLimit) {
    // The evaluations of the iteration in progress run past a level's limit;
    // the panel's count stops at the limit (a limit below 1 shows 0).
    ASSERT_EQ(TXTSCR.COLUMNS, 80);
    struct Case {
        int level, iter, limit;
        const char* shown;
    };
    const Case cases[] = {{2, 52, 40, "   40"}, {2, 40, 40, "   40"}, {2, 39, 40, "   39"},
                          {1, 11, 10, "   10"}, {2, 1, 0, "    0"},   {1, 3, -5, "    0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.level << " " << c.iter << " " << c.limit);
        FITCTL(kFcEvalGlo) = c.level == 1 ? c.limit : 10;
        FITCTL(kFcEvalLoc) = c.level == 2 ? c.limit : 300;
        REPORT(c.level, c.iter, 1.5f, 2.25f);
        EXPECT_EQ(row(c.level == 1 ? 10 : 22, 75, 79), c.shown);
    }
}

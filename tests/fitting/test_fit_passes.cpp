// The passes of a fit: a multi-pass fit keeps its best pass, a Monte Carlo
// fit keeps as samples only the passes whose reduced chi-squared lies less
// than 2 above the first's, and the models a fit appends to a nearly full
// list stop at its last entry.  The passes are read back from the fit log.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/shellblk.h"
#include "blocks/spclst.h"
#include "fit_fixture.h"

namespace {
// The "this chi^2" of every pass in the fit log, in pass order.
std::vector<double> passChi2(const std::string& log) {
    std::ifstream f(log);
    std::vector<double> v;
    for (std::string l; std::getline(f, l);) {
        const auto at = l.find("this chi^2 = ");
        if (at != std::string::npos) v.push_back(std::stod(l.substr(at + 13)));
    }
    return v;
}
}  // namespace

class FitPasses : public FitTest {};

// Random restarts under a small evaluation limit end at different points:
// the fit reports and writes back the pass with the lowest chi-squared.
TEST_F(FitPasses, MultiPassFitKeepsTheBestPass) {
    doublet();
    PARTAB.LOCPAR.VAL(1, 1) = -0.4f;  // the first pass starts far from the truth
    PARTAB.LOCPAR.VAL(2, 1) = 1.9f;
    CFGPTH.TEXT = "passes.txt";
    FITCTL.METHOD() = 2;
    FITCTL(kFcLog) = 1;
    FITCTL(kFcPasses) = 5;
    FITCTL(kFcEvalLoc) = 25;
    DOFIT(3);
    // The local limit of 25 may stop the best pass short of its minimum:
    // the fit then says so with status 1, and keeps its result.
    ASSERT_LT(FITSTA.FITSTA, 2);
    const auto chi = passChi2("passes.txt");
    ASSERT_EQ(chi.size(), 6u);
    const double best = *std::min_element(chi.begin(), chi.end());
    const double worst = *std::max_element(chi.begin(), chi.end());
    ASSERT_GT(worst - best, 0.01) << "the passes must differ for this test to mean anything";
    ASSERT_NE(chi[0], best) << "a later pass must be the best one";
    EXPECT_NEAR(PARWRK.RCHMIN, best, 6e-4);
}

// Pass 0 fits data without noise (chi-squared near 0); the Monte Carlo
// passes fit the model plus noise on a few channels, so their reduced
// chi-squared scatters widely about 1: some lie 2 or more above the first
// pass's and are not kept, some lie between 1 and 2 above and are kept.
TEST_F(FitPasses, MonteCarloKeepsPassesLessThanTwoAboveTheFirst) {
    FITCTL.MODEL() = 3;
    addSpectrum(1, 10, 5.5f, 1.0f, 0.01f);
    addSite(1, {0.3f, 1.2f, 0.9f, 0.9f}, 2.0f);
    synthesise(false);
    bounds(1, 1, -0.5f, 1.0f);
    bounds(2, 1, 0.5f, 2.0f);
    bounds(3, 1, 0.5f, 1.5f);
    bounds(4, 1, 0.5f, 1.5f);
    PARTAB.LOCPAR.KON(4, 1) = 103;
    CFGPTH.TEXT = "monte.txt";
    CFGPTH.MONTE = "monte.out";
    FITCTL.METHOD() = 2;
    FITCTL(kFcLog) = 1;
    FITCTL(kFcMonte) = 1;
    FITCTL(kFcPasses) = 40;
    DOFIT(3);
    ASSERT_EQ(FITSTA.FITSTA, 0);
    const auto chi = passChi2("monte.txt");
    ASSERT_EQ(chi.size(), 41u);
    int kept = 0, refused = 0, near = 0;
    for (double c : chi) {
        const double above = c - chi[0];
        ASSERT_GT(std::abs(above - 2.0), 0.002) << "a pass too close to the threshold to tell";
        if (above < 2.0) {
            ++kept;
            if (above >= 1.0) ++near;
        } else {
            ++refused;
        }
    }
    ASSERT_GT(refused, 0) << "no pass above the threshold: the test would show nothing";
    ASSERT_GT(near, 0) << "no kept pass between 1 and 2 above: the test would show nothing";
    EXPECT_EQ(MCSAMP.NS, kept);
    for (int s = 1; s <= MCSAMP.NS; ++s) EXPECT_LT(MCSAMP.RCHI(s) - MCSAMP.RCHI(1), 2.0f) << s;
}

// A fit appends its model ("Th ...") and, with KEEPSUBS, each site's
// subspectrum; a list with one free entry takes the model and no more, a
// full list takes nothing, and the entries before are left as they were.
TEST_F(FitPasses, ModelsAppendedToANearlyFullListStopAtItsEnd) {
    for (int before : {kMaxSpec - 2, kMaxSpec - 1, kMaxSpec}) {
        SCOPED_TRACE(before);
        freshTables();
        resetSpclst();
        doublet();
        slotAsListEntry(1, 1, "iron foil");
        SPCLST.INTAB(1) = true;
        for (int k = 2; k <= before; ++k) {
            SPCLST.SPNAME(k) = "entry " + std::to_string(k);
            SPCLST.IHDR(1, k) = 256;
        }
        SPCLST.NSPEC = before;
        FITTAB.NTAB = 0;
        SWITCH.KEEPSUBS = true;
        FITCTL.METHOD() = 2;
        host().throw_when_starved = true;
        press({'x', 'c'});  // a key opens the in-fit menu at the first report; Continue
        EXPECT_TRUE(runDry([] { DOFIT(1); }));  // ends waiting in the post-fit menu
        ASSERT_EQ(FITSTA.FITSTA, 0);
        EXPECT_EQ(SPCLST.NSPEC, std::min(before + 2, kMaxSpec));
        EXPECT_EQ(SPCLST.SPNAME(before), before == 1 ? "iron foil" : "entry " + std::to_string(before));
        if (before < kMaxSpec) {
            EXPECT_EQ(SPCLST.SPNAME(before + 1), "Th iron foil");
        }
        if (before + 2 <= kMaxSpec) {
            EXPECT_EQ(SPCLST.SPNAME(before + 2), "Sub 1:iron foil");
        }
        host().throw_when_starved = false;
        SWITCH.FITRUN = false;
    }
}

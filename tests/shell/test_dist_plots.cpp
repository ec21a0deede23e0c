// Distribution plots: the curves against an independent numpy computation,
// keeping them as list entries, the refusals and the plot-style switches.
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "blocks/partab.h"
#include "plotfix.h"
#include "plotscreen.h"
#include "shellkit/intprn.h"
#include "shellkit/plotmsg.h"
#include "fitting/qsdplt.h"
#include "shell/topmnu.h"
#include "shell_fixture.h"

namespace {
// Holds error messages only, as collect drops the others. An empty vector therefore means that no
// error was reported, not that nothing was said.
std::vector<std::string> gMsgs;
void collect(std::string_view t, bool error) {
    if (error) gMsgs.emplace_back(t);
}

struct Site {
    real c, w, a;
};

// Writes the model number, the site count and three values per site; the site index is 1-based in
// PARTAB. Columns beyond the given sites keep their old contents, and an empty list sets the count
// to 0 without touching any centre.
void loadModel(int model, const std::vector<Site>& sites) {
    FITCTL.MODEL() = model;
    PARTAB.NSUB() = int4(sites.size());
    for (std::size_t s = 0; s < sites.size(); ++s) {
        PARTAB.LOCPAR.VAL(2, int(s) + 1) = sites[s].c;
        PARTAB.LOCPAR.VAL(3, int(s) + 1) = sites[s].w;
        PARTAB.AFRPAR.VAL(1, int(s) + 1) = sites[s].a;
    }
}

// Sends the site count and one "centre width area" line per site to the Python script. Each
// returned row holds x, the total and then one value per site, so site s (from 0) is at index 2 +
// s. The numbers are written with the stream's default six significant digits, enough for the
// short decimals used in these tests.
std::vector<std::vector<double>> reference(const std::vector<Site>& sites) {
    std::ostringstream in;
    in << sites.size() << "\n";
    for (const Site& s : sites) in << s.c << " " << s.w << " " << s.a << "\n";
    if (sites.empty()) in << PARTAB.LOCPAR.VAL(2, 1) << " 1 0\n";
    return plotfix::runPython("ref_dist.py", in.str());
}
}  // namespace

// Installs collect as the message hook for each test and starts it with an empty gMsgs. The hook
// is taken out again before the base class tears down, so that later tests in the same process do
// not report into this vector.
class DistTest : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        gMsgs.clear();
        plotSetMessageHook(collect);
        resetFitctl();
    }
    void TearDown() override {
        plotSetMessageHook(nullptr);
        ShellKeys::TearDown();
    }
};

TEST_F(DistTest, CurvesMatchIndependentComputation) {
    const std::vector<std::vector<Site>> cases = {
        {{33.0f, 1.0f, 0.7f}},                                          // one site: grid 31..35
        {{0.5f, 0.3f, 0.2f}, {1.8f, 0.5f, 0.5f}, {3.0f, 0.02f, 0.3f}},  // narrowest width allowed
        {{-2.0f, 4.0f, 1.0f}, {2.0f, 0.1f, 0.0f}},                      // wide site, zero area
    };
    for (const auto& sites : cases) {
        // Clears what the previous case left, since loadModel overwrites only the columns of its
        // own sites.
        resetPartab();
        loadModel(6, sites);
        DistCurves c;
        ASSERT_TRUE(distributionCurves(c));
        const auto ref = reference(sites);
        ASSERT_EQ(ref.size(), std::size_t(kDistPts));
        // The tolerance scales with the highest point of the total, because a narrow site gives a
        // tall curve whose single-precision error grows with it. The fixed 1e-7 is added on top.
        double peak = 0.0;
        for (const auto& r : ref) peak = std::max(peak, r[1]);
        for (int j = 1; j <= kDistPts; ++j) {
            const auto& r = ref[std::size_t(j - 1)];
            // Absolute near zero and relative for large x: at x = 33 it allows 2e-6 * 34 = 6.8e-5.
            EXPECT_NEAR(c.X(j), r[0], 2e-6 * (1.0 + std::fabs(r[0]))) << j;
            EXPECT_NEAR(c.TOTAL(j), r[1], 1e-5 * peak + 1e-7) << j;
            for (std::size_t s = 0; s < sites.size(); ++s)
                EXPECT_NEAR(c.SITE(j, int(s) + 1), r[2 + s], 1e-5 * peak + 1e-7) << j << " " << s;
        }
        // Each site's curve holds its area fraction.
        for (std::size_t s = 0; s < sites.size(); ++s) {
            double area = 0.0;
            // A rectangle sum over the grid: every height times the common step, added up in
            // double.
            for (int j = 1; j <= kDistPts; ++j) area += double(c.SITE(j, int(s) + 1)) * c.step;
            EXPECT_NEAR(area, sites[s].a, 1e-5);
        }
    }
    loadModel(6, {{33.0f, 1.0f, 0.7f}});
    DistCurves c;
    ASSERT_TRUE(distributionCurves(c));
    // The ends are two widths either side of the centre: 33 - 2 * 1 = 31 and 33 + 2 * 1 = 35. Here
    // they are checked as plain numbers, without the Python reference.
    EXPECT_FLOAT_EQ(c.X(1), 31.0f);
    EXPECT_FLOAT_EQ(c.X(kDistPts), 35.0f);
}

TEST_F(DistTest, NoSitesGivesZeroCurvesAroundTheFirstCentre) {
    loadModel(7, {});
    // With no sites the grid still takes the centre stored in the first column and runs from 1
    // below to 1 above it.
    PARTAB.LOCPAR.VAL(2, 1) = 5.0f;
    DistCurves c;
    ASSERT_TRUE(distributionCurves(c));
    EXPECT_FLOAT_EQ(c.X(1), 4.0f);
    EXPECT_FLOAT_EQ(c.X(kDistPts), 6.0f);
    for (int j = 1; j <= kDistPts; ++j) EXPECT_EQ(c.TOTAL(j), 0.0f);
}

TEST_F(DistTest, KeepAppendsTotalAndSites) {
    struct Case {
        int model;
        void (*plot)();
        int dattyp;
        const char* name;
        const char* comment;
    };
    const Case cases[] = {
        {7, HFDPLT, 203, "HFD", "Hyperfine Field Distribution ( z [mm/s] )"},
        {6, QSDPLT, 202, "QSD", "Quadrupole Splitting Distribution"},
    };
    for (const Case& k : cases) {
        // Both passes run inside one test, so the list and the switches must be reset here;
        // otherwise the second pass would not end with four entries.
        ZStateReset();
        resetAll();
        startScreens(true);
        const std::vector<Site> sites = {
            {1.0f, 0.4f, 0.5f}, {2.0f, 0.3f, 0.3f}, {3.0f, 0.2f, 0.2f}};
        loadModel(k.model, sites);
        SWITCH.KEEPSUBS = true;
        SWITCH.PLOTSUBS = true;
        press({'k', 27});
        k.plot();
        // One entry for the total plus one for each of the three sites, as KEEPSUBS is on.
        ASSERT_EQ(SPCLST.NSPEC, 4);
        EXPECT_EQ(trimmed(std::string(SPCLST.SPNAME(1).view())), k.name);
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(trimmed(std::string(SPCLST.SPNAME(s + 1).view())),
                      std::string(k.name) + " " + char('0' + s));
        const auto ref = reference(sites);
        ASSERT_EQ(ref.size(), std::size_t(kDistPts));
        for (int e = 1; e <= 4; ++e) {
            EXPECT_EQ(SPCLST.IHDR(1, e), kDistPts);
            EXPECT_EQ(SPCLST.IHDR(10, e), k.dattyp);
            EXPECT_EQ(trimmed(std::string(SPCLST.SPCOMM(1, e).view())), k.comment);
            EXPECT_EQ(trimmed(std::string(SPCLST.SPCOMM(2, e).view())), "");
            // RHDR(7) holds the grid step, so it is compared with the distance between the first
            // two reference points. The other nine of the ten values must be zero.
            EXPECT_NEAR(SPCLST.RHDR(7, e), ref[1][0] - ref[0][0], 1e-6);
            for (int i : {1, 2, 3, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(SPCLST.RHDR(i, e), 0.0f);
            for (int j = 1; j <= kDistPts; j += 17) {
                // Entry e matches reference column e: column 0 is x, column 1 the total (entry 1)
                // and column 2 the first site (entry 2). Only every 17th point is compared.
                EXPECT_NEAR(SPCLST.Y(j, e), ref[std::size_t(j - 1)][std::size_t(e)], 2e-5)
                    << e << j;
                EXPECT_EQ(SPCLST.SIG(j, e), 0.0f);
                EXPECT_TRUE(SPCLST.MASK(j, e));
            }
        }
        EXPECT_TRUE(gMsgs.empty());
    }
}

TEST_F(DistTest, FullListKeepsWhatFitsAndSaysSo) {
    startScreens();
    loadModel(6, {{1.0f, 0.4f, 0.5f}, {2.0f, 0.3f, 0.5f}});
    // Leaves room for one entry while three are to be kept. The total goes first and fits; each of
    // the two sites is then refused with its own message.
    SPCLST.NSPEC = kMaxSpec - 1;
    SWITCH.KEEPSUBS = true;
    press({'K', 27});
    QSDPLT();
    EXPECT_EQ(SPCLST.NSPEC, kMaxSpec);
    EXPECT_EQ(trimmed(std::string(SPCLST.SPNAME(kMaxSpec).view())), "QSD");
    EXPECT_EQ(gMsgs, (std::vector<std::string>{"List is full!", "List is full!"}));
}

TEST_F(DistTest, RefusalsKeepTheSwitches) {
    struct Case {
        int model;
        std::vector<Site> sites;
        void (*plot)();
        const char* msg;
    };
    // The width 0.019 lies just under the 0.02 accepted above. NaN needs its own case because
    // every ordered comparison with it is false: a test that only asks whether the width is below
    // the limit would let it through.
    const Case cases[] = {
        {6, {{1.0f, 0.5f, 1.0f}}, HFDPLT, "Loaded Parameter Set is not a HFD model."},
        {7, {{1.0f, 0.5f, 1.0f}}, QSDPLT, "Loaded Parameter Set is not a QSD model."},
        {7,
         {{1.0f, 0.5f, 0.5f}, {2.0f, 0.019f, 0.5f}},
         HFDPLT,
         "Distribution width too small in HFD Plot."},
        {6, {{1.0f, -1.0f, 1.0f}}, QSDPLT, "Distribution width too small in QSD Plot."},
        {6, {{1.0f, std::nanf(""), 1.0f}}, QSDPLT, "Distribution width too small in QSD Plot."},
    };
    startScreens();
    for (const Case& k : cases) {
        resetPartab();
        gMsgs.clear();
        loadModel(k.model, k.sites);
        // No key is scripted here, so the refusal has to come before the plot waits for one, and
        // these four switches must come out just as they are set.
        SWITCH.ERRORBARS = true;
        SWITCH.LINES = false;
        SWITCH.POINTS = true;
        SWITCH.SYMBOLS = true;
        k.plot();
        EXPECT_EQ(gMsgs, std::vector<std::string>{k.msg});
        EXPECT_TRUE(SWITCH.ERRORBARS && !SWITCH.LINES && SWITCH.POINTS && SWITCH.SYMBOLS);
        EXPECT_EQ(SPCLST.NSPEC, 0);
    }
}

TEST_F(DistTest, EscRestoresSwitchesAndZoomToggles) {
    startScreens(true);
    loadModel(7, {{1.0f, 0.5f, 1.0f}});
    SWITCH.ERRORBARS = true;
    SWITCH.LINES = false;
    SWITCH.POINTS = true;
    SWITCH.SYMBOLS = false;
    SWITCH.NOTZOOMED = false;
    press({'z', 'x', 27});
    HFDPLT();
    EXPECT_TRUE(SWITCH.NOTZOOMED);  // zoomed: Z goes back to the whole range
    EXPECT_TRUE(SWITCH.ERRORBARS && !SWITCH.LINES && SWITCH.POINTS && !SWITCH.SYMBOLS);
    // Leaving by the script's end (any way out) restores them as well.
    press({'k'});
    // The script holds no Esc, so the plot is left when the keys run out. The switches must be put
    // back on this way out too.
    EXPECT_TRUE(runDry([] { HFDPLT(); }));
    EXPECT_TRUE(SWITCH.ERRORBARS && !SWITCH.LINES && SWITCH.POINTS && !SWITCH.SYMBOLS);
}

TEST_F(DistTest, CommandWrappersRunThePlots) {
    startScreens();
    loadModel(6, {{1.0f, 0.5f, 1.0f}});
    press({'k', 27});
    QSDPLT();
    // KEEPSUBS is not set here, so only the total is kept.
    EXPECT_EQ(SPCLST.NSPEC, 1);
    press({'k', 27});
    HFDPLT();  // wrong model
    EXPECT_EQ(gMsgs, std::vector<std::string>{"Loaded Parameter Set is not a HFD model."});
}

TEST_F(DistTest, AnalysisMenuRunsThePlots) {
    const std::pair<int, const char*> cases[] = {
        {'q', "Loaded Parameter Set is not a QSD model."},
        {'h', "Loaded Parameter Set is not a HFD model."},
    };
    for (const auto& [item, msg] : cases) {
        // SetUp runs once for the whole test, so the message of the first menu item must be
        // removed before the second.
        gMsgs.clear();
        // The refusal text names the plot, which shows that the menu item reached the right one
        // without a parameter set having to be loaded.
        freshRun({'a', item}, [] { TOPMNU(); });  // no parameter set: model 0
        EXPECT_EQ(gMsgs, std::vector<std::string>{msg});
    }
}

TEST_F(DistTest, PrintKeysWriteTheReportAndThePlot) {
    startScreens(true);
    installShellHooks();
    IOUNIT.ITXT = 12;
    CFGPTH.TEXT = "report.txt";
    SWITCH.HAVEPAR = true;
    SWITCH.SCDUMP = 3;
    installHardcopyDispatch();  // as the program has it (tests of the graphics side reset it)
    CFGPTH.POSTSCRIPT = "dist.ps";
    SWITCH.PLOTSUBS = true;
    loadModel(6, {{0.6f, 0.3f, 0.6f}, {1.9f, 0.5f, 0.4f}});
    press({'p', 'l', 27});
    QSDPLT();
    std::ifstream r("report.txt");
    std::string report((std::istreambuf_iterator<char>(r)), std::istreambuf_iterator<char>());
    EXPECT_GT(report.size(), 100u);
    EXPECT_EQ(report.substr(report.size() - 3), " \f\n");  // the report ends its page
    EXPECT_TRUE(std::filesystem::exists("dist.ps"));
    // Ghostscript renders the PostScript file as an independent check that it can be interpreted.
    // With -dBATCH and -dNOPAUSE it neither waits between pages nor stays at its prompt, and its
    // output goes to gs.log.
    const int rc = std::system(
        "gs -dSAFER -dBATCH -dNOPAUSE -r40 -sDEVICE=png16m "
        "-sOutputFile=dist.png dist.ps > gs.log 2>&1");
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(gMsgs.empty());
}

// The plot on the graphics screen as the program's start-up sets it up.
class DistPicture : public plotscreen::PlotScreen {};

TEST_F(DistPicture, PlotsToLookAt) {
    SWITCH.PLOTSUBS = true;
    loadModel(7, {{33.0f, 1.0f, 0.6f}, {36.0f, 2.0f, 0.4f}});
    // No Esc follows, so the plot ends through the exception and its picture is still in the frame
    // buffer when the PNG is written.
    host.typeText("x");
    try {
        HFDPLT();
    } catch (const std::runtime_error&) {  // the key script ran dry: the plot stays
    }
    EXPECT_TRUE(plotscreen::writePng(fb(), plotscreen::binaryDir() + "/dist_hfd.png"));
    // rfind with position 0 is a starts-with test: the last message, if there is one, must begin
    // with "M:".
    EXPECT_TRUE(plotscreen::messages().empty() ||
                plotscreen::messages().back().rfind("M:", 0) == 0);
}

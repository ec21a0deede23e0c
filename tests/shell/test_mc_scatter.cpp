// Monte Carlo plot: the result file as the fit driver writes it (written by
// an independent Python writer), histograms against numpy, damaged files,
// the selection triangle, and whole runs on the headless graphics screen.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "plotfix.h"
#include "plotscreen.h"
#include "runtime/recio.h"
#include "shellkit/intprn.h"
#include "shellkit/plotmsg.h"
#include "fitting/scaplt.h"
#include "shell/topmnu.h"
#include "shell_fixture.h"
#include "tests/shellquote.h"

namespace {
// Holds error texts only, as collect drops the others. An empty list therefore means no errors,
// not that nothing was said.
std::vector<std::string> gMsgs;
void collect(std::string_view t, bool error) {
    if (error) gMsgs.emplace_back(t);
}
// Writes the file with ref_monte.py; the histograms it expects.
std::vector<std::vector<double>> writeMonte(const std::string& file, int written, int announced,
                                            int npar, int seed = 7) {
    std::ostringstream args;
    args << shq(file) << " " << written << " " << announced << " " << npar << " " << seed;
    // The script writes the result file itself, while its standard output, the expected numbers,
    // goes to the same name with .ref added.
    const std::string cmd = "/usr/bin/python3 " + shq(plotfix::sourceDir() + "/tests/shell/ref_monte.py") +
                            " " + args.str() + " > " + shq(file + ".ref");
    // An empty result makes the row count checked by the callers fail, so a broken script cannot
    // pass unnoticed.
    if (std::system(cmd.c_str()) != 0) return {};
    // One row per parameter: minimum, maximum, then the share of samples in each bin.
    std::vector<std::vector<double>> rows;
    std::ifstream f(file + ".ref");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream ss(line);
        std::vector<double> r;
        double x;
        while (ss >> x) r.push_back(x);
        rows.push_back(r);
    }
    return rows;
}
}  // namespace

class McTest : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        gMsgs.clear();
        plotSetMessageHook(collect);
    }
    void TearDown() override {
        // The hook goes before the base fixture is torn down, so later messages no longer land in
        // gMsgs.
        plotSetMessageHook(nullptr);
        ShellKeys::TearDown();
    }
};

TEST_F(McTest, FileReadAndHistogramsMatchNumpy) {
    IOUNIT.IUNIT = 10;
    // The header may announce more samples than the file holds, as after an unfinished run. With
    // 120 written and 500 announced, NSAMP has to be 120.
    const struct {
        int written, announced, npar;
    } cases[] = {{120, 500, 25}, {40, 40, 2}, {60, 30, 1}, {3, 5, 45}};
    for (const auto& c : cases) {
        const auto ref = writeMonte("monte.out", c.written, c.announced, c.npar);
        ASSERT_EQ(int(ref.size()), c.npar);
        ASSERT_EQ(readMonteCarlo("monte.out"), 0);
        EXPECT_EQ(MCPLOT.NSAMP, std::min(c.written, c.announced));
        EXPECT_EQ(MCPLOT.NPAR, c.npar);
        // A freshly read file selects the cell (1, NPAR), from which the key sequences in the
        // tests below start.
        EXPECT_EQ(MCPLOT.I, 1);
        EXPECT_EQ(MCPLOT.J, c.npar);
        EXPECT_EQ(std::string(MCPLOT.NAMES(1).view()), "   DEQ    ");
        if (c.npar >= 25) {
            EXPECT_EQ(std::string(MCPLOT.NAMES(25).view()), "   P25    ");
        }
        for (int j = 1; j <= c.npar; ++j) {
            // The row counts from 0 and holds two numbers before the bins, so bin b is at r[b +
            // 1]: bin 1 is r[2].
            const auto& r = ref[std::size_t(j - 1)];
            EXPECT_FLOAT_EQ(MCPLOT.XMIN(j), float(r[0])) << j;
            EXPECT_FLOAT_EQ(MCPLOT.XMAX(j), float(r[1])) << j;
            double sum = 0.0;
            for (int b = 1; b <= kMcBins; ++b) {
                EXPECT_NEAR(MCPLOT.HIST(b, j), r[std::size_t(b + 1)], 1e-5) << j << " " << b;
                sum += MCPLOT.HIST(b, j);
            }
            EXPECT_NEAR(sum, 1.0, 1e-4);
        }
    }
}

TEST_F(McTest, DamagedFilesAreRefused) {
    IOUNIT.IUNIT = 10;
    // The first column is a heading, not a parameter, and each sample line likewise starts with a
    // number that is not a parameter value. Two parameters therefore need three columns.
    const std::string names = "  heading   A            B\n";
    const std::string s1 = "  1.00000E+00  2.00000E+00  3.00000E+00\n";
    // The header line gives samples, then parameters. An announced count of 501 is refused, while
    // 500 is accepted in the test above. A short file is accepted only if it has at least one
    // sample, so 5 announced and none there is an error.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no parameters", " 1 0\n x\n" + names + s1},
        {"too many parameters", " 1 673\n x\n" + names + s1},
        {"too many samples", " 501 2\n x\n" + names + s1},
        {"no samples", " 0 2\n x\n" + names},
        {"nothing after the counts", " 1 2\n"},
        {"names missing", " 1 2\n x\n"},
        {"counts not numbers", " one two\n x\n" + names + s1},
        {"value not a number", " 1 2\n x\n" + names + "  1.00000E+00  abc          3.00000E+00\n"},
        {"NaN value", " 1 2\n x\n" + names + "  1.00000E+00          NaN  3.00000E+00\n"},
        {"announced but none there", " 5 2\n x\n" + names},
    };
    for (const auto& c : cases) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before it is read.
        std::ofstream("bad.out") << c.text;
        // 2 means that the file was opened but its contents were refused, 1 that it could not be
        // opened, and 0 that it was read.
        EXPECT_EQ(readMonteCarlo("bad.out"), 2) << c.what;
        // A refused file must also give its unit back, or the next read would find unit 10 still
        // in use.
        EXPECT_FALSE(ioConnected(10)) << c.what;
    }
    std::ofstream("good.out") << " 1 2\n x\n" + names + s1;
    EXPECT_EQ(readMonteCarlo("good.out"), 0);
    // The sample line is 1, 2, 3 and its first number is skipped, so parameter 2 of sample 1 is 3.
    EXPECT_FLOAT_EQ(MCPLOT.SAMPLES(1, 2), 3.0f);
    EXPECT_EQ(readMonteCarlo("missing.out"), 1);
}

TEST_F(McTest, SelectionStaysOnAndAboveTheDiagonal) {
    // The rule is 1 <= i <= j <= n, here with n = 4. Left and right (131, 130) change i, up and
    // down (128, 129) raise and lower j. A step that would break the rule leaves both as they
    // were: right from (2, 2) would give i = 3 above j = 2. Esc (27) moves nothing.
    const struct {
        int key, i, j, wantI, wantJ;
    } cases[] = {
        {131, 1, 4, 1, 4}, {131, 3, 4, 2, 4}, {130, 2, 4, 3, 4}, {130, 4, 4, 4, 4},
        {130, 2, 2, 2, 2}, {128, 1, 4, 1, 4}, {128, 1, 2, 1, 3}, {129, 2, 2, 2, 2},
        {129, 1, 3, 1, 2}, {27, 2, 3, 2, 3},
    };
    for (const auto& c : cases) {
        int i = c.i, j = c.j;
        mcMoveSelection(c.key, i, j, 4);
        EXPECT_EQ(i, c.wantI) << c.key << " " << c.i << " " << c.j;
        EXPECT_EQ(j, c.wantJ) << c.key << " " << c.i << " " << c.j;
    }
}

TEST_F(McTest, ScatterPlotRunsAndPrints) {
    startScreens(true);
    ASSERT_EQ(int(writeMonte("monte.out", 200, 500, 4).size()), 4);
    CFGPTH.MONTE = "monte.out";
    SWITCH.SCDUMP = 3;
    installHardcopyDispatch();  // as the program has it (tests of the graphics side reset it)
    CFGPTH.POSTSCRIPT = "mc.ps";
    auto& fb = host().framebuffer();
    const std::string out = plotscreen::binaryDir() + "/mc_";
    // Left and down to the bottom left, up once, right to the diagonal (2, 2),
    // enlarge it; then the scatter (1, 2) enlarged; then printed.
    press({131, 129, 129, 129, 129, 128, 130, 130, 13});
    // Key sequences without Esc go through runDry; those that end with Esc call SCAPLT directly,
    // because it then returns by itself.
    EXPECT_TRUE(runDry([] { SCAPLT(); }));
    // From (1, 4) the step left has no effect, three steps down reach (1, 1) and the fourth stays
    // there. Up gives (1, 2), right gives (2, 2), and the second right is stopped by the diagonal.
    EXPECT_EQ(MCPLOT.I, 2);
    EXPECT_EQ(MCPLOT.J, 2);
    EXPECT_TRUE(plotscreen::writePng(fb, out + "histogram.png"));
    press({'x', 131, 13});
    EXPECT_TRUE(runDry([] { SCAPLT(); }));  // read again: back at (1, NPAR) first
    press({27});
    SCAPLT();
    press({129, 129, 13});
    EXPECT_TRUE(runDry([] { SCAPLT(); }));
    // The new call started again at (1, 4), so two steps down give (1, 2).
    EXPECT_EQ(MCPLOT.I, 1);
    EXPECT_EQ(MCPLOT.J, 2);
    EXPECT_TRUE(plotscreen::writePng(fb, out + "scatter.png"));
    press({'x'});
    EXPECT_TRUE(runDry([] { SCAPLT(); }));
    EXPECT_TRUE(plotscreen::writePng(fb, out + "overview.png"));
    // The labels show the cell selected after reading again, (1, 4): parameter 4, P04, against
    // parameter 1, DEQ.
    EXPECT_EQ(row(29, 73, 74), "vs");
    EXPECT_EQ(row(28, 70, 79), "   P04    ");  // the names centred
    EXPECT_EQ(row(30, 70, 79), "   DEQ    ");
    // Ctrl+P on the overview prints the enlarged cell (a PostScript file).
    press({16, 27});
    SCAPLT();
    EXPECT_TRUE(std::filesystem::exists("mc.ps"));
    EXPECT_TRUE(gMsgs.empty());
    std::string log;
    // Ghostscript checks that the file is valid PostScript, not only that it exists. It has to be
    // on the PATH, and -dBATCH with -dNOPAUSE lets it finish without waiting for a key.
    const int rc = std::system(
        "gs -dSAFER -dBATCH -dNOPAUSE -r40 -sDEVICE=png16m "
        "-sOutputFile=mc_print.png mc.ps > gs.log 2>&1");
    EXPECT_EQ(rc, 0);
}

// Leaving the plot (Esc, or a file that cannot be read) shows the list
// panel again with the entries.
TEST_F(McTest, LeavingShowsTheListAgain) {
    startScreens(true);
    SPCLST.NSPEC = 2;
    SPCLST.SPNAME(1) = "one.b";
    SPCLST.SPNAME(2) = "two.b";
    SPCLST.ICUR = 2;
    CFGPTH.MONTE = "monte.out";
    // Joins the first two list rows. Leading characters count: the current entry has an @ in front
    // of its name, the other a blank.
    auto listed = [&] {
        return trimmed(row(TXTSCR.LSTTOP + 1, TXTSCR.LSTCOL, 80)) + "|" +
               trimmed(row(TXTSCR.LSTTOP + 2, TXTSCR.LSTCOL, 80));
    };
    SCAPLT();  // no file
    EXPECT_EQ(listed(), " one.b|@two.b");
    ASSERT_EQ(int(writeMonte("monte.out", 20, 20, 3).size()), 3);
    press({27});
    SCAPLT();
    EXPECT_EQ(listed(), " one.b|@two.b");
}

TEST_F(McTest, MissingOrDamagedFileSaysSoAndTheMenuRunsIt) {
    startScreens(true);
    CFGPTH.MONTE = "monte.out";
    SCAPLT();
    EXPECT_EQ(gMsgs, std::vector<std::string>{"Unable to open file monte.out"});
    // Only one of the two header counts is there, so the file opens but cannot be read, which
    // gives the other message.
    std::ofstream("monte.out") << " 3\n";
    gMsgs.clear();
    SCAPLT();
    EXPECT_EQ(gMsgs, std::vector<std::string>{"Error reading monte-carlo file monte.out"});
    gMsgs.clear();
    freshRun({'a', 'm'}, [] { TOPMNU(); });  // the damaged file of the start values
    EXPECT_EQ(gMsgs, std::vector<std::string>{"Error reading monte-carlo file monte.out"});
}

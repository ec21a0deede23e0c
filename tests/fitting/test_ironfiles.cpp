// The iron-calibration starting parameter files data/femetl4.spi and
// data/femetl6.spi: made here by the program's own writer from the sets
// below, and read back.  With ZORVA_WRITE_IRON_FILES=1 in the environment the
// test writes the files into data/ instead of comparing with them.
#include <cstdlib>

#include "fitting/getpar.h"
#include "fitting/pwrite.h"
#include "parfix.h"

using namespace pf;

namespace {

// One Lorentzian line per site (model 2): local parameter 1 the position and
// 2 the full width at half maximum, both in channels of the raw spectrum (the
// calibration fit's velocity axis is the raw channel number).  The
// calibration puts its marked positions and estimated widths in before the
// fit; the values here only have to lie within the bounds.
void buildIronSet(int lines) {
    resetPartab();
    resetFitctl();
    auto& p = PARTAB;
    auto& f = FITCTL;
    p.PAROUT = "calfit.spi";
    p.PARTTL(1) = "Alpha-iron velocity calibration";
    p.PARTTL(2) = lines == 6 ? "Six lines, one Lorentzian site per line"
                             : "Four inner lines, one Lorentzian site per line";
    p.PARTTL(3) = "Position and width (FWHM) in raw channels";
    p.PARTTL(4) = "";
    const char* cn[] = {"Nctl",    "Version # ", "Log",    "MaxGlob", "MaxLoc",
                        "MaxArea", "RepGlob",    "RepLoc", "Passes",  "Perturb",
                        "Model",   "Method",     "Pass"};
    const int4 cv[] = {13, -6, 0, 10, 2000, 20, 1, 20, 0, 0, 2, 2, 0};
    for (int k = 1; k <= 13; ++k) {
        f.FITCTN(k) = cn[k - 1];
        f(k) = cv[k - 1];
    }
    p.NGLOB = 1;
    p.GLOINM(1, 1) = "Nint";
    p.GLOINT(1, 1) = 3;
    p.GLOINM(2, 1) = "Nglob";
    p.GLOINT(2, 1) = 0;
    p.GLOINM(3, 1) = "Nsub";
    p.GLOINT(3, 1) = lines;
    // Typical places of the lines in one 256-channel half and the 3:2:1:1:2:3
    // intensities of an unoriented foil.
    const real pos6[] = {30.0f, 76.0f, 112.0f, 144.0f, 180.0f, 226.0f};
    const real area6[] = {0.25f, 0.1666667f, 0.0833333f, 0.0833333f, 0.1666667f, 0.25f};
    const real pos4[] = {76.0f, 112.0f, 144.0f, 180.0f};
    const real area4[] = {0.3333333f, 0.1666667f, 0.1666667f, 0.3333333f};
    for (int s = 1; s <= lines; ++s) {
        p.LOCINM(1, s) = "Nint";
        p.LOCINT(1, s) = 3;
        p.LOCINM(2, s) = "Nnlpar";
        p.LOCINT(2, s) = 2;
        p.LOCINM(3, s) = "Nlnpar";
        p.LOCINT(3, s) = 1;
        setEntry(p.AFRPAR, 1, s, "Area", lines == 6 ? area6[s - 1] : area4[s - 1], konCode(1, s),
                 0.0f, 1.0f, 1.0f);
        setEntry(p.LOCPAR, 1, s, "Position", lines == 6 ? pos6[s - 1] : pos4[s - 1], konCode(1, s),
                 1.0f, 2048.0f);
        setEntry(p.LOCPAR, 2, s, "Width", 4.0f, konCode(2, s), 0.1f, 500.0f);
    }
}

class IronFiles : public ParFile, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(IronFiles, SuppliedFileIsTheWrittenSetAndReadsBack) {
    const int lines = GetParam();
    const std::string name = "femetl" + std::to_string(lines) + ".spi";
    const std::string supplied = sourceFile("data/" + name);
    buildIronSet(lines);
    int ierr = -1;
    const char* regen = std::getenv("ZORVA_WRITE_IRON_FILES");
    if (regen && std::string(regen) == "1") {
        PWRITE(supplied, ierr);
        ASSERT_EQ(ierr, 0);
    }
    PWRITE(file(name), ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(readFile(file(name)), readFile(supplied));

    resetPartab();
    resetFitctl();
    ASSERT_EQ(load(supplied), 0);
    const auto& p = PARTAB;
    EXPECT_EQ(p.NSUB(), lines);
    EXPECT_EQ(FITCTL.MODEL(), 2);
    EXPECT_EQ(FITCTL(2), -6);
    EXPECT_EQ(p.GLOINT(2, 1), 0);
    for (int s = 1; s <= lines; ++s) {
        EXPECT_EQ(p.LOCINT(2, s), 2);
        EXPECT_EQ(p.LOCINT(3, s), 1);
        EXPECT_EQ(p.LOCPAR.NAME(1, s), "Position");
        EXPECT_EQ(p.LOCPAR.KON(1, s), 100 * s + 1);  // free
        EXPECT_EQ(p.LOCPAR.KON(2, s), 100 * s + 2);
        EXPECT_GT(p.LOCPAR.UPP(1, s), 2047.0f);  // any raw channel of either half
        EXPECT_EQ(p.AFRPAR.KON(1, s), 100 * s + 1);
    }
    EXPECT_TRUE(gMessages.empty());
}

INSTANTIATE_TEST_SUITE_P(FourAndSixLines, IronFiles, ::testing::Values(4, 6));

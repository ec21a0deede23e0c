// READSP with the instrument formats: the channel-count question, the three
// layouts of format 13, normalisation and the after-treatment.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "prep_testutil.h"
#include "runtime/recio.h"
#include "runtime/status.h"
#include "blocks/shellblk.h"
#include "spechooks.h"
#include "spectra/readsp.h"
#include "blocks/spclst.h"

namespace {

using preptest::script;

class InstrReadsp : public ::testing::Test {
protected:
    void SetUp() override {
        resetSpclst();
        resetSwitch();
        resetIounit();
        IOUNIT.IUNIT = 3;
        preptest::install();
        spectest::installHooks();  // messages, questions and the header editor
        ASSERT_TRUE(preptest::runPython("instr_fixtures.py", "'" + dir.path().string() + "'"));
    }
    void TearDown() override {
        spectest::removeHooks();
        preptest::remove();
        ioCloseAll();
        resetSpclst();
    }
    preptest::Scratch dir;
};

TEST_F(InstrReadsp, FreeFormatCountsAreNormalisedAndEdited) {
    SWITCH.INFTYP = 4;
    script().ints.push_back({256, 13});
    preptest::keepSawtooth();
    int4 ilast = 0, st = 1;
    READSP("f4.txt", 2, ilast, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(ilast, 2);
    const auto& s = SPCLST;
    EXPECT_EQ(s.IHDR(1, 2), 256);
    EXPECT_EQ(s.IHDR(5, 2), 4);
    EXPECT_EQ(s.RHDR(5, 2), -3.0f);
    EXPECT_EQ(s.SPNAME(2), "f4.txt");
    ASSERT_EQ(spectest::hookLog().edited.size(), 1u);
    EXPECT_EQ(spectest::hookLog().edited[0], 2);
    EXPECT_EQ(spectest::hookLog().messages[0], "How many points in spectrum?");
    // Counts rebuilt from the normalised values give the file's counts.
    auto e = preptest::readExpect(dir.file("f4.txt.expect"));
    for (int i = 1; i <= 256; ++i)
        ASSERT_NEAR(s.RHDR(4, 2) * s.Y(i, 2) + s.RHDR(3, 2), e[std::size_t(i - 1)], 0.02) << i;
    double sum = 0;
    for (int i = 1; i <= 256; ++i) sum += double(s.Y(i, 2));
    EXPECT_NEAR(std::fabs(sum), 1.0, 1e-4);
}

TEST_F(InstrReadsp, EscapeAtTheCountQuestionReadsNothing) {
    SPCLST.SPNAME(1) = "kept";
    SPCLST.IHDR(1, 1) = 7;
    SPCLST.NSPEC = 1;
    SWITCH.INFTYP = 5;
    int4 ilast = 0, st = 0;
    READSP("f5.txt", 1, ilast, st);  // GETI ends with Esc
    EXPECT_EQ(st, 99);
    EXPECT_EQ(SPCLST.SPNAME(1), "kept");
    EXPECT_EQ(SPCLST.IHDR(1, 1), 7);
    EXPECT_TRUE(spectest::hookLog().errmsgs.empty());
}

TEST_F(InstrReadsp, FormatThirteenTriesItsLayouts) {
    struct C {
        const char* file;
        const char* line1;  // comment line 1 after the exchange
        bool fold;
    } cases[] = {
        {"f13r.txt", "raw two", true}, {"f13p.txt", "fold 2", false}, {"f13f.txt", "cal 2", false}};
    int slot = 1;
    for (const C& c : cases) {
        SCOPED_TRACE(c.file);
        preptest::install();
        spectest::installHooks();
        if (c.fold) preptest::foldWith(6);
        SWITCH.INFTYP = 13;
        int4 ilast = 0, st = 1;
        READSP(c.file, slot, ilast, st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(SPCLST.SPCOMM(1, slot), c.line1);
        EXPECT_EQ(SPCLST.IHDR(5, slot), 13);
        EXPECT_NE(SPCLST.RHDR(4, slot), 0.0f);
        ++slot;
    }
    EXPECT_EQ(SPCLST.RHDR(7, 3), 0.0421f);
    // A file none of the three reads: one failure message.
    spectest::hookLog().errmsgs.clear();
    SWITCH.INFTYP = 13;
    int4 ilast = 0, st = 0;
    READSP("f4.txt", 4, ilast, st);
    EXPECT_NE(st, 0);
    ASSERT_EQ(spectest::hookLog().errmsgs.size(), 1u);
    EXPECT_EQ(spectest::hookLog().errmsgs[0], "Error loading CMU file. INFTYP=13");
    EXPECT_TRUE(SPCLST.SPNAME(4).isBlank());
}

// A raw format-13 file whose preparation is cancelled or fails is not read
// again as a folded spectrum (its first data record taken for a comment
// line): the read ends with the preparation's status and stores nothing.
TEST_F(InstrReadsp, FormatThirteenStopsWhenThePreparationEnds) {
    struct C {
        const char* what;
        std::vector<int> keys;
        int4 selcalStatus;
        int4 status;
    } cases[] = {
        {"Esc in the fold window", {'n', 'n', 'n'}, 0, -999},
        {"Esc at the previous-calibration question", {'n', 27}, 0, -999},
        {"Esc in the list of calibrations", {'n', 'y'}, -999, -999},
        {"previous calibration unreadable", {'n', 'y'}, 5, 5},
    };
    static int4 selcalStatus = 0;
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        preptest::install();
        spectest::installHooks();
        selcalStatus = c.selcalStatus;
        PREPHOOK.selcal = [](real&, real&, real&, FView1<real>, int4& st) { st = selcalStatus; };
        for (int k : c.keys) script().keys.push_back(k);
        SWITCH.INFTYP = 13;
        int4 ilast = 0, st = 0;
        READSP("f13r.txt", 1, ilast, st);
        EXPECT_EQ(st, c.status);
        EXPECT_TRUE(SPCLST.SPNAME(1).isBlank());
        EXPECT_EQ(SPCLST.IHDR(1, 1), 0);
        EXPECT_EQ(SPCLST.NSPEC, 0);
    }
}

TEST_F(InstrReadsp, PulseHeightSpectrumKeepsItsValues) {
    SWITCH.INFTYP = 17;
    int4 ilast = 0, st = 1;
    READSP("f17.txt", 1, ilast, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(SPCLST.Y(1, 1), 4.0f);
    EXPECT_EQ(SPCLST.IHDR(10, 1), 4000);
    EXPECT_EQ(SPCLST.IHDR(5, 1), 17);
    EXPECT_EQ(SPCLST.SIG(1, 1), 2.0f);  // sqrt of the value
    EXPECT_EQ(SPCLST.VEL(3, 1), 3.0f);
}

TEST_F(InstrReadsp, ScalerFileAndReaderFailureMessages) {
    SWITCH.INFTYP = 7;
    spectest::hookLog().answers.push_back(true);
    preptest::foldWith(3);
    int4 ilast = 0, st = 1;
    READSP("f7.mcs", 1, ilast, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(SPCLST.IHDR(1, 1), 512);
    EXPECT_EQ(SPCLST.RHDR(5, 1), -1.0f);
    EXPECT_EQ(SPCLST.SPCOMM(1, 1), "Iron foil 25 um, 10 mm/s");
    struct F {
        int fmt;
        const char* file;
        const char* msg;
    } fails[] = {{7, "f7tag.mcs", "Error loading EG&G MCS+ binary file. INFTYP=7"},
                 {8, "f8short.can", "Error: Canberra FMS card 1024 file. INFTYP=8"},
                 {9, "nofile", "Error: Canberra FMS card 512 file. INFTYP=9"},
                 {10, "f10bad.txt", "Error: Canberra 35 Plus file. INFTYP=10"},
                 {11, "f11bad.txt", "Error loading Ranger ASCII file. INFTYP=11"},
                 {12, "f4.txt", "Error reading Elscint file. INFTYP=12"},
                 {14, "nofile", "Error loading Emory file. INFTYP=14"},
                 {15, "f15bad.txt", "Error loading Vermont file. INFTYP=15"},
                 {16, "f16n0.txt", "Error: Monash ASCII file. INFTYP=16"}};
    for (const F& f : fails) {
        SCOPED_TRACE(f.fmt);
        preptest::install();
        spectest::installHooks();
        SWITCH.INFTYP = f.fmt;
        READSP(f.file, 2, ilast, st);
        EXPECT_NE(st, 0);
        ASSERT_FALSE(spectest::hookLog().errmsgs.empty());
        EXPECT_EQ(spectest::hookLog().errmsgs.back(), f.msg);
        EXPECT_TRUE(SPCLST.SPNAME(2).isBlank());
    }
}

}  // namespace

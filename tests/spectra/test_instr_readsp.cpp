// READSP with the instrument formats: the channel-count question, the three
// layouts of format 13, normalisation and the after-treatment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "prep_testutil.h"
#include "runtime/recio.h"
#include "runtime/recio_status.h"
#include "runtime/status.h"
#include "blocks/shellblk.h"
#include "spechooks.h"
#include "spectra/readsp.h"
#include "spectra/selcal.h"
#include "blocks/spclst.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shellquote.h"

namespace {

// On the headless text screen, in the test's own directory: the dialogues
// and the header editor are answered with keys.
class InstrReadsp : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();  // the blocks reset, the program's start values
        IOUNIT.IUNIT = 3;
        preptest::install();
        spectest::installHooks();  // messages and questions
        spectest::watchHeaderForms(host());
        ASSERT_TRUE(preptest::runPython("instr_fixtures.py", shq(dir.string())));
    }
    void TearDown() override {
        expectKeysUsed();
        spectest::removeHooks();
        preptest::remove();
        ioCloseAll();
        resetSpclst();
        ShellKeys::TearDown();
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    // Keys of a header form of an entry without a step: Esc (refused), a
    // step of 0.1 mm/s, Esc.
    static inline const std::vector<int> kGiveStep = {27, '0', '.', '1', 27};
    // Every key pressed was read (at most the last key-up left).
    void expectKeysUsed() { EXPECT_LE(host().pending(), 1u) << "keys left unread"; }
    using ShellKeys::press;
    void press(const std::vector<int>& codes) {
        for (int c : codes) pressCode(c);
    }
};

TEST_F(InstrReadsp, FreeFormatCountsAreNormalisedAndEdited) {
    SWITCH.INFTYP = 4;
    press({'2', '5', '6', 13});  // the channel count
    press(preptest::keepSawtoothKeys());
    press(kGiveStep);  // the header form wants a step
    int4 ilast = 0, st = 1;
    READSP("f4.txt", 2, ilast, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(ilast, 2);
    const auto& s = SPCLST;
    EXPECT_EQ(s.IHDR(1, 2), 256);
    EXPECT_EQ(s.IHDR(5, 2), 4);
    EXPECT_EQ(s.RHDR(5, 2), -3.0f);
    EXPECT_EQ(s.SPNAME(2), "f4.txt");
    // The header form of slot 2 showed the entry as read; left without a
    // step, it said so and stayed open.
    ASSERT_EQ(spectest::hookLog().formTitles(), (std::vector<std::string>{"f4.txt", "f4.txt"}));
    EXPECT_EQ(spectest::hookLog().forms[0].intSlot(1), "256");
    EXPECT_EQ(spectest::hookLog().forms[0].intSlot(5), "4");
    EXPECT_EQ(spectest::hookLog().errmsgs,
              std::vector<std::string>{"Step must be strictly positive!"});
    EXPECT_EQ(s.RHDR(7, 2), 0.1f);
    EXPECT_EQ(spectest::hookLog().messages[0], "How many points in spectrum?");
    // Counts rebuilt from the normalised values give the file's counts.
    auto e = preptest::readExpect(file("f4.txt.expect"));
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
    press({27});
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
        std::vector<int> formKeys;  // keys of the header form
    } cases[] = {{"f13r.txt", "raw two", true, kGiveStep},
                 {"f13p.txt", "fold 2", false, kGiveStep},
                 {"f13f.txt", "cal 2", false, {27}}};
    int slot = 1;
    for (const C& c : cases) {
        SCOPED_TRACE(c.file);
        preptest::install();
        spectest::installHooks();
        if (c.fold) press(preptest::foldKeys(6));
        press(c.formKeys);
        SWITCH.INFTYP = 13;
        int4 ilast = 0, st = 1;
        READSP(c.file, slot, ilast, st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(SPCLST.SPCOMM(1, slot), c.line1);
        EXPECT_EQ(SPCLST.IHDR(5, slot), 13);
        EXPECT_NE(SPCLST.RHDR(4, slot), 0.0f);
        expectKeysUsed();
        ASSERT_FALSE(spectest::hookLog().forms.empty());
        for (const auto& f : spectest::hookLog().forms) EXPECT_EQ(f.title, c.file);
        EXPECT_EQ(spectest::hookLog().forms[0].intSlot(5), "13");
        ++slot;
    }
    EXPECT_EQ(SPCLST.RHDR(7, 3), 0.0421f);
    // A file none of the three reads: why (of the layout read furthest,
    // naming the file), then the failure message.
    spectest::hookLog().errmsgs.clear();
    SWITCH.INFTYP = 13;
    int4 ilast = 0, st = 0;
    READSP("f4.txt", 4, ilast, st);
    EXPECT_NE(st, 0);
    ASSERT_EQ(spectest::hookLog().errmsgs.size(), 2u);
    EXPECT_NE(spectest::hookLog().errmsgs[0].find("f4.txt"), std::string::npos);
    EXPECT_EQ(spectest::hookLog().errmsgs[1], "Error loading CMU file. INFTYP=13");
    EXPECT_TRUE(SPCLST.SPNAME(4).isBlank());
}

// A raw format-13 file whose preparation is cancelled or fails is not read
// again as a folded spectrum (its first data record taken for a comment
// line): the read ends with the preparation's status and stores nothing.
TEST_F(InstrReadsp, FormatThirteenStopsWhenThePreparationEnds) {
    // A calibration log of one calibration, for the list of calibrations.
    CalRecord cal;
    cal.year = 26;
    cal.month = 12;
    cal.day = 1;
    cal.name = "fe.b";
    cal.scale = "AA";
    cal.zero = 128.5f;
    cal.step = 0.04f;
    cal.fp = 256.5f;
    for (int i = 1; i <= kCalLines; ++i) cal.lines(i) = real(20 * i);
    const std::string logFile = dataFile("cal.log");
    std::filesystem::create_directories(std::string(trimRight(CFGPTH.DATADIR.view())));
    struct C {
        const char* what;
        std::vector<int> keys;
        bool withLog;  // a calibration log to choose from
        int4 status;
    } cases[] = {
        {"Esc in the fold window", preptest::foldKeys(0), false, -999},
        {"Esc at the previous-calibration question", {'n', 27}, false, -999},
        // back at the question, Esc
        {"Esc in the list of calibrations", {'n', 'y', 27, 27}, true, -999},
        {"no calibration log to read", {'n', 'y'}, false, Io::kOpenFail},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        preptest::install();
        spectest::installHooks();
        std::filesystem::remove(logFile);
        if (c.withLog)
            std::ofstream(logFile) << calHeaderRecord(cal) << "\n"
                                   << calLineRecord(cal, 1) << "\n"
                                   << calLineRecord(cal, 2) << "\n";
        press(c.keys);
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
    press({27});  // leaves the header form
    int4 ilast = 0, st = 1;
    READSP("f17.txt", 1, ilast, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(SPCLST.Y(1, 1), 4.0f);
    EXPECT_EQ(SPCLST.IHDR(10, 1), 4000);
    EXPECT_EQ(SPCLST.IHDR(5, 1), 17);
    EXPECT_EQ(SPCLST.SIG(1, 1), 2.0f);  // sqrt of the value
    EXPECT_EQ(SPCLST.VEL(3, 1), 3.0f);
    ASSERT_EQ(spectest::hookLog().formTitles(), std::vector<std::string>{"f17.txt"});
    EXPECT_EQ(spectest::hookLog().forms[0].intSlot(10), "4000");
}

TEST_F(InstrReadsp, ScalerFileAndReaderFailureMessages) {
    SWITCH.INFTYP = 7;
    spectest::hookLog().answers.push_back(true);
    press(preptest::foldKeys(3));
    press(kGiveStep);
    int4 ilast = 0, st = 1;
    READSP("f7.mcs", 1, ilast, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(SPCLST.IHDR(1, 1), 512);
    EXPECT_EQ(SPCLST.RHDR(5, 1), -1.0f);
    EXPECT_EQ(SPCLST.SPCOMM(1, 1), "Iron foil 25 um, 10 mm/s");
    expectKeysUsed();
    ASSERT_FALSE(spectest::hookLog().forms.empty());
    EXPECT_EQ(spectest::hookLog().forms[0].title, "f7.mcs");
    EXPECT_EQ(spectest::hookLog().forms[0].intSlot(1), "512");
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

// Esc in a question of an instrument reader or of its preparation (the
// overflow question, the first question of the folding or the single-ramp
// dialogue) cancels the load: status -999, no failure message, and the list
// entry that was there stays as it was.
TEST_F(InstrReadsp, EscapeInAReadersQuestionIsACancelNotAnError) {
    struct C {
        int fmt;
        const char* file;
        std::vector<int> keys;
        bool fold;  // "Fold data ?" answered yes
    } cases[] = {
        {4, "f4.txt", {'2', '5', '6', 13, 27}, true},  {5, "f5.txt", {'1', '2', '8', 13, 27}, true},
        {6, "f6.txt", {'1', '0', '0', 13, 27}, false}, {7, "f7.mcs", {27}, true},
        {8, "f8.can", {27}, true},                     {9, "f9.can", {27}, true},
        {10, "f10.txt", {27}, false},                  {11, "f11.txt", {27}, true},
        {12, "f12.txt", {27}, false},                  {13, "f13r.txt", {27}, false},
        {15, "f15.txt", {27}, false},                  {16, "f16.txt", {27}, false},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.fmt);
        preptest::install();
        spectest::installHooks();
        if (c.fold) spectest::hookLog().answers.push_back(true);
        SPCLST.SPNAME(1) = "kept";
        SPCLST.IHDR(1, 1) = 7;
        SPCLST.Y(1, 1) = 0.5f;
        SPCLST.NSPEC = 1;
        press(c.keys);
        SWITCH.INFTYP = c.fmt;
        int4 ilast = 0, st = 0;
        READSP(c.file, 1, ilast, st);
        EXPECT_EQ(st, St::kEscCancelled);
        EXPECT_TRUE(spectest::hookLog().errmsgs.empty())
            << spectest::hookLog().errmsgs.front();
        expectKeysUsed();
        EXPECT_EQ(SPCLST.SPNAME(1), "kept");
        EXPECT_EQ(SPCLST.IHDR(1, 1), 7);
        EXPECT_EQ(SPCLST.Y(1, 1), 0.5f);
        EXPECT_EQ(SPCLST.NSPEC, 1);
    }
}

// A free-format file that cannot be read as the values asked for: the
// refusal names the file, the line and what was expected there (or where
// the file ended), then the format's failure message; the list is unchanged.
TEST_F(InstrReadsp, FreeFormatRefusalNamesTheLine) {
    std::ofstream(file("lab0.txt")) << "0.0000 706950\n1.0000 706951\n";
    {
        std::ofstream f(file("word.txt"));
        for (int i = 1; i <= 6; ++i) f << 1000 + i << "\n";
        f << "12 counts\n";
    }
    {
        std::ofstream f(file("short.txt"));
        for (int i = 1; i <= 100; ++i) f << 5000 + i << "\n";
    }
    std::ofstream(file("vel.txt")) << "-1.0 0.5\n-0.9 0.4\n-0.8 x.y\n";
    std::ofstream(file("pairs.txt")) << "1 10\n2 20\n3\n";
    std::ofstream(file("rep4.txt")) << "1 2\n4*abc\n";
    std::ofstream(file("rep5.txt")) << "2*7.5\n";
    struct C {
        int fmt;
        const char* file;
        const char* count;
        const char* msg;
    } cases[] = {
        {5, "lab0.txt", "2",
         "~Error~:  lab0.txt, line 1: an integer channel label expected, found \"0.0000\"."},
        {4, "word.txt", "8", "~Error~:  word.txt, line 7: a count expected, found \"counts\"."},
        {4, "short.txt", "256", "~Error~:  short.txt ends at line 100 after 100 of the 256 values asked for."},
        {6, "vel.txt", "4", "~Error~:  vel.txt, line 3: an absorption expected, found \"x.y\"."},
        {5, "pairs.txt", "3", "~Error~:  pairs.txt ends at line 3 after 5 of the 6 values asked for."},
        // repeat counts: the value looked at in each kind of place it fills
        {4, "rep4.txt", "6", "~Error~:  rep4.txt, line 2: a count expected, found \"abc\"."},
        {5, "rep5.txt", "1",
         "~Error~:  rep5.txt, line 1: an integer channel label expected, found \"7.5\"."},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.file);
        spectest::installHooks();
        SPCLST.SPNAME(1) = "kept";
        SPCLST.IHDR(1, 1) = 7;
        SPCLST.Y(1, 1) = 0.5f;
        SPCLST.NSPEC = 1;
        for (const char* p = c.count; *p; ++p) pressCode(*p);
        pressCode(13);
        SWITCH.INFTYP = c.fmt;
        int4 ilast = 0, st = 0;
        READSP(c.file, 1, ilast, st);
        EXPECT_NE(st, 0);
        const auto& e = spectest::hookLog().errmsgs;
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0], c.msg);
        EXPECT_EQ(e[1], "Error loading free format file. INFTYP = " + std::to_string(c.fmt));
        EXPECT_EQ(SPCLST.SPNAME(1), "kept");
        EXPECT_EQ(SPCLST.IHDR(1, 1), 7);
        EXPECT_EQ(SPCLST.Y(1, 1), 0.5f);
    }
}

// A free-format file holding more values than were read (a 1024-line file
// read as 512 channels, a two-column file read as counts only, comma
// decimals splitting every value in two) loads what was read and says how
// many values were left; a file of exactly the values read says nothing.
TEST_F(InstrReadsp, FreeFormatFileWithMoreValuesSaysHowMany) {
    std::vector<double> c(1024);
    for (int i = 0; i < 1024; ++i) c[std::size_t(i)] = 20000 + 37 * ((i * 7919) % 101);
    {
        std::ofstream f(file("long.txt"));
        for (double v : c) f << v << "\n";
        std::ofstream g(file("twocol.txt"));
        for (int i = 0; i < 256; ++i) g << i + 1 << " " << c[std::size_t(i)] << "\n";
        std::ofstream h(file("comma.txt"));
        for (int i = 0; i < 256; ++i) h << c[std::size_t(i)] << ",0\n";
        std::ofstream k(file("exact.txt"));
        for (int i = 0; i < 256; ++i) k << c[std::size_t(i)] << "\n";
        std::ofstream m(file("pairs.txt"));
        for (int i = 0; i < 300; ++i) m << i << " " << c[std::size_t(i)] << "\n";
        // repeat counts, one far larger than any file could spell out
        std::ofstream r(file("rep.txt"));
        r << "100*21000 56*20500 100*21000 999999999*5\n";
    }
    struct C {
        int fmt;
        const char* file;
        int n;
        std::vector<double> first;  // the counts of channels 1..3 as read
        const char* msg;            // nullptr: no message
    } cases[] = {
        {4, "long.txt", 512, {c[0], c[1], c[2]},
         "~Warning~:  long.txt holds 512 more values than the 512 read."},
        {4, "twocol.txt", 256, {1, c[0], 2},
         "~Warning~:  twocol.txt holds 256 more values than the 256 read."},
        {4, "comma.txt", 256, {c[0], 0, c[1]},
         "~Warning~:  comma.txt holds 256 more values than the 256 read."},
        {5, "pairs.txt", 256, {c[0], c[1], c[2]},
         "~Warning~:  pairs.txt holds 88 more values than the 512 read (256 pairs)."},
        {4, "exact.txt", 256, {c[0], c[1], c[2]}, nullptr},
        {4, "rep.txt", 256, {21000, 21000, 21000},
         "~Warning~:  rep.txt holds 999999999 more values than the 256 read."},
    };
    int slot = 1;
    for (const C& k : cases) {
        SCOPED_TRACE(k.file);
        preptest::install();
        spectest::installHooks();
        for (char ch : std::to_string(k.n)) pressCode(ch);
        pressCode(13);
        press(preptest::keepSawtoothKeys());
        press(kGiveStep);
        SWITCH.INFTYP = k.fmt;
        int4 ilast = 0, st = 1;
        READSP(k.file, slot, ilast, st);
        ASSERT_EQ(st, 0);
        const auto& s = SPCLST;
        EXPECT_EQ(s.IHDR(1, slot), k.n);
        for (int i = 1; i <= 3; ++i)
            EXPECT_NEAR(s.RHDR(4, slot) * s.Y(i, slot) + s.RHDR(3, slot), k.first[std::size_t(i - 1)],
                        0.05)
                << i;
        auto e = spectest::hookLog().errmsgs;
        e.erase(std::remove(e.begin(), e.end(), "Step must be strictly positive!"), e.end());
        if (k.msg) {
            ASSERT_EQ(e.size(), 1u);
            EXPECT_EQ(e[0], k.msg);
        } else {
            EXPECT_TRUE(e.empty()) << e.front();
        }
        expectKeysUsed();
        ++slot;
    }
}

// A spectrum exported as one line (1024 seven-digit counts with ", " take
// 9216 characters) is counted whole: what is left after the values read is
// said with its true count, and a refusal names the true line and count.
TEST_F(InstrReadsp, FreeFormatLongLinesAreReadWhole) {
    auto line = [](int first, int count, bool pairs) {
        std::string l;
        for (int i = first; i < first + count; ++i) {
            if (pairs) l += std::to_string(i) + ", ";
            l += std::to_string(2000000 + (i * 7919) % 100000) + ", ";
        }
        return l;
    };
    std::ofstream(file("one2048.txt")) << line(0, 2048, false) << "\n";
    std::ofstream(file("pairs2048.txt")) << line(0, 2048, true) << "\n";
    std::ofstream(file("two1024.txt")) << line(0, 1024, false) << "\n" << line(1024, 1024, false) << "\n";
    std::ofstream(file("rep10.txt")) << "1000*2000000 24*2100000 1234567890*5\n";
    std::ofstream(file("one1500.txt")) << line(0, 1500, false) << "\n";
    std::ofstream(file("two1000.txt")) << line(0, 1000, false) << "\n" << line(1000, 1000, false) << "\n\n";
    std::ofstream(file("bad1100.txt")) << line(0, 1100, false) << "2000000x\n";
    ASSERT_EQ(line(0, 1024, false).size(), 9216u);
    struct C {
        int fmt;
        const char* file;
        int n;
        const char* msg;
    } loads[] = {
        {4, "one2048.txt", 1024, "~Warning~:  one2048.txt holds 1024 more values than the 1024 read."},
        {5, "pairs2048.txt", 1024,
         "~Warning~:  pairs2048.txt holds 2048 more values than the 2048 read (1024 pairs)."},
        {4, "two1024.txt", 1024, "~Warning~:  two1024.txt holds 1024 more values than the 1024 read."},
        // repeat counts of ten or more digits count as their value
        {4, "rep10.txt", 1024,
         "~Warning~:  rep10.txt holds 1234567890 more values than the 1024 read."},
    };
    int slot = 1;
    for (const C& k : loads) {
        SCOPED_TRACE(k.file);
        preptest::install();
        spectest::installHooks();
        for (char ch : std::to_string(k.n)) pressCode(ch);
        pressCode(13);
        press(preptest::keepSawtoothKeys());
        press(kGiveStep);
        SWITCH.INFTYP = k.fmt;
        int4 ilast = 0, st = 1;
        READSP(k.file, slot, ilast, st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(SPCLST.IHDR(1, slot), k.n);
        auto e = spectest::hookLog().errmsgs;
        e.erase(std::remove(e.begin(), e.end(), "Step must be strictly positive!"), e.end());
        EXPECT_EQ(e, std::vector<std::string>{k.msg});
        expectKeysUsed();
        ++slot;
    }
    struct F {
        const char* file;
        const char* count;
        const char* msg;
    } fails[] = {
        {"one1500.txt", "2000",
         "~Error~:  one1500.txt ends at line 1 after 1500 of the 2000 values asked for."},
        {"two1000.txt", "2048",
         "~Error~:  two1000.txt ends at line 2 after 2000 of the 2048 values asked for."},
        {"bad1100.txt", "1101",
         "~Error~:  bad1100.txt, line 1: a count expected, found \"2000000x\"."},
    };
    for (const F& f : fails) {
        SCOPED_TRACE(f.file);
        spectest::installHooks();
        SPCLST.SPNAME(1) = "kept";
        SPCLST.IHDR(1, 1) = 7;
        SPCLST.NSPEC = 1;
        for (const char* p = f.count; *p; ++p) pressCode(*p);
        pressCode(13);
        SWITCH.INFTYP = 4;
        int4 ilast = 0, st = 0;
        READSP(f.file, 1, ilast, st);
        EXPECT_NE(st, 0);
        const auto& e = spectest::hookLog().errmsgs;
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0], f.msg);
        EXPECT_EQ(SPCLST.SPNAME(1), "kept");
        EXPECT_EQ(SPCLST.IHDR(1, 1), 7);
    }
}

}  // namespace

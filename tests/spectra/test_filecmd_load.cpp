// Data Load, Data Save and List Save driven by keys on the headless host,
// with fixture files from an independent writer and files read back by numpy.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "filecmd_fixture.h"
#include "spectra/readsp.h"

namespace {
bool near(float a, float b, float rel) { return std::fabs(a - b) <= rel * std::fabs(b) + 1e-6f; }
}  // namespace

// One name in each of the program's own formats: the entries, values and
// names the fixtures meant, the last one current, the panel showing them.
TEST_F(FileCmdTest, LoadSingleNamesInFormatsOneToThree) {
    auto& s = SPCLST;
    struct Case {
        int fmt;
        const char* name;
        int n;
    };
    const Case cases[] = {{1, "plain1.b", 1024}, {2, "packed1.b", 1024}, {3, "text1.dat", 5}};
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++k;
        SWITCH.INFTYP = c.fmt;
        typeLine(c.name);
        files(1);
        ASSERT_EQ(s.NSPEC, k);
        EXPECT_EQ(s.ICUR, k);
        EXPECT_EQ(s.SPNAME(k), c.name);
        EXPECT_EQ(s.IHDR(1, k), c.n);
        EXPECT_EQ(s.IHDR(5, k), c.fmt);
        EXPECT_TRUE(onScreen(c.name));
    }
    const auto v1 = expected("plain1.b");
    const auto v2 = expected("packed1.b");
    ASSERT_EQ(v1.size(), 1024u);
    ASSERT_EQ(v2.size(), 1024u);
    for (int i = 1; i <= 1024; ++i) {
        EXPECT_EQ(s.Y(i, 1), v1[std::size_t(i - 1)]) << i;
        EXPECT_TRUE(near(s.Y(i, 2), v2[std::size_t(i - 1)], 1e-6f)) << i;
    }
    const float t[5] = {0.125f, -0.015f, 3.0f, 4.0f, 5.0f};
    for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(s.Y(i, 3), t[i - 1]);
    EXPECT_FLOAT_EQ(s.RHDR(7, 3), 0.0375f);
    EXPECT_EQ(CFGPTH.SPECMASK, "*.b");  // a single name leaves the proposal
}

// A pattern opens the selection window; two files chosen give the entries of
// both (one and three), the last one current; the pattern becomes the proposal.
TEST_F(FileCmdTest, PatternLoadsTheChosenFiles) {
    namespace fs = std::filesystem;
    fs::create_directory(dir / "sel");
    copy("plain1.b", "sel/a.b");
    copy("plain3.b", "sel/B.B");
    copy("text1.dat", "sel/c.dat");
    SWITCH.INFTYP = 1;
    SWITCH.SYSTEM = true;
    // The window: its title, the names matched case-insensitively, sorted.
    typeLine("sel/*.b");
    enter();
    EXPECT_TRUE(runDry([] { files(1); }));
    EXPECT_TRUE(onScreen("sel/*.b"));
    EXPECT_TRUE(onScreen(">a.b"));
    EXPECT_TRUE(onScreen(" B.B"));
    EXPECT_FALSE(onScreen("c.dat"));
    EXPECT_EQ(SPCLST.NSPEC, 0);
    // Choose both, then Esc; the second and third entries of B.B carry file
    // versions above 3 and open the header editor, each left by Esc.
    typeLine("sel/*.b");
    press({13, 129, 13, 27, 27, 27});
    files(1);
    auto& s = SPCLST;
    EXPECT_EQ(s.NSPEC, 4);
    EXPECT_EQ(s.ICUR, 4);
    EXPECT_EQ(s.SPNAME(1), "sel/a.b");
    EXPECT_EQ(s.SPNAME(2), "alpha.dat");
    EXPECT_EQ(s.SPNAME(3), "beta");
    EXPECT_EQ(s.IHDR(1, 4), 5);
    EXPECT_EQ(CFGPTH.SPECMASK, "sel/*.b");
}

// Failures leave the list as it was: a missing name asks again (Esc leaves),
// a file that cannot be read, a chosen name too long for the list, a pattern
// that matches nothing.
TEST_F(FileCmdTest, FailedLoadsLeaveTheList) {
    namespace fs = std::filesystem;
    auto& s = SPCLST;
    SWITCH.INFTYP = 3;
    typeLine("text1.dat");
    files(1);
    ASSERT_EQ(s.NSPEC, 1);
    const real y1 = s.Y(1, 1);
    std::ofstream(dir / "bad.dat") << "not a spectrum\n";
    const std::string longDir(33, 'd');
    fs::create_directory(dir / longDir);
    copy("text1.dat", longDir + "/abcdefghij.dat");

    int bells = host().bells;
    typeLine("missing.dat");  // "No such file exists: missing.dat" until a key, then the prompt again
    press({' '});
    esc();
    files(1);
    EXPECT_EQ(host().bells, bells + 1);

    typeLine("bad.dat");
    files(1);
    bells = host().bells;
    typeLine(longDir + "/*.dat");  // the joined name has 48 characters: refused
    press({13, 27});
    files(1);
    EXPECT_EQ(host().bells, bells + 1);
    typeLine("none*.xyz");
    files(1);
    EXPECT_EQ(s.NSPEC, 1);
    EXPECT_EQ(s.ICUR, 1);
    EXPECT_EQ(s.Y(1, 1), y1);
    EXPECT_EQ(s.SPNAME(1), "text1.dat");
    EXPECT_EQ(s.SPNAME(2), "");
    EXPECT_EQ(CFGPTH.SPECMASK, "*.b");
}

// With 128 entries a load replaces entry 128 and says so.
TEST_F(FileCmdTest, LoadIntoAFullListReplacesTheLast) {
    auto& s = SPCLST;
    s.NSPEC = 128;
    s.ICUR = 5;
    s.SPNAME(128) = "old entry";
    s.SPNAME(127) = "kept";
    SWITCH.INFTYP = 3;
    const int bells = host().bells;
    typeLine("text1.dat");
    files(1);
    EXPECT_EQ(s.NSPEC, 128);
    EXPECT_EQ(s.ICUR, 128);
    EXPECT_EQ(s.SPNAME(128), "text1.dat");
    EXPECT_EQ(s.SPNAME(127), "kept");
    EXPECT_GT(host().bells, bells);
}

// An instrument format carries no header: the loaded entry opens the header
// editor, left with Esc.
TEST_F(FileCmdTest, InstrumentFormatOpensTheHeaderEditor) {
    {
        std::ofstream f(dir / "counts.txt");
        for (int i = 1; i <= 16; ++i) f << 1000 + i << "\n";
    }
    SWITCH.INFTYP = 4;
    typeLine("counts.txt");
    typeLine("16");  // the reader asks for the channel count
    type("nnnn");    // no folding, no previous calibration, no baseline removal, no iron
    EXPECT_TRUE(runDry([] { files(1); }));
    EXPECT_TRUE(onScreen("DATA HEADER OF counts.txt"));
    typeLine("counts.txt");
    typeLine("16");
    type("nnnn");
    // The file carries no velocity step: Esc is refused and the cursor put on
    // the step until one is typed.
    press({27, '0', '.', '1', 27});
    files(1);
    EXPECT_EQ(SPCLST.NSPEC, 1);
    EXPECT_FLOAT_EQ(SPCLST.RHDR(7, 1), 0.1f);
    EXPECT_EQ(SPCLST.IHDR(1, 1), 16);
    EXPECT_EQ(SWITCH.GETIW, 5);
}

// A damaged list file (plain or packed) is refused with a message on the
// message row that names the file and says why; the list stays as it was.
TEST_F(FileCmdTest, DamagedListFileIsRefusedWithItsReason) {
    auto& s = SPCLST;
    SWITCH.INFTYP = 1;
    typeLine("plain1.b");
    files(1);
    ASSERT_EQ(s.NSPEC, 1);
    const real y1 = s.Y(10, 1), a1 = s.RHDR(4, 1);
    const auto plain = spectest::readBytes((dir / "plain1.b").string());
    const auto packed = spectest::readBytes((dir / "packed1.b").string());
    auto put = [](std::vector<unsigned char> b, std::size_t at, const void* v) {
        std::memcpy(&b[at], v, 4);
        return b;
    };
    const float nan = std::nanf("");
    const int4 n2049 = 2049;
    struct Case {
        int fmt;
        const char* name;
        std::vector<unsigned char> bytes;
        const char* why;
    } cases[] = {
        {1, "cut.b", {plain.begin(), plain.begin() + 512 * 3 + 100}, "it ends inside its first entry"},
        {1, "head.b", {plain.begin(), plain.begin() + 512}, "it ends inside its first entry"},
        {1, "empty.b", {}, "the file is empty"},
        {1, "nancts.b", put(plain, 512 + 4 * 20, &nan), "a value is not a number"},
        {1, "nanarea.b", put(plain, 472 + 12, &nan), "a value is not a number"},
        {1, "nanstep.b", put(plain, 472 + 24, &nan), "a value is not a number"},
        {1, "n2049.b", put(plain, 432, &n2049), "channel count not within 0..1024"},
        {2, "pcut.b", {packed.begin(), packed.begin() + 512 * 2 + 7}, "it ends inside its first entry"},
        {2, "pnanarea.b", put(packed, 472 + 12, &nan), "a value is not a number"},
        {2, "pn2049.b", put(packed, 432, &n2049), "channel count not within 0..1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spectest::writeBytes((dir / c.name).string(), c.bytes.data(), c.bytes.size());
        SWITCH.INFTYP = c.fmt;
        clearMessages();
        typeLine(c.name);
        // The message row as it stands at each event the program takes; a
        // pointer move arrives while the message is shown.
        static std::vector<std::string> seen;
        seen.clear();
        host().on_take = [](const HostEvent&) { seen.push_back(trimmed(row(1))); };
        host().pushAt(host().ticks() + 300, HeadlessHost::mouse(HostEvent::MouseMove, 5, 5));
        files(1);
        host().on_take = nullptr;
        const std::string want =
            "Error:  List file not read (" + std::string(c.why) + "): " + c.name;
        EXPECT_NE(std::find(seen.begin(), seen.end(), want), seen.end())
            << (seen.empty() ? std::string("nothing seen") : seen.back());
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_EQ(s.NSPEC, 1);
        EXPECT_EQ(s.ICUR, 1);
        EXPECT_EQ(s.SPNAME(1), "plain1.b");
        EXPECT_EQ(s.Y(10, 1), y1);
        EXPECT_EQ(s.RHDR(4, 1), a1);
        EXPECT_TRUE(s.SPNAME(2).isBlank());
    }
}

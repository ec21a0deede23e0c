// Parm Load and Parm Save driven by keys on the headless host, on the
// program's supplied iron-calibration parameter file.
#include "filecmd_fixture.h"
#include <sys/stat.h>

#include "blocks/partab.h"

class ParmCmdTest : public FileCmdTest {
protected:
    void SetUp() override {
        FileCmdTest::SetUp();
        std::filesystem::copy_file(spectest::sourceDir() + "/data/femetl4.spi", dir / "fe4.spi");
        std::ofstream(dir / "bad.spi") << "this is not a parameter file\n";
    }
};

TEST_F(ParmCmdTest, LoadSaveAndLoadAgain) {
    auto& p = PARTAB;
    // Nothing to save yet.
    const int bells = host().bells;
    files(7);
    EXPECT_EQ(host().bells, bells + 1);
    typeLine("fe4.spi");
    files(5);
    ASSERT_TRUE(SWITCH.HAVEPAR);
    EXPECT_EQ(p.PARIN, "fe4.spi");
    const int nsub = p.NSUB();
    const real v = p.LOCPAR.VAL(1, 1);
    const auto name = p.LOCPAR.NAME(1, 1);
    EXPECT_GT(nsub, 0);
    // Save under a new name (proposal: the loaded file), then load that.
    typeLine("copy.spi");
    files(7);
    EXPECT_EQ(p.PARIN, "copy.spi");
    ASSERT_TRUE(std::filesystem::exists(dir / "copy.spi"));
    p.LOCPAR.VAL(1, 1) = -123.0f;
    typeLine("copy.spi");
    files(5);
    EXPECT_EQ(p.NSUB(), nsub);
    EXPECT_EQ(p.LOCPAR.VAL(1, 1), v);
    EXPECT_EQ(p.LOCPAR.NAME(1, 1), name);
    // Saving over the loaded file asks; No leaves it and the name.
    const auto before = spectest::readBytes((dir / "copy.spi").string());
    enter();
    type("n");
    files(7);
    EXPECT_EQ(spectest::readBytes((dir / "copy.spi").string()), before);
}

// A file that cannot be read: no parameter set, no table, and the prompt again
// with the failed name; Esc leaves.
TEST_F(ParmCmdTest, UnreadableFileClearsTheSet) {
    SWITCH.HAVEPAR = true;
    SWITCH.HAVETAB = true;
    SPCLST.NSPEC = 1;
    SPCLST.SPNAME(1) = "entry1";
    SPCLST.IHDR(1, 1) = 16;
    flagForTable(1);
    FITTAB.NTAB = 2;
    SPCLST.INTAB(1) = SPCLST.INTAB(2) = true;
    typeLine("bad.spi");
    EXPECT_TRUE(runDry([] { files(5); }));
    EXPECT_FALSE(SWITCH.HAVEPAR);
    EXPECT_FALSE(SWITCH.HAVETAB);
    EXPECT_EQ(FITTAB.NTAB, 0);
    EXPECT_FALSE(SPCLST.INTAB(1));
    EXPECT_FALSE(SPCLST.INTAB(2));
    EXPECT_NE(row(1).find("bad.spi"), std::string::npos);
    // A directory picked in the window counts as a file that cannot be read.
    std::filesystem::create_directory(dir / "dir.spi");
    typeLine("d*.spi");
    press({13, 27});
    files(5);
    EXPECT_FALSE(SWITCH.HAVEPAR);
}

// With a fit table the baselines keep their values, codes and names; the
// table is rebuilt.
TEST_F(ParmCmdTest, TableBaselinesSurviveTheLoad) {
    auto& p = PARTAB;
    SWITCH.HAVETAB = true;
    SPCLST.NSPEC = 1;
    SPCLST.SPNAME(1) = "entry1";
    SPCLST.IHDR(1, 1) = 16;
    flagForTable(1);
    for (int s = 1; s <= 2; ++s) {
        p.BASPAR.VAL(1, s) = 0.25f * real(s);
        p.BASPAR.KON(1, s) = s;
        p.BASPAR.NAME(1, s) = "base" + std::to_string(s);
    }
    typeLine("fe4.spi");
    files(5);
    ASSERT_TRUE(SWITCH.HAVEPAR);
    EXPECT_TRUE(tableHoldsOnly(1));
    for (int s = 1; s <= 2; ++s) {
        EXPECT_EQ(p.BASPAR.VAL(1, s), 0.25f * real(s));
        EXPECT_EQ(p.BASPAR.KON(1, s), s);
        EXPECT_EQ(p.BASPAR.NAME(1, s), "base" + std::to_string(s));
    }
}

// A pattern offers the parameter files of the data directory after the
// matching names; the chosen one loads with its directory.
TEST_F(ParmCmdTest, PatternOffersTheDataDirectory) {
    std::filesystem::create_directory(dir / "qor");
    std::filesystem::copy_file(dir / "fe4.spi", dir / "qor" / "iron.spi");
    CFGPTH.DATADIR = "qor/";
    CFGPTH.LDATA = 4;
    // Matches: bad.spi, fe4.spi; then qor/iron.spi.
    // The proposal "*.pi" matches nothing here, but the window still offers
    // the data directory's files; Esc chooses none and nothing is loaded.
    press({13, 27});
    files(5);
    EXPECT_FALSE(SWITCH.HAVEPAR);
    typeLine("*.spi");
    press({129, 129, 13});
    files(5);
    ASSERT_TRUE(SWITCH.HAVEPAR);
    EXPECT_EQ(PARTAB.PARIN, "qor/iron.spi");
}

// The data directory under a long home: its parameter files are offered and
// load whatever the length of the joined name; the loaded set keeps the
// file's name when the whole does not fit the name field.  Started in the
// data directory, each file is offered once, by its name.
TEST_F(ParmCmdTest, DataDirectoryUnderALongHome) {
    namespace fs = std::filesystem;
    const fs::path qor = dir / "home" / "firstname.lastname.of.a.physicist" / "TAV" / "QOR";
    fs::create_directories(qor);
    fs::copy_file(dir / "fe4.spi", qor / "iron.spi");
    CFGPTH.DATADIR = qor.string() + "/";
    CFGPTH.LDATA = int(CFGPTH.DATADIR.lenTrim());
    ASSERT_GT(CFGPTH.LDATA + 8, 40);
    // From the test directory: bad.spi, fe4.spi, then the data directory's iron.spi.
    typeLine("*.spi");
    press({129, 129, 13});
    files(5);
    ASSERT_TRUE(SWITCH.HAVEPAR);
    EXPECT_EQ(PARTAB.PARIN, "iron.spi");
    // In the data directory: iron.spi once (Down past it stays on it).
    SWITCH.HAVEPAR = false;
    fs::current_path(qor);
    std::ofstream("bad.spi") << "not a parameter file\n";
    typeLine("*.spi");
    press({129, 129, 129, 13});
    files(5);
    ASSERT_TRUE(SWITCH.HAVEPAR);
    EXPECT_EQ(PARTAB.PARIN, "iron.spi");
    fs::current_path(dir);
}

// A name that leads to no regular file of bounded size (a FIFO with no
// writer, /dev/zero, an overlong file) is refused at once with its name:
// nothing waits or grows, the loaded set and the table stay as they were,
// and the prompt comes again.
TEST_F(ParmCmdTest, ANameThatIsNoRegularFileIsRefusedByNameKeepingTheSet) {
    static std::vector<std::string> errs;
    MSGTAP.errmsg = [](std::string_view t) { errs.emplace_back(t); };
    typeLine("fe4.spi");
    files(5);
    ASSERT_TRUE(SWITCH.HAVEPAR);
    SWITCH.HAVETAB = true;
    SPCLST.NSPEC = 1;
    SPCLST.SPNAME(1) = "entry1";
    SPCLST.IHDR(1, 1) = 16;
    flagForTable(1);
    FITTAB.NTAB = 1;
    const PartabBlock before = PARTAB;
    const std::filesystem::path d = dir;
    ASSERT_EQ(::mkfifo((d / "fifo.spi").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", d / "zero.spi");
    std::ofstream(d / "huge.spi") << "x";
    std::filesystem::resize_file(d / "huge.spi", 3u << 20);
    const struct {
        const char* name;
        const char* problem;
    } cases[] = {
        {"fifo.spi", "not a regular file"},
        {"zero.spi", "not a regular file"},
        {"huge.spi", "larger than 1 MB"},
    };
    for (const auto& c : cases) {
        errs.clear();
        typeLine(c.name);
        EXPECT_TRUE(runDry([] { files(5); })) << c.name;  // the prompt again
        ASSERT_EQ(errs.size(), 1u) << c.name;
        EXPECT_EQ(errs[0], std::string("~Error~:  Parameter file ") + c.name + " " + c.problem + "!");
        EXPECT_TRUE(SWITCH.HAVEPAR) << c.name;
        EXPECT_TRUE(SWITCH.HAVETAB) << c.name;
        EXPECT_EQ(FITTAB.NTAB, 1) << c.name;
        EXPECT_TRUE(SPCLST.INTAB(1)) << c.name;
        EXPECT_EQ(std::memcmp(&PARTAB, &before, sizeof before), 0) << c.name;
        EXPECT_EQ(PARTAB.PARIN, "fe4.spi") << c.name;
    }
    MSGTAP.errmsg = nullptr;
}

// Parm Save under a name typed with characters outside ASCII writes nothing
// under another name.
TEST_F(ParmCmdTest, SaveUnderANameWithCharactersOutsideAsciiWritesNothing) {
    typeLine("fe4.spi");
    files(5);
    ASSERT_TRUE(SWITCH.HAVEPAR);
    std::vector<std::string> before;
    for (const auto& e : std::filesystem::directory_iterator(dir)) before.push_back(e.path().filename());
    type("\xfcmlaut \xf1 \x80.out");
    enter();
    press({' '});
    esc();
    files(7);
    std::vector<std::string> after;
    for (const auto& e : std::filesystem::directory_iterator(dir)) after.push_back(e.path().filename());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_FALSE(std::filesystem::exists(dir / "mlaut  .out"));
    EXPECT_EQ(PARTAB.PARIN, "fe4.spi");
}

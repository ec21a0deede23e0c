// The File menu end to end: the format windows, Data Load and Data Save
// through the prompts, List Save and Change Dir, from the menu bar and the
// hot keys.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "blocks/partab.h"
#include "shell/topmnu.h"
#include "shell_fixture.h"

namespace {
// A spectrum of 4 channels in the program's text format.
void writeText(const std::string& name) {
    std::ofstream f(name);
    for (int j = 1; j <= 6; ++j) f << "comment " << j << "\n";
    f << "4 0 0 0 3\n0 0 0 0 0\n";
    f << "0 0 100 1000 0\n2.5 0.5 0 0 0\n";
    f << "0.5\n-0.25\n1\n2\n";
}
}  // namespace

class FileMenuTest : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();
        installShellHooks();
        writeText("t.dat");
    }
    void TearDown() override {
        ShellKeys::TearDown();
    }
    static bool onScreen(const std::string& text) {
        for (int r = 1; r <= 30; ++r)
            if (row(r).find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(FileMenuTest, LoadSaveListSaveAndChangeDir) {
    namespace fs = std::filesystem;
    auto& s = SPCLST;
    // Data Load: the format window (third row), then the name.
    press({'f', 'd', 129, 129, 13});
    type("t.dat");
    enter();
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    EXPECT_EQ(SWITCH.INFTYP, 3);
    ASSERT_EQ(s.NSPEC, 1);
    EXPECT_EQ(s.ICUR, 1);
    EXPECT_FLOAT_EQ(s.Y(2, 1), -0.25f);
    EXPECT_TRUE(onScreen("t.dat"));

    // Data Save in output format 4 through the window, then F3 again in the
    // same format without the window.
    press({'f', 't', 129, 129, 129, 13});
    type("o.txt");
    enter();
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    EXPECT_EQ(SWITCH.OUTTYP, 4);
    EXPECT_EQ(s.SPNAME(1), "o.txt");
    press({27, 27, 27, 171 + 2});
    type("p.txt");
    enter();
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    std::ifstream in("p.txt");
    std::string line;
    for (int j = 0; j < 10; ++j) std::getline(in, line);
    int ch = 0;
    long counts = 0;
    std::vector<std::pair<int, long>> got;
    while (in >> ch >> counts) got.emplace_back(ch, counts);
    // Counts rebuilt from area 1000 and baseline 100: 600, -150, 1100, 2100.
    const std::vector<std::pair<int, long>> want = {{1, 600}, {2, -150}, {3, 1100}, {4, 2100}};
    EXPECT_EQ(got, want);

    // Edit Data Header: the field slot 1 (real) of the current entry.
    press({'f', 'e', '7', 27});
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    EXPECT_FLOAT_EQ(s.RHDR(1, 1), 7.0f);
    EXPECT_EQ(SWITCH.GETIW, 5);

    // List Save, then Change Dir into a new directory.
    press({'f', 'l'});
    type("all.b");
    enter();
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    EXPECT_TRUE(fs::exists("all.b"));
    EXPECT_EQ(s.SPCOMM(6, 1), "listname = p.txt");
    fs::create_directory("sub");
    const auto base = fs::current_path();
    press({'f', 'c'});
    type("sub");
    enter();
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    EXPECT_EQ(fs::current_path(), base / "sub");
    fs::current_path(base);
}

// Parm Load and Parm Save from the Files menu: each asks for its file and
// does its own work (the set read, the set written under the new name).
TEST_F(FileMenuTest, ParmLoadAndParmSaveFromTheMenu) {
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(ZORVA_SOURCE_DIR) / "data" / "femetl4.spi", "fe4.spi");
    press({'f', 'r'});
    type("fe4.spi");
    enter();
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    ASSERT_TRUE(SWITCH.HAVEPAR);
    EXPECT_EQ(PARTAB.PARIN, "fe4.spi");
    const int nsub = PARTAB.NSUB();
    EXPECT_GT(nsub, 0);
    EXPECT_FALSE(fs::exists("copy.spi"));

    press({'f', 's'});
    type("copy.spi");
    enter();
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    ASSERT_TRUE(fs::exists("copy.spi"));
    EXPECT_EQ(PARTAB.PARIN, "copy.spi");
    EXPECT_EQ(PARTAB.NSUB(), nsub);
}

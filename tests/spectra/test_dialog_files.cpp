// The file-name prompt, the selection window and the directory change,
// driven by keys on the headless host.
#include "filecmd_fixture.h"
#include "spectra/getfil.h"

namespace {
struct Got {
    FText<40> name;
    int4 length = -1;
};
}  // namespace

class DialogFiles : public FileCmdTest {
protected:
    static Got getfil(bool write, std::string_view proposal) {
        Got g;
        g.name = proposal;
        GETFIL("Name:", write, g.name, g.length);
        return g;
    }
    // FILLST on PATTERN for up to N names.
    static std::vector<std::string> fillst(std::string_view pattern, int n, bool params = false) {
        static Arr1<FText<40>, 128> names;
        int4 got = n;
        FILLST(pattern, ZTextArray(names), got, params);
        std::vector<std::string> r;
        for (int i = 1; i <= got; ++i) r.push_back(names(i).trimmed());
        return r;
    }
};

TEST_F(DialogFiles, GetfilReadMode) {
    // Esc returns 0 whatever the field holds; Enter on an existing name its length.
    type("plain1.b");
    esc();
    EXPECT_EQ(getfil(false, "x").length, 0);
    enter();
    auto g = getfil(false, "plain1.b");
    EXPECT_EQ(g.length, 8);
    EXPECT_EQ(g.name, "plain1.b");
    // A pattern comes back as typed, unchecked.
    enter();
    g = getfil(false, "*.b");
    EXPECT_EQ(g.length, 3);
    EXPECT_EQ(g.name, "*.b");
    // A missing file: the error naming it stays until a key, then the prompt
    // again with the typed name.
    int bells = host().bells;
    typeLine("nosuch.b");
    EXPECT_TRUE(runDry([] { getfil(false, ""); }));
    EXPECT_EQ(host().bells, bells + 1);
    EXPECT_NE(row(1).find("No such file exists: nosuch.b"), std::string::npos) << row(1);
    bells = host().bells;
    typeLine("nosuch.b");
    press({' '});
    EXPECT_TRUE(runDry([] { getfil(false, ""); }));
    EXPECT_EQ(host().bells, bells + 1);
    EXPECT_EQ(trimmed(row(1)).substr(0, 5), "Name:");
    EXPECT_NE(row(1).find("nosuch.b"), std::string::npos);
    // The message row is cleared at the end.
    enter();
    getfil(false, "plain1.b");
    EXPECT_EQ(trimmed(row(1)), "");
}

TEST_F(DialogFiles, GetfilWriteMode) {
    // A new name needs no question.
    typeLine("new.b");
    auto g = getfil(true, "");
    EXPECT_EQ(g.length, 5);
    // An existing one asks; No gives 0, Yes the length.
    typeLine("plain1.b");
    type("n");
    EXPECT_EQ(getfil(true, "").length, 0);
    typeLine("plain1.b");
    type("y");
    EXPECT_EQ(getfil(true, "").length, 8);
    // A pattern opens the selection window with single choice: the first Enter
    // picks, then the overwrite question for the picked name.
    typeLine("pl*1.b");
    enter();
    EXPECT_TRUE(runDry([] { getfil(true, ""); }));
    EXPECT_NE(row(1).find("Write over existing file?"), std::string::npos);
    typeLine("pl*1.b");
    press({13, 'y'});
    g = getfil(true, "");
    EXPECT_EQ(g.name, "plain1.b");
    EXPECT_EQ(g.length, 8);
    // Esc in the window (nothing chosen) shows the prompt again.
    typeLine("pl*1.b");
    esc();
    EXPECT_TRUE(runDry([] { getfil(true, ""); }));
    EXPECT_EQ(trimmed(row(1)).substr(0, 5), "Name:");
}

TEST_F(DialogFiles, SelectionWindowColumnsAndKeys) {
    namespace fs = std::filesystem;
    fs::create_directory(dir / "many");
    for (int i = 0; i < 40; ++i) {
        char nm[32];
        std::snprintf(nm, sizeof nm, "many/f%02d.b", i);
        std::ofstream(dir / nm) << "x";
    }
    SWITCH.SYSTEM = true;
    // 40 names: two columns of 32 and 8; Right from entry 5 goes to entry 37,
    // Right from entry 10 stays.
    press({129, 129, 129, 129, 129, 130, 13});
    EXPECT_EQ(fillst("many/*.b", 1), std::vector<std::string>{"many/f37.b"});
    press({129, 129, 129, 129, 129, 129, 129, 129, 129, 129, 130, 13});
    EXPECT_EQ(fillst("many/*.b", 1), std::vector<std::string>{"many/f10.b"});
    // Left back from the second column; Up on entry 0 stays.
    press({130, 131, 128, 13});
    EXPECT_EQ(fillst("many/*.b", 1), std::vector<std::string>{"many/f00.b"});
    // Several names: Enter on a chosen one unchooses it; listing order.
    press({129, 129, 13, 128, 13, 129, 13, 27});
    EXPECT_EQ(fillst("many/*.b", 128), std::vector<std::string>{"many/f01.b"});
    // The window before the choice ends: the marks and names of both columns.
    press({13, 129});
    EXPECT_TRUE(runDry([] { fillst("many/*.b", 128); }));
    EXPECT_TRUE(onScreen(">f00.b"));
    EXPECT_TRUE(onScreen(" f39.b"));
    EXPECT_TRUE(onScreen("many/*.b"));
    // Nothing matching: no window, none chosen.
    EXPECT_TRUE(fillst("many/*.zz", 5).empty());
}

// More names than the window holds: the first 128 in sorted order, in a
// window wider and higher than the screen, which the library fits.
TEST_F(DialogFiles, SelectionWindowKeepsTheFirst128) {
    namespace fs = std::filesystem;
    fs::create_directory(dir / "lots");
    for (int i = 0; i < 140; ++i) {
        char nm[32];
        std::snprintf(nm, sizeof nm, "lots/g%03d.b", i);
        std::ofstream(dir / nm) << "x";
    }
    press({130, 130, 130, 129, 13});
    EXPECT_EQ(fillst("lots/*.b", 1), std::vector<std::string>{"lots/g097.b"});
    press({130, 130, 130, 130, 13});
    EXPECT_EQ(fillst("lots/*.b", 1), std::vector<std::string>{"lots/g096.b"});
}

TEST_F(DialogFiles, SelectionWindowOffersParameterFiles) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "data");
    for (const char* p : {"a.spi", "b.spi", "c.SPI"}) std::ofstream(dir / "data" / p) << "x";
    CFGPTH.DATADIR = "data/";
    CFGPTH.LDATA = 5;
    enter();
    EXPECT_EQ(fillst("plain1.b", 1, true), std::vector<std::string>{"plain1.b"});
    press({129, 129, 129, 13});
    EXPECT_EQ(fillst("plain1.b", 1, true), std::vector<std::string>{"data/c.SPI"});
}

// The data directory named another way than the pattern's directory part
// (relative, absolute, through a link): its parameter files are listed once,
// under the pattern's directory part; another data directory adds its own.
TEST_F(DialogFiles, SelectionWindowListsTheDataDirectoryOnce) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "other");
    for (const char* p : {"a.spi", "b.spi", "c.SPI"}) std::ofstream(dir / "data" / p) << "x";
    std::ofstream(dir / "other" / "z.spi") << "x";
    fs::create_directory_symlink(dir / "data", dir / "link");
    const std::string abs = (dir / "data").string() + "/";
    // The last name of the window, reached with Down past the end.
    struct Case {
        std::string cwd, datadir, pattern, last;
    };
    const std::vector<Case> cases = {
        {"data", "./", "*.spi", "c.SPI"},
        {"data", abs, "*.spi", "c.SPI"},
        {"data", abs, "a*.spi", "c.SPI"},
        {"data", (dir / "link").string() + "/", "*.spi", "c.SPI"},
        {"", "data/", "data/*.spi", "data/c.SPI"},
        {"", abs, "link/*.spi", "link/c.SPI"},
        {"other", abs, "*.spi", abs + "c.SPI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cwd + " | " + c.datadir + " | " + c.pattern);
        fs::current_path(dir / c.cwd);
        CFGPTH.DATADIR = c.datadir;
        CFGPTH.LDATA = int(c.datadir.size());
        press({129, 129, 129, 129, 129, 129, 129, 129, 13});
        static Arr1<FText<400>, 1> names;
        int4 got = 1;
        FILLST(c.pattern, ZTextArray(names), got, true);
        ASSERT_EQ(got, 1);
        EXPECT_EQ(names(1).trimmed(), c.last);
        fs::current_path(dir);
    }
}

TEST_F(DialogFiles, ChangeDirTypedAndBrowsed) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "sub" / "deeper");
    fs::create_directories(dir / "two");
    const auto base = fs::current_path();
    // A typed name.
    typeLine("sub");
    CHGDIR();
    EXPECT_EQ(fs::current_path(), base / "sub");
    // The browser: ".." first; choosing it goes up and the browser opens again.
    press({13, 13, 27});
    CHGDIR();
    EXPECT_EQ(fs::current_path(), base);
    // In the base directory: "..", "sub", "two"; pick "two".
    press({13, 129, 129, 13});
    EXPECT_TRUE(runDry([] { CHGDIR(); }));
    EXPECT_EQ(fs::current_path(), base / "two");
    EXPECT_TRUE(onScreen(".."));
    EXPECT_FALSE(onScreen("deeper"));
    // Esc at the field changes nothing; a directory that does not exist neither.
    fs::current_path(base);
    esc();
    CHGDIR();
    EXPECT_EQ(fs::current_path(), base);
    typeLine("nowhere");
    CHGDIR();
    EXPECT_EQ(fs::current_path(), base);
    // Files stay out of the browser, and listings return files only afterwards.
    press({13, 27});
    CHGDIR();
    EXPECT_EQ(fs::current_path(), base);
}

// A leading "~" is the home directory in every file-name prompt, read and
// write, names and patterns; the expanded name is what comes back and what
// a message names.  HOME "." keeps the names inside the test's directory.
TEST_F(DialogFiles, LeadingTildeIsTheHomeDirectory) {
    const char* old = std::getenv("HOME");
    const std::string saved = old ? old : "";
    ::setenv("HOME", ".", 1);
    const struct {
        bool write;
        const char* typed;
        const char* got;
    } cases[] = {
        {false, "~/plain1.b", "./plain1.b"},
        {false, "~/*.b", "./*.b"},
        {true, "~/new.b", "./new.b"},
    };
    for (const auto& c : cases) {
        typeLine(c.typed);
        const Got g = getfil(c.write, "");
        EXPECT_EQ(g.name, c.got) << c.typed;
        EXPECT_EQ(g.length, int4(std::string(c.got).size())) << c.typed;
    }
    // A missing file is named as expanded.
    typeLine("~/nosuch.b");
    EXPECT_TRUE(runDry([] { getfil(false, ""); }));
    EXPECT_NE(row(1).find("No such file exists: ./nosuch.b"), std::string::npos) << row(1);
    // An expanded name longer than the field is refused, never cut.
    const std::string longHome(45, 'h');
    ::setenv("HOME", longHome.c_str(), 1);
    const int bells = host().bells;
    typeLine("~/x.b");
    EXPECT_TRUE(runDry([] { getfil(true, ""); }));
    EXPECT_EQ(host().bells, bells + 1);
    EXPECT_NE(row(1).find("Name too long: " + longHome.substr(0, 20)), std::string::npos) << row(1);
    if (old)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// Characters outside ASCII typed into a file name (here u-umlaut, n-tilde
// and the euro sign of the keyboard's code page) are not dropped from it in
// silence: the name is refused with a message that stays until a key, and
// the prompt comes again.
TEST_F(DialogFiles, ANameWithCharactersOutsideAsciiIsRefused) {
    for (bool write : {false, true}) {
        const int bells = host().bells;
        type("\xfcmlaut \xf1 \x80.out");
        enter();
        EXPECT_TRUE(runDry([write] { getfil(write, ""); })) << write;
        EXPECT_EQ(host().bells, bells + 1);
        EXPECT_NE(row(1).find("File names take ASCII characters only"), std::string::npos) << row(1);
        type("\xfcmlaut.out");
        enter();
        press({' '});
        esc();
        EXPECT_EQ(getfil(write, "").length, 0) << write;
    }
}

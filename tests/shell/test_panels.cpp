#include "shellkit/geti.h"
#include "shell/hotkey.h"
#include "shellkit/message.h"
#include "shellkit/options41.h"
#include "shellkit/sholst.h"
#include "shell/topmnu.h"
#include "shell_fixture.h"

class PanelTest : public ShellKeys {
protected:
    void fillList(int n) {
        SPCLST.NSPEC = n;
        for (int k = 1; k <= n; ++k) SPCLST.SPNAME(k) = "/data/run/scan" + std::to_string(k) + ".b";
    }
    // The list panel row of entry row I (1..LSTPAG).
    std::string entryRow(int i) { return trimmed(row(TXTSCR.LSTTOP + i, TXTSCR.LSTCOL, 80)); }
    std::string moreTop() { return row(TXTSCR.LSTTOP, TXTSCR.LSTCOL, TXTSCR.LSTCOL + 5); }
    std::string moreBottom() { return row(TXTSCR.LSTBOT, TXTSCR.LSTCOL, TXTSCR.LSTCOL + 5); }
};

TEST_F(PanelTest, EmptyList) {
    startScreens();
    SHOLST();
    EXPECT_EQ(moreTop(), "      ");
    EXPECT_EQ(moreBottom(), "      ");
    for (int i = 1; i <= TXTSCR.LSTPAG; ++i) EXPECT_EQ(entryRow(i), "");
    EXPECT_EQ(trimmed(row(TXTSCR.LSTTOP - 1, TXTSCR.LSTCOL, 80)), "");
    EXPECT_EQ(trimmed(row(TXTSCR.LSTBOT + 1, TXTSCR.LSTCOL, 80)), "CTRL+UP/DOWN");
    EXPECT_EQ(colour(TXTSCR.LSTCOL, TXTSCR.LSTBOT + 1), kColEmphsz);
    EXPECT_EQ(colour(TXTSCR.LSTCOL + 4, TXTSCR.LSTBOT + 1), kColNormal);
}

TEST_F(PanelTest, EntriesMarkersAndStyles) {
    startScreens();
    fillList(3);
    SPCLST.ICUR = 2;
    SPCLST.PICK(3) = true;
    SPCLST.INTAB(1) = true;
    SWITCH.SHOWPATHS = false;
    SHOLST();
    EXPECT_EQ(entryRow(1), " scan1.b");
    EXPECT_EQ(entryRow(2), "@scan2.b");
    EXPECT_EQ(entryRow(3), ">scan3.b");
    EXPECT_EQ(colour(TXTSCR.LSTCOL + 1, TXTSCR.LSTTOP + 2), kColEmphsz);
    EXPECT_EQ(attr(TXTSCR.LSTCOL + 1, TXTSCR.LSTTOP + 1), 32);  // in the fit table: underlined blue
    EXPECT_EQ(colour(TXTSCR.LSTCOL + 1, TXTSCR.LSTTOP + 1), 113);
    SWITCH.SHOWPATHS = true;
    SHOLST();
    // The names are cut at the right edge of the screen.
    EXPECT_EQ(entryRow(1), " /data/run/sc");
    EXPECT_EQ(entryRow(2), "@/data/run/s");
}

// The entries a fit adds keep their label ("Th ", "Sub n:") when the
// directory part of the file name is left out; a name that only looks like a
// label in its directory part is cut as a plain path.
TEST_F(PanelTest, FitEntriesKeepTheirLabelWithoutPaths) {
    startScreens();
    struct Case {
        const char* name;
        const char* plain;   // SHOWPATHS off
        const char* paths;   // SHOWPATHS on: cut at the screen's edge
    } cases[] = {
        {"Th /data/run/fe.b", " Th fe.b", " Th /data/run"},
        {"Sub 1:/data/run/fe.b", " Sub 1:fe.b", " Sub 1:/data/"},
        {"Sub12:/data/fe.b", " Sub12:fe.b", " Sub12:/data/"},
        {"Th fe.b", " Th fe.b", " Th fe.b"},
        {"/data/Th /fe.b", " fe.b", " /data/Th /fe"},
        {"Subway/x.b", " x.b", " Subway/x.b"},
    };
    SPCLST.NSPEC = int(std::size(cases)) + 1;
    SPCLST.SPNAME(1) = "/data/first.b";
    for (std::size_t i = 0; i < std::size(cases); ++i) SPCLST.SPNAME(int(i) + 2) = cases[i].name;
    SPCLST.ICUR = 1;
    for (bool paths : {false, true}) {
        SWITCH.SHOWPATHS = paths;
        SHOLST();
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(entryRow(int(i) + 2), paths ? cases[i].paths : cases[i].plain) << cases[i].name;
    }
}

TEST_F(PanelTest, PagingAndMoreMarkers) {
    startScreens();
    const int pag = TXTSCR.LSTPAG;
    fillList(pag);
    SWITCH.SHOWPATHS = false;
    SPCLST.ICUR = 1;
    SHOLST();
    EXPECT_EQ(moreTop(), "      ");
    EXPECT_EQ(moreBottom(), "      ");  // exactly one page
    fillList(pag + 1);
    SHOLST();
    EXPECT_EQ(moreBottom(), "[MORE]");
    EXPECT_EQ(colour(TXTSCR.LSTCOL, TXTSCR.LSTBOT), kColBright);
    SPCLST.ICUR = pag + 1;
    SHOLST();
    EXPECT_EQ(moreTop(), "[MORE]");
    EXPECT_EQ(moreBottom(), "      ");
    EXPECT_EQ(entryRow(1), "@scan" + std::to_string(pag + 1) + ".b");
    EXPECT_EQ(entryRow(2), "");
}

TEST_F(PanelTest, PageKeysAndSteppingKeys) {
    startScreens();
    fillList(50);
    SPCLST.ICUR = 1;
    const int pag = TXTSCR.LSTPAG;
    HOTKEY(133);
    EXPECT_EQ(SPCLST.ICUR, 1 + pag);
    HOTKEY(133);
    HOTKEY(133);
    EXPECT_EQ(SPCLST.ICUR, 50);  // stops at the last entry
    HOTKEY(132);
    EXPECT_EQ(SPCLST.ICUR, 50 - pag);
    HOTKEY(132);
    HOTKEY(132);
    EXPECT_EQ(SPCLST.ICUR, 1);  // stops at the first
    EXPECT_EQ(entryRow(1), "@/data/run/s");
    SWITCH.NOTZOOMED = false;
    HOTKEY(136);  // Ctrl+Up on the first entry keeps it
    EXPECT_EQ(SPCLST.ICUR, 1);
    EXPECT_TRUE(SWITCH.NOTZOOMED);
    press({137, 137, 137});  // held Ctrl+Down: three more steps, one redraw at the end
    HOTKEY(137);
    EXPECT_EQ(SPCLST.ICUR, 5);
    SPCLST.ICUR = 50;
    HOTKEY(137);
    EXPECT_EQ(SPCLST.ICUR, 50);
}

TEST_F(PanelTest, SteppingLeavesAnotherKeyForTheMenu) {
    startScreens();
    fillList(5);
    SPCLST.ICUR = 1;
    press({137, 'a'});
    HOTKEY(137);
    EXPECT_EQ(SPCLST.ICUR, 3);
    EXPECT_EQ(menuKeyRead(), 'a');  // not lost
    // Through the menus: Ctrl+Down then "a" opens Analysis.
    freshRun({137, 'a'}, [] {
        SPCLST.NSPEC = 3;
        SPCLST.ICUR = 1;
        TOPMNU();
    });
    EXPECT_EQ(SPCLST.ICUR, 2);
    EXPECT_EQ(row(2, 22, 26), "Flash");
}

TEST_F(PanelTest, HotKeysTable) {
    startScreens();
    // On an empty list, with no parameter set: what each key shows.
    struct Case {
        int key;
        bool esc;  // the command asks for a name: Esc leaves it
        std::vector<std::string> messages, errors;
        bool prints;  // a hard copy is written
    };
    const Case cases[] = {
        {172, true, {"Enter the name(s) of the spectra to load"}, {}, false},
        {173, false, {}, {"There is no current spectrum to save!"}, false},
        {174, true, {"Name of the parameter file:  "}, {}, false},
        {175, false, {}, {"There are no parameters to save!"}, false},
        {176, true, {"New Directory: "}, {}, false},
        {178, false, {}, {}, false},  // zoom: no entry to zoom
        {143, false, {}, {}, false},  // delete: no entry to delete
        {16, false, {}, {}, true},
        {171, false, {}, {}, false},  // F1 and a letter: no command
        {'x', false, {}, {}, false},
    };
    for (const auto& c : cases) {
        clearMessages();
        if (c.esc) esc();
        HOTKEY(c.key);
        EXPECT_EQ(messages(), c.messages) << c.key;
        EXPECT_EQ(errors(), c.errors) << c.key;
        EXPECT_EQ(hardcopyWritten(), c.prints) << c.key;
        std::filesystem::remove(dir / "hardcopy.hgl");
        std::filesystem::remove(dir / "hardcopy.pcl");
        std::filesystem::remove(dir / "hardcopy.ps");
        std::filesystem::remove(dir / "hardcopy.prn");
    }
    // Delete with an entry asks which entries go.
    fillList(1);
    SPCLST.ICUR = 1;
    clearMessages();
    EXPECT_TRUE(runDry([] { HOTKEY(143); }));
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Choose spectra to delete from LIST: CTRL[+] V.ARROWS & [ENTER]. "
                              "~ESC~ when done."});
    SPCLST.NSPEC = 0;
    SPCLST.ICUR = 0;
    // F8: back to the whole range when zoomed (a box when not, with an entry).
    SPCLST.NSPEC = 1;
    SPCLST.ICUR = 1;
    SWITCH.NOTZOOMED = false;
    HOTKEY(178);
    EXPECT_TRUE(SWITCH.NOTZOOMED);
    SPCLST.NSPEC = 0;
    SPCLST.ICUR = 0;
    SWITCH.XSCALE = 1;
    HOTKEY(177);
    EXPECT_EQ(SWITCH.XSCALE, 2);
    HOTKEY(177);
    EXPECT_EQ(SWITCH.XSCALE, 1);  // F7 twice gives back the first axis
    // (Alt+R and a resize never reach HOTKEY: the key readers run the
    // redraw; tests/shell/test_resize_waits.cpp.)
}

TEST_F(PanelTest, HotKeysFromTheBar) {
    freshRun({171 + 2}, [] { TOPMNU(); });  // F3 on the bar: nothing to save, with a bell
    EXPECT_EQ(errors(), std::vector<std::string>{"There is no current spectrum to save!"});
    EXPECT_EQ(host().bells, 1);
    EXPECT_FALSE(hardcopyWritten());
    freshRun({16}, [] { TOPMNU(); });  // Ctrl+P on the bar prints
    EXPECT_TRUE(hardcopyWritten());
}

// The current entry is marked "@" in the emphasised colour, and underlined
// when it is in the fit table, as the other entries of the table are.
TEST_F(PanelTest, CurrentEntryInTheFitTableIsUnderlined) {
    startScreens();
    SWITCH.SHOWPATHS = false;
    struct C {
        bool current, inTable, underlined;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, true}, {false, false, false}};
    for (const C& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.inTable));
        fillList(2);
        SPCLST.ICUR = c.current ? 1 : 2;
        SPCLST.INTAB(1) = c.inTable;
        SPCLST.INTAB(2) = false;
        SHOLST();
        for (int col = TXTSCR.LSTCOL + 1; col < TXTSCR.LSTCOL + 8; ++col)
            EXPECT_EQ((attr(col, TXTSCR.LSTTOP + 1) & 32) != 0, c.underlined) << col;
        EXPECT_EQ(attr(TXTSCR.LSTCOL + 1, TXTSCR.LSTTOP + 2) & 32, 0);  // entry 2: neither
        if (c.current) {
            EXPECT_EQ(colour(TXTSCR.LSTCOL + 1, TXTSCR.LSTTOP + 1), kColEmphsz);
        }
    }
}

// Ctrl+P clears the screen for the hard copy; afterwards the plot and the
// list panel are drawn again.
TEST_F(PanelTest, CtrlPDrawsTheListPanelAgain) {
    startScreens();
    SWITCH.SHOWPATHS = false;
    fillList(2);
    SPCLST.ICUR = 2;
    SHOLST();
    ASSERT_EQ(entryRow(2), "@scan2.b");
    HOTKEY(16);
    EXPECT_TRUE(hardcopyWritten());
    EXPECT_EQ(entryRow(1), " scan1.b");
    EXPECT_EQ(entryRow(2), "@scan2.b");
    EXPECT_EQ(trimmed(row(TXTSCR.LSTBOT + 1, TXTSCR.LSTCOL, 80)).substr(0, 12), "CTRL+UP/DOWN");
}

// The parameter-file label over the list: a name written after a longer one
// keeps nothing of it, with and without the directory shown; no file clears it.
TEST_F(PanelTest, ParameterFileLabelKeepsNothingOfALongerEarlierName) {
    startScreens();
    const auto label = [] { return trimmed(row(TXTSCR.LSTTOP - 1, TXTSCR.LSTCOL, 80)); };
    SWITCH.HAVEPAR = true;
    const struct {
        const char* name;
        bool paths;
        const char* shown;
    } steps[] = {
        {"femetl6.spi", false, "femetl6.spi"},
        // Under a long directory only the name's first 40 characters are
        // shown: the field is narrower than the one written before.
        {"/home/someone/TAV/QOR/spectra/1/fe6v.spi", false, "fe6v.spi"},
        {"femetl6.spi", false, "femetl6.spi"},
        {"fe6v.spi", false, "fe6v.spi"},
        {"/d/femetl.spi", true, "/d/femetl.spi"},
        {"/d/femetl.spi", false, "femetl.spi"},
        {"a.spi", true, "a.spi"},
    };
    for (const auto& s : steps) {
        PARTAB.PARIN = s.name;
        SWITCH.SHOWPATHS = s.paths;
        SHOLST();
        EXPECT_EQ(label(), s.shown) << s.name;
    }
    SWITCH.HAVEPAR = false;
    SHOLST();
    EXPECT_EQ(label(), "");
}

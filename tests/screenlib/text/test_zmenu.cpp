// Menu selection: layout, scrolling, keys, first-letter selection.
#include <string>
#include <vector>

#include "screenlib/text/zmenu.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/zwin.h"
#include "ztext_fixture.h"

namespace {

std::vector<FText<8>> numbered(int n) {
    std::vector<FText<8>> v;
    for (int i = 1; i <= n; ++i) v.emplace_back("Item" + std::to_string(i));
    return v;
}

}  // namespace

class ZMenuTest : public ZTextTest {
protected:
    void SetUp() override {
        ZTextTest::SetUp();
        // Menus leave their last picture on the screen, so tests can read it.
        ZWinMode("Off");
        ZTextHighlightColours("WHITE", "CYAN");
    }
    // Item text shown in row r of a menu whose item lines start at column ix.
    static std::string shown(int ix, int r) {
        return std::string(trimRight(row(r, ix + 1, ix + 8)));
    }
    static bool highlighted(int ix, int r) { return gZScr.colour(ix + 1, r) == 7 + 16 * 3; }
    int run(std::vector<FText<8>>& items, int nshow, int icur, int iframe = 1) {
        return ZMenuSelect(items.data(), int(items.size()), 5, 3, "Pick", nshow, iframe, icur);
    }
};

TEST_F(ZMenuTest, StartsNearTheEndWhenFewItemsFollow) {
    auto items = numbered(30);
    host().pressKey(VK::Return, 13);
    EXPECT_EQ(run(items, 18, 25), 25);
    EXPECT_EQ(gZIn.exit_class, 21);
    EXPECT_EQ(shown(5, 3), "Item13");
    EXPECT_EQ(shown(5, 20), "Item30");
    EXPECT_TRUE(highlighted(5, 3 + 25 - 13));
    EXPECT_FALSE(highlighted(5, 3));
    // Scroll marks on the frame's right column: items above, none below.
    EXPECT_EQ(row(3, 15, 15), "\x18");
    EXPECT_EQ(row(20, 15, 15), "\xB3");
    // The text cursor ends in the row of the chosen item, at the menu's column.
    EXPECT_EQ(ZTextCursorQuery(1), 5);
    EXPECT_EQ(ZTextCursorQuery(2), 3 + 25 - 13);
}

TEST_F(ZMenuTest, PageDownScrollsJustEnough) {
    auto items = numbered(30);
    host().pressKey(VK::Next);
    host().pressKey(VK::Escape, 27);
    EXPECT_EQ(run(items, 18, 3), 21);
    EXPECT_EQ(gZIn.exit_class, 23);
    EXPECT_EQ(shown(5, 20), "Item21");
    EXPECT_EQ(shown(5, 3), "Item4");
    EXPECT_TRUE(highlighted(5, 20));
    EXPECT_EQ(row(3, 15, 15), "\x18");
    EXPECT_EQ(row(20, 15, 15), "\x19");
}

TEST_F(ZMenuTest, MovementKeysStopAtTheEnds) {
    struct Case {
        const char* what;
        std::vector<int> vks;
        int start, expect;
    } cases[] = {
        {"Up on the first item", {VK::Up}, 1, 1},
        {"Down on the last item", {VK::Down}, 30, 30},
        {"Down twice", {VK::Down, VK::Down}, 4, 6},
        {"Space moves down", {VK::Space}, 4, 5},
        {"Page Up near the top", {VK::Prior}, 5, 1},
        {"Page Down near the end", {VK::Next}, 25, 30},
        {"End then Home", {VK::End, VK::Home}, 9, 1},
        {"End", {VK::End}, 9, 30},
        {"Up from the middle", {VK::Up}, 10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto items = numbered(30);
        for (int vk : c.vks) host().pressKey(vk, vk == VK::Space ? ' ' : 0);
        host().pressKey(VK::Return, 13);
        EXPECT_EQ(run(items, 10, c.start), c.expect);
        EXPECT_EQ(gZIn.exit_class, 21);
    }
}

TEST_F(ZMenuTest, ScrollingUpAndJumpsRedrawTheRightLines) {
    auto items = numbered(30);
    // From 25 (range 13-22 of 10 lines ... range starts at 21 for V = 10),
    // Home jumps by more than a page: the area is redrawn.
    host().pressKey(VK::Home);
    host().pressKey(VK::Down);
    host().pressKey(VK::Escape, 27);
    EXPECT_EQ(run(items, 10, 25), 2);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(shown(5, 2 + i), "Item" + std::to_string(i));
    EXPECT_TRUE(highlighted(5, 4));
    EXPECT_FALSE(highlighted(5, 3));
    // Up by one line past the top scrolls down by one.
    auto again = numbered(30);
    host().pressKey(VK::Up);
    host().pressKey(VK::Escape, 27);
    EXPECT_EQ(run(again, 10, 12), 11);  // range 12-21 at the start
    EXPECT_EQ(shown(5, 3), "Item11");
    EXPECT_EQ(shown(5, 12), "Item20");
}

TEST_F(ZMenuTest, FirstLetterSelectsTheNextMatchAndEnds) {
    std::vector<FText<8>> items = {FText<8>("Alpha"), FText<8>("Delta"), FText<8>("Bravo"),
                                   FText<8>(" dog")};
    host().typeText("d");
    EXPECT_EQ(run(items, 4, 2), 4);
    EXPECT_EQ(gZIn.exit_class, 21);
    host().typeText("D");
    EXPECT_EQ(run(items, 4, 4), 2);  // cycles round, the current item last
    host().typeText("z");
    host().pressKey(VK::Escape, 27);
    EXPECT_EQ(run(items, 4, 3), 3);  // no match: nothing changes
    EXPECT_EQ(gZIn.exit_class, 23);
    host().pressKey('B', 'b', kModAlt);  // Alt+B: its letter counts too
    EXPECT_EQ(run(items, 4, 1), 3);
}

TEST_F(ZMenuTest, ExitClassesOfTheEndingKeys) {
    struct Case {
        int vk, ch;
        unsigned mods;
        int exit_class;
    } cases[] = {
        {VK::Return, 13, 0, 21}, {VK::F1, 0, 0, 22},          {VK::Escape, 27, 0, 23},
        {VK::Tab, 9, 0, 24},     {VK::Tab, 9, kModShift, 25}, {'K', 11, kModCtrl, 71},
        {'C', 3, kModCtrl, 72},  {'X', 24, kModCtrl, 73},     {'V', 22, kModCtrl, 74},
    };
    for (const Case& c : cases) {
        auto items = numbered(5);
        host().pressKey(c.vk, c.ch, c.mods);
        EXPECT_EQ(run(items, 5, 3), 3);
        EXPECT_EQ(gZIn.exit_class, c.exit_class) << "key " << c.vk;
    }
    // A window close request ends the menu with 260.
    gZIn.event_flags |= 64;
    ZMouseDriverCall(9);
    auto items = numbered(5);
    host().requestClose();
    EXPECT_EQ(run(items, 5, 2), 2);
    EXPECT_EQ(gZIn.exit_class, 260);
}

TEST_F(ZMenuTest, EmptyMenuReturnsZeroWithoutDrawing) {
    ZTextWriteAt(1, 1, "untouched");
    const std::vector<std::uint32_t> px = host().framebuffer().px;
    std::vector<FText<8>> none(1);
    EXPECT_EQ(ZMenuSelect(none.data(), 0, 5, 3, "Pick", 10, 1, 1), 0);
    EXPECT_EQ(ZMenuSelect(none.data(), -3, 0, 0, "Pick", 10, 1, 1), 0);
    EXPECT_EQ(host().framebuffer().px, px);
    EXPECT_EQ(row(3, 1, 20), std::string(20, ' '));
}

TEST_F(ZMenuTest, ModeOnRestoresTheScreenAndCentredBoxes) {
    ZWinMode("On");
    for (int r = 1; r <= 25; ++r) ZTextWriteAt(1, r, std::string(80, char('a' + r % 26)));
    std::vector<std::string> before;
    for (int r = 1; r <= 25; ++r) before.push_back(row(r));
    const std::vector<std::uint32_t> px = host().framebuffer().px;
    auto items = numbered(12);
    host().pressKey(VK::Down);
    host().pressKey(VK::Return, 13);
    EXPECT_EQ(ZMenuSelect(items.data(), 12, 0, 0, "Centred", 12, 1, 1), 2);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), before[std::size_t(r - 1)]);
    EXPECT_EQ(host().framebuffer().px, px);
    // Centred: box of 12 columns (8 + 2 + frame) and 14 rows on 80 x 25.
    EXPECT_EQ(ZTextCursorQuery(1), (80 - 12) / 2 + 1 + 1);
    EXPECT_EQ(ZTextCursorQuery(2), (25 - 14) / 2 + 1 + 1 + 1);
}

TEST_F(ZMenuTest, MousePressOnAnItemSelectsIt) {
    auto items = numbered(8);
    // Item line of item 4 (rows 3..), inside the item area.
    host().click(7 * gHostHandles.cell_w + 2, (3 + 3 - 1) * gHostHandles.cell_h + 2);
    EXPECT_EQ(run(items, 8, 1), 4);
    EXPECT_EQ(gZIn.exit_class, 21);
    // A press outside the box is ignored.
    auto again = numbered(8);
    host().click(70 * gHostHandles.cell_w, 20 * gHostHandles.cell_h);
    host().pressKey(VK::Escape, 27);
    EXPECT_EQ(run(again, 8, 2), 2);
    EXPECT_EQ(gZIn.exit_class, 23);
}

TEST_F(ZMenuTest, ListModeKeepsMenusAsWindowsUntilTheNextCall) {
    ZWinMode("LI");
    auto items = numbered(3);
    host().pressKey(VK::Return, 13);
    EXPECT_EQ(run(items, 3, 1), 1);
    EXPECT_EQ(ZWinQuery(8), 1);
    ZWinMode("On");
    EXPECT_EQ(ZWinQuery(8), 0);
}

// A menu wider than the screen is cut to the screen: the box starts in column
// 1, every item line starts inside it, nothing is written where the cursor
// stood before.
TEST_F(ZMenuTest, MenuWiderThanTheScreenIsCutToIt) {
    std::vector<FText<100>> items;
    for (int i = 1; i <= 3; ++i) items.emplace_back(std::string(60, char('a' + i)) + "|" + std::to_string(i));
    ZTextCursorMove(40, 20);
    host().pressKey(VK::Down);
    host().pressKey(VK::Return, 13);
    EXPECT_EQ(ZMenuSelect(items.data(), 3, 30, 5, "Wide", 3, 1, 1), 2);
    for (int i = 1; i <= 3; ++i) {
        const std::string r = row(5 + i - 1);
        SCOPED_TRACE(r);
        EXPECT_EQ(r.substr(2, 60), std::string(60, char('a' + i)));  // frame, marker, item
        EXPECT_EQ(r.substr(0, 1), "\xB3");
        EXPECT_EQ(r.substr(79, 1), "\xB3");
    }
    EXPECT_EQ(row(20), std::string(80, ' '));  // the old cursor row
}

// Over the graphics display a menu with scroll marks keeps its frame beside
// the first and last item rows when no mark is shown there.
TEST_F(ZMenuTest, FrameBesideTheItemRowsWithoutAMarkOverGraphics) {
    gHostRequest.pixelh = -800;
    gHostRequest.pixelv = -600;
    ZTextDriverCall(1);
    ZScreenModeSet("G", 800, 600, 256);
    ASSERT_EQ(gZGeo.frame_chars, 0);
    Framebuffer& f = host().framebuffer();
    auto items = numbered(20);
    host().pressKey(VK::Return, 13);
    EXPECT_EQ(run(items, 5, 1), 1);  // at the top: a mark below, none above
    const int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
    // The mark column: the frame's right edge is the last pixel column of the
    // cell after the items (item column 5, 8 characters, marker and blank).
    const int col = 5 + 8 + 2, x = col * cw - 1;
    const std::uint32_t frameColour = f.at(x, 4 * ch - ch / 2);  // beside item row 2: plain frame
    EXPECT_NE(frameColour, f.at(x + 2, 4 * ch - ch / 2));
    for (int r : {3, 3 + 5 - 1}) {
        int frame = 0;
        for (int y = (r - 1) * ch; y < r * ch; ++y) frame += f.at(x, y) == frameColour;
        EXPECT_EQ(frame, ch) << "row " << r;
    }
}

// Press-and-hold menus (the mouse mode the library selects): the press makes
// the item under the pointer current, a drag with the button down follows the
// pointer, and the release over an item line ends the menu with that item.
class ZMenuHoldTest : public ZMenuTest {
protected:
    // Client pixel at the centre of cell (col, row).
    static int px(int col) { return (col - 1) * gHostHandles.cell_w + gHostHandles.cell_w / 2; }
    static int py(int row) { return (row - 1) * gHostHandles.cell_h + gHostHandles.cell_h / 2; }
    void at(std::uint32_t ms, HostEvent::Kind kind, int col, int row) {
        host().pushAt(t0 + ms, HeadlessHost::mouse(kind, px(col), py(row)));
    }
    void escAt(std::uint32_t ms) {
        HostEvent k;
        k.kind = HostEvent::KeyDown;
        k.vk = VK::Escape;
        host().pushAt(t0 + ms, k);
        k.kind = HostEvent::Char;
        k.ch = 27;
        host().pushAt(t0 + ms, k);
    }
    std::uint32_t t0 = 0;
};

TEST_F(ZMenuHoldTest, PressDragReleaseSelectsTheItemUnderTheRelease) {
    ASSERT_EQ(gZIn.menu_mouse_mode, 2);
    auto items = numbered(8);
    t0 = host().ticks();
    // Item lines from row 3 (item 1); item area columns 5..14.
    at(0, HostEvent::MouseDown, 8, 4);   // item 2
    at(20, HostEvent::MouseMove, 9, 6);  // item 4
    at(40, HostEvent::MouseMove, 6, 7);  // item 5
    at(60, HostEvent::MouseUp, 7, 8);    // item 6
    // What the screen shows as the program takes each event: the highlight
    // is on the item under the pointer of the event before.
    std::vector<int> lit;
    host().on_take = [&](const HostEvent&) {
        for (int r = 3; r <= 10; ++r)
            if (highlighted(5, r)) lit.push_back(r - 2);
    };
    EXPECT_EQ(run(items, 8, 1), 6);
    host().on_take = nullptr;
    EXPECT_EQ(gZIn.exit_class, 21);
    EXPECT_EQ(lit, (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(gZMenu.mouse_state, 0);
}

TEST_F(ZMenuHoldTest, ReleaseOutsideTheItemsKeepsTheMenu) {
    struct Case {
        const char* what;
        std::vector<std::pair<HostEvent::Kind, std::pair<int, int>>> events;
        int expect;  // current item when Esc ends the menu (started on 3)
    } cases[] = {
        {"drag off the box and release there",
         {{HostEvent::MouseDown, {8, 3}}, {HostEvent::MouseMove, {8, 5}},
          {HostEvent::MouseMove, {40, 20}}, {HostEvent::MouseUp, {40, 20}}},
         3},
        {"release on the frame",
         {{HostEvent::MouseDown, {8, 6}}, {HostEvent::MouseUp, {4, 6}}},
         4},
        {"a release without a press in the menu",
         {{HostEvent::MouseUp, {8, 5}}},
         3},
        {"moves without the button down",
         {{HostEvent::MouseMove, {8, 4}}, {HostEvent::MouseMove, {8, 9}}},
         3},
        {"a press outside the box, release over an item",
         {{HostEvent::MouseDown, {40, 20}}, {HostEvent::MouseMove, {8, 5}},
          {HostEvent::MouseUp, {8, 5}}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto items = numbered(8);
        t0 = host().ticks();
        std::uint32_t ms = 0;
        for (const auto& e : c.events) at(ms += 10, e.first, e.second.first, e.second.second);
        escAt(ms + 10);
        EXPECT_EQ(run(items, 8, 3), c.expect);
        EXPECT_EQ(gZIn.exit_class, 23);
        EXPECT_EQ(host().pending(), 0u);
    }
}

// A held press on a scroll mark moves one item at once and one more every
// 100 ms while the button stays down on the mark; the ends stop it.  10 items
// of 30 shown 5 at a time, item lines in rows 3-7, marks in column 15.
TEST_F(ZMenuHoldTest, HeldScrollMarkRepeatsEveryHundredMilliseconds) {
    struct Case {
        const char* what;
        int start, mark_row;
        std::vector<std::pair<HostEvent::Kind, std::uint32_t>> after;  // events after the press
        int expect;
    } cases[] = {
        {"down, released at once", 1, 7, {{HostEvent::MouseUp, 0}}, 2},
        {"down, held 50 ms", 1, 7, {{HostEvent::MouseUp, 50}}, 2},
        {"down, held 150 ms", 1, 7, {{HostEvent::MouseUp, 150}}, 3},
        {"down, held 350 ms", 1, 7, {{HostEvent::MouseUp, 350}}, 5},
        {"down, held 1050 ms", 1, 7, {{HostEvent::MouseUp, 1050}}, 12},
        {"up, held 250 ms", 20, 3, {{HostEvent::MouseUp, 250}}, 17},
        {"down, stops at the last item", 24, 7, {{HostEvent::MouseUp, 2000}}, 30},
        {"up, stops at the first item", 3, 3, {{HostEvent::MouseUp, 2000}}, 1},
        // Moving off the mark at 150 ms stops the repetition; moving back at
        // 250 ms resumes it 100 ms later (a step at 350 ms, none at 450 ms,
        // when the button comes up).
        {"down, off the mark and back",
         1,
         7,
         {{HostEvent::MouseMove, 150}, {HostEvent::MouseMove, 250}, {HostEvent::MouseUp, 450}},
         4},
        {"down, off the mark until released", 1, 7,
         {{HostEvent::MouseMove, 150}, {HostEvent::MouseUp, 900}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto items = numbered(30);
        t0 = host().ticks() + 30;
        at(0, HostEvent::MouseDown, 15, c.mark_row);
        bool off = false;
        for (const auto& e : c.after) {
            // Moves alternate between a cell beside the mark and the mark.
            if (e.first == HostEvent::MouseMove) off = !off;
            at(e.second, e.first, off ? 20 : 15, c.mark_row);
        }
        escAt(c.after.back().second);
        const int got = run(items, 5, c.start);
        EXPECT_EQ(got, c.expect);
        EXPECT_EQ(gZIn.exit_class, 23);
        // The current item is in view and highlighted.
        int lit = 0;
        for (int r = 3; r <= 7; ++r) lit += highlighted(5, r);
        EXPECT_EQ(lit, 1);
        EXPECT_EQ(host().pending(), 0u);
    }
    // The list scrolled with the current item: 12 as the last of 8-12.
    auto items = numbered(30);
    t0 = host().ticks();
    at(0, HostEvent::MouseDown, 15, 7);
    at(1050, HostEvent::MouseUp, 15, 7);
    escAt(1050);
    EXPECT_EQ(run(items, 5, 1), 12);
    EXPECT_EQ(shown(5, 3), "Item8");
    EXPECT_EQ(shown(5, 7), "Item12");
    EXPECT_TRUE(highlighted(5, 7));
    EXPECT_EQ(row(3, 15, 15), "\x18");
    EXPECT_EQ(row(7, 15, 15), "\x19");
}

// Without press-and-hold the press itself ends the menu, and a press on a
// scroll mark moves a page.
TEST_F(ZMenuTest, WithoutPressAndHoldThePressEndsTheMenu) {
    gZIn.menu_mouse_mode = 1;
    auto items = numbered(30);
    host().push(HeadlessHost::mouse(HostEvent::MouseDown, 7 * gHostHandles.cell_w + 2,
                                    (4 - 1) * gHostHandles.cell_h + 2));  // row 4: item 2
    EXPECT_EQ(run(items, 5, 1), 2);  // no release in the script: it did not wait for one
    EXPECT_EQ(gZIn.exit_class, 21);
    auto again = numbered(30);
    host().push(HeadlessHost::mouse(HostEvent::MouseDown, 14 * gHostHandles.cell_w + 2,
                                    (7 - 1) * gHostHandles.cell_h + 2));  // the down mark
    host().pressKey(VK::Escape, 27);
    EXPECT_EQ(run(again, 5, 1), 6);
    EXPECT_EQ(gZIn.exit_class, 23);
}

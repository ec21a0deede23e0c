// Key translation from raw host events to the program's key codes, the
// event ring and the key readers.
#include "ztext_fixture.h"

namespace {

// One simulated key press and the single code the program must read for it. vk and ch are separate
// inputs because both shape the result: the same 'A' key gives 97 with 'a', 65 with 'A' and 1 with
// the control character 1.
struct KeyCase {
    const char* what;
    int vk;
    int ch;  // character the key produces, 0 none
    unsigned mods;
    // The same press can read differently by mode: keypad 8 gives 128 (the code of Up) in mode 2,
    // its plain character 56 in mode 1 and 158 in mode 3.
    int keypad;  // keypad mode while reading
    // Expected values follow offsets that help when adding rows. Alt adds 512 to the key, so Alt+R
    // is 512 + 82 = 594; a byte such as 233 is read as 256 + 233 = 489; F1 goes from 171 to 191
    // with Shift and 211 with Ctrl.
    int expect;
};

// Rows of the key-code table: what the program reads for each key.
const KeyCase kKeyCases[] = {
    {"Enter", VK::Return, 13, 0, 2, 13},
    {"Esc", VK::Escape, 27, 0, 2, 27},
    {"a", 'A', 'a', 0, 2, 97},
    {"Shift+A", 'A', 'A', kModShift, 2, 65},
    {"Backspace", VK::Back, 8, 0, 2, 8},
    {"Tab", VK::Tab, 9, 0, 2, 9},
    {"Shift+Tab", VK::Tab, 9, kModShift, 2, 144},
    {"Ctrl+Tab (no character)", VK::Tab, 0, kModCtrl, 2, 9},
    {"Ctrl+A", 'A', 1, kModCtrl, 2, 1},
    {"Ctrl+P", 'P', 16, kModCtrl, 2, 16},
    {"Up", VK::Up, 0, 0, 2, 128},
    {"Down", VK::Down, 0, 0, 2, 129},
    {"Right", VK::Right, 0, 0, 2, 130},
    {"Left", VK::Left, 0, 0, 2, 131},
    {"Shift+Up equals Page Up", VK::Up, 0, kModShift, 2, 132},
    {"Shift+Down equals Page Down", VK::Down, 0, kModShift, 2, 133},
    {"Shift+Right", VK::Right, 0, kModShift, 2, 134},
    {"Shift+Left", VK::Left, 0, kModShift, 2, 135},
    {"Ctrl+Up", VK::Up, 0, kModCtrl, 2, 136},
    {"Ctrl+Left", VK::Left, 0, kModCtrl, 2, 139},
    {"Page Up", VK::Prior, 0, 0, 2, 132},
    {"Page Down", VK::Next, 0, 0, 2, 133},
    {"Home", VK::Home, 0, 0, 2, 140},
    {"End", VK::End, 0, 0, 2, 141},
    {"Insert", VK::Insert, 0, 0, 2, 142},
    {"Delete", VK::Delete, 0, 0, 2, 143},
    {"Ctrl+Delete", VK::Delete, 0, kModCtrl, 2, 143},
    {"Print Screen", 44, 0, 0, 2, 170},
    {"F1", VK::F1, 0, 0, 2, 171},
    {"F12", VK::F1 + 11, 0, 0, 2, 182},
    {"Shift+F1", VK::F1, 0, kModShift, 2, 191},
    {"Ctrl+F1", VK::F1, 0, kModCtrl, 2, 211},
    {"Ctrl+Shift+F2 (Ctrl wins)", VK::F1 + 1, 0, kModCtrl | kModShift, 2, 212},
    {"keypad 8, Num Lock on, mode 2", VK::Numpad0 + 8, '8', 0, 2, 128},
    {"keypad 8, Num Lock on, mode 1", VK::Numpad0 + 8, '8', 0, 1, 56},
    {"keypad 8, Num Lock on, mode 3", VK::Numpad0 + 8, '8', 0, 3, 158},
    {"keypad point, mode 2", VK::Decimal, '.', 0, 2, 143},
    {"keypad minus, mode 2", VK::Subtract, '-', 0, 2, 160},
    {"keypad 5 without Num Lock (Clear), mode 2", 12, 0, 0, 2, 155},
    {"keypad Home without Num Lock", VK::Home, 0, 0, 2, 140},
    {"Alt+R", 'R', 'r', kModAlt, 2, 594},
    {"Alt+A", 'A', 'a', kModAlt, 2, 577},
    {"Alt+Z", 'Z', 'z', kModAlt, 2, 602},
    {"Alt+0", '0', '0', kModAlt, 2, 560},
    {"Alt+9", '9', '9', kModAlt, 2, 569},
    {"Alt+Backspace", VK::Back, 0, kModAlt, 2, 520},
    {"Alt+R without a character event", 'R', 0, kModAlt, 2, 594},
    {"application key", 93, 0, 0, 2, 4096 + 93},
    {"Shift+application key", 93, 0, kModShift, 2, 8192 + 93},
    {"e acute (code page byte 233)", 0xDE, 233, 0, 2, 489},
    {"pound sign (byte 163)", 0xDE, 163, 0, 2, 419},
    {"Ctrl+Enter", VK::Return, 10, kModCtrl, 2, 10},
    {"Ctrl+Backspace", VK::Back, 127, kModCtrl, 2, 127},
};

}  // namespace

// The rows share one event ring, so each must leave it empty; a leftover code would be read as the
// next row's result.
TEST_F(ZTextTest, KeyCodeTableRows) {
    for (const KeyCase& k : kKeyCases) {
        SCOPED_TRACE(k.what);
        // Set for each row before the press, so that no row inherits the keypad mode of the one
        // before.
        ZScreenTextMode(k.keypad);
        host().pressKey(k.vk, k.ch, k.mods);
        EXPECT_EQ(readKey(), k.expect);
        int rest = 0;
        ZKeyPoll(rest);
        // Matters most for keys that carry a character as well: Alt+R must give 594 alone, without
        // a following 'r'.
        EXPECT_EQ(rest, kZEventNone) << "the key queued more than one code";
    }
}

TEST_F(ZTextTest, KeysThatQueueNothing) {
    struct Silent {
        const char* what;
        int vk;
        int ch;
        unsigned mods;
    } silent[] = {
        {"Shift alone", VK::Shift, 0, kModShift},
        {"Ctrl alone", VK::Control, 0, kModCtrl},
        {"Caps Lock", VK::Capital, 0, 0},
        {"Num Lock", VK::NumLock, 0, 0},
        {"F10", VK::F1 + 9, 0, 0},
        {"Alt+F10", VK::F1 + 9, 0, kModAlt},
        {"Alt+Space", VK::Space, ' ', kModAlt},
        {"Alt+Tab", VK::Tab, 0, kModAlt},
        {"Alt+Esc", VK::Escape, 0, kModAlt},
        {"Alt+Up", VK::Up, 0, kModAlt},
    };
    // These cases poll, since a blocking read would have no code to return.
    for (const Silent& s : silent) {
        SCOPED_TRACE(s.what);
        host().pressKey(s.vk, s.ch, s.mods);
        int k = 0;
        ZKeyPoll(k);
        EXPECT_EQ(k, kZEventNone);
    }
    // A bare character event of 0 is not queued either.
    HostEvent c;
    // Pushed by hand because a ch of 0 in pressKey means that the key produces no character.
    c.kind = HostEvent::Char;
    c.ch = 0;
    host().push(c);
    int k = 0;
    ZKeyPoll(k);
    EXPECT_EQ(k, kZEventNone);
    // Looks at the ring itself, besides what the poll reported.
    EXPECT_EQ(ZHostQueued(), 0);
}

TEST_F(ZTextTest, AltF4ClosesTheWindow) {
    // Close events enabled: the reader gets 260.
    gZIn.event_flags |= 64;
    // Changes to event_flags are followed by driver call 9 throughout these tests, before the
    // events that depend on them are sent.
    ZMouseDriverCall(9);
    host().pressKey(0x73, 0, kModAlt);
    EXPECT_EQ(readKey(), 260);
    // Close events disabled: the process ends with exit code 0.
    gZIn.event_flags &= ~64;
    ZMouseDriverCall(9);
    // The host reports the end of the process by throwing HostExit, so FAIL is reached only if
    // readKey returns.
    host().pressKey(0x73, 0, kModAlt);
    try {
        readKey();
        FAIL() << "the process did not end";
    } catch (const HostExit& e) {
        EXPECT_EQ(e.code, 0);
    }
}

TEST_F(ZTextTest, FullRingRefusesTheNewestAndKeepsTheRest) {
    // 250 keys arrive while nobody reads: 199 fit, the rest are refused.
    for (int i = 0; i < 250; ++i) ZHostQueue('a' + i % 26, 0, 0, 0);
    EXPECT_EQ(ZHostQueued(), 199);
    // 250 arrivals less the 199 that fit leaves 51 refused.
    EXPECT_EQ(gHostQueue.dropped, 51);
    // The oldest keys survive in order: the last one kept is i = 198, 198 % 26 = 16, which is 'q'.
    // ASSERT stops at the first mismatch, as the keys after it would be out of step too.
    for (int i = 0; i < 199; ++i) ASSERT_EQ(readKey(), 'a' + i % 26) << "key " << i;
    int k = 0;
    ZKeyPoll(k);
    EXPECT_EQ(k, kZEventNone);
    // The ring works on after wrapping.
    host().typeText("ok");
    EXPECT_EQ(readKey(), 'o');
    EXPECT_EQ(readKey(), 'k');
}

TEST_F(ZTextTest, PollFlushAndYesNo) {
    int k = 0;
    ZKeyPoll(k);
    EXPECT_EQ(k, kZEventNone);
    host().typeText("x");
    ZKeyPoll(k);
    EXPECT_EQ(k, 'x');
    ZKeyPoll(k);
    EXPECT_EQ(k, kZEventNone);

    // Flush drops keys up to a waiting close event, which stays.
    gZIn.event_flags |= 64;
    ZMouseDriverCall(9);
    host().typeText("abc");
    host().requestClose();
    host().typeText("d");
    // The queue holds a, b, c, close, d. The flush removes the first three and stops at the close,
    // so 'd' behind it survives as well.
    ZKeyFlush();
    EXPECT_EQ(readKey(), 260);
    EXPECT_EQ(readKey(), 'd');

    // The readers without an argument still take the key.
    host().typeText("qr");
    // The poll takes 'q' and the read takes 'r', which is why the next poll finds nothing.
    ZKeyPoll();
    ZKeyRead();
    ZKeyPoll(k);
    EXPECT_EQ(k, kZEventNone);

    ZTextCursorMove(1, 3);
    host().typeText("x");
    host().pressKey(VK::Escape, 27);
    host().typeText("n");
    // The 'x' and Esc ahead of the 'n' are no answer and are passed over without being echoed.
    EXPECT_FALSE(ZKeyYesNo(2));
    EXPECT_EQ(row(3, 1, 3), "No ");
    host().typeText("Y");
    EXPECT_TRUE(ZKeyYesNo(1));
    // The second answer starts in column 3, where the two-letter "No" left the cursor, so both
    // stand side by side.
    EXPECT_EQ(row(3, 1, 3), "NoY");
}

TEST_F(ZTextTest, MouseAndWindowEventsFollowTheMask) {
    // Mask 0 (no press flag): a click queues nothing.
    gZIn.event_flags = 0;
    ZMouseDriverCall(9);
    host().click(10, 10);
    int k = 0;
    ZKeyPoll(k);
    EXPECT_EQ(k, kZEventNone);
    // Presses and releases enabled.
    gZIn.event_flags = 1 | 2;
    ZMouseDriverCall(9);
    // One pixel inside the sixth column and third row: with 12 x 16 cells that is x = 61, y = 33,
    // and 61 / 12 = 5 and 33 / 16 = 2 count from 0, while pos_col and pos_row count from 1.
    host().click(5 * gHostHandles.cell_w + 1, 2 * gHostHandles.cell_h + 1, 1);
    EXPECT_EQ(readKey(), 251);
    EXPECT_EQ(gZIn.pos_col, 6);
    EXPECT_EQ(gZIn.pos_row, 3);
    // One click queues a press and a release: 251 and 254 for button 1, 253 and 256 for button 3.
    EXPECT_EQ(readKey(), 254);
    host().click(1, 1, 3);
    EXPECT_EQ(readKey(), 253);
    EXPECT_EQ(readKey(), 256);
    // Moves only with the move flag.
    host().moveMouse(3, 3);
    host().typeText("z");
    // The move came first, so reading 'z' at once shows that it queued nothing.
    EXPECT_EQ(readKey(), 'z');
    gZIn.event_flags |= 4;
    ZMouseDriverCall(9);
    host().moveMouse(4, 4);
    EXPECT_EQ(readKey(), 257);
}

TEST_F(ZTextTest, ClosingWithCloseEventsOffEndsTheProcessWithZero) {
    host().requestClose();
    try {
        readKey();
        FAIL();
    } catch (const HostExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(host().exit_code, 0);
}

TEST_F(ZTextTest, ExposeEventsRedrawTheTextScreenAndCollapse) {
    ZTextWriteAt(3, 2, "Hello");
    // Spoil the framebuffer, then expose twice: one redraw puts it back.
    Framebuffer& f = host().framebuffer();
    // A copy of the pixels, while f is a reference and shows later redraws.
    const std::vector<std::uint32_t> good = f.px;
    std::fill(f.px.begin(), f.px.end(), 0x123456u);
    HostEvent e;
    e.kind = HostEvent::Expose;
    host().push(e);
    host().push(e);
    int code = 0;
    ZHostEventPoll(code);         // pumps both paints: one expose queued
    EXPECT_EQ(ZHostQueued(), 0);  // the text expose is taken out by the poll
    host().push(e);
    host().push(e);
    host().typeText("k");
    // Two exposes are ahead of the key, yet the reader gets 'k' first: they are handled during the
    // read and not passed on as codes.
    EXPECT_EQ(readKey(), 'k');
    EXPECT_EQ(f.px, good);
}

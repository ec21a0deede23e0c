// Error reporting modes 0 to 4 on the headless host, the report line, the
// debug log and the abnormal exit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../plantlink.h"
#include "platform/headless.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"

namespace fs = std::filesystem;

namespace {

// A headless host whose "late" keys are typed only while the library waits
// (after the pop-up has thrown away the keys that were already waiting).
class LateKeysHost : public HeadlessHost {
public:
    struct Press {
        int vk, ch;
        unsigned mods;
    };
    std::deque<Press> late;
    std::deque<std::pair<int, int>> late_clicks;
    bool waitEvent(HostEvent& ev, int timeout_ms) override {
        if (pending() == 0 && !late_clicks.empty()) {
            click(late_clicks.front().first, late_clicks.front().second);
            late_clicks.pop_front();
        } else if (pending() == 0 && !late.empty()) {
            pressKey(late.front().vk, late.front().ch, late.front().mods);
            late.pop_front();
        }
        return HeadlessHost::waitEvent(ev, timeout_ms);
    }
};

struct ScopedLateHost {
    ScopedLateHost() { setHost(&host); }
    ~ScopedLateHost() { setHost(nullptr); }
    LateKeysHost host;
};

struct ZErrTest : ::testing::Test {
    ScopedLateHost hh;
    fs::path dir, old_cwd;
    void SetUp() override {
        ZStateReset();
        old_cwd = fs::current_path();
        dir = fs::temp_directory_path() /
              ("zerr_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        setenv("HOME", dir.c_str(), 1);
        unsetenv("ZSCDEBUG");
        unsetenv("ZSCINIT");
        ZLibInit("");
        ZLibDebugLogClose();
    }
    void TearDown() override {
        ZLibDebugLogClose();
        ZStateReset();
        fs::current_path(old_cwd);
        fs::remove_all(dir);
    }
    static std::string row(int r) { return ZTextRowText(r, 1, 80); }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Reports `number` in mode 4 with the keys scripted; returns whether the
    // report ended (false: it was still waiting when the script ran dry).
    bool popUp(int number) {
        ZLibErrorMode(4);
        try {
            ZLibErrorReport(number);
        } catch (const std::runtime_error&) {
            return false;
        }
        return true;
    }
};

const std::string kLine13 = "Error=  13:Operating system command error in an OS routine";

}  // namespace

TEST_F(ZErrTest, ReportLineAndTexts) {
    EXPECT_EQ(ZLibErrorLine(13), kLine13);
    EXPECT_EQ(ZLibErrorLine(15).size(), 68u);
    EXPECT_EQ(ZLibErrorLine(0), "Error=   0:");
    EXPECT_EQ(ZLibErrorLine(67), "Error=  67:");
    EXPECT_EQ(ZLibErrorLine(-5), "Error=  -5:");
    EXPECT_EQ(ZLibErrorLine(12345), "Error=****:");
    for (int n = 1; n <= kZErrCount; ++n) {
        FText<62> t;
        ZLibErrorText(t, n);
        EXPECT_FALSE(t.isBlank()) << n;
        EXPECT_LE(ZLibErrorLine(n).size(), 73u) << n;
    }
    FText<62> t("junk");
    ZLibErrorText(t, 67);
    EXPECT_TRUE(t.isBlank());
    ZLibErrorText(t, 40);
    EXPECT_EQ(t.trimmed(), "Number of files matched by ZOsDirInfo/List exceeds array size");
}

TEST_F(ZErrTest, ModeZeroRecordsSilentlyAndQueriesClear) {
    std::string before = row(25);
    testing::internal::CaptureStdout();
    ZLibErrorReport(13);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(row(25), before);
    EXPECT_EQ(hh.host.bells, 0);
    EXPECT_EQ(ZLibErrorQuery(1), 13);
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    gZError.second = 4;
    gZError.system = 2;
    EXPECT_EQ(ZLibErrorQuery(2), 4);
    EXPECT_EQ(ZLibErrorQuery(2), 0);
    EXPECT_EQ(ZLibErrorQuery(3), 2);
    EXPECT_EQ(ZLibErrorQuery(99), 0);
    ZLibErrorMode(5);
    ZLibErrorMode(-1);
    EXPECT_EQ(gZError.mode, 0);
    EXPECT_FALSE(fs::exists(dir / "debug"));
}

TEST_F(ZErrTest, ModeOneWritesALineToStandardOutput) {
    ZLibErrorMode(1);
    testing::internal::CaptureStdout();
    ZLibErrorReport(13);
    ZLibErrorReport(99);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " " + kLine13 + "\n Error=  99:\n");
    EXPECT_EQ(ZLibErrorQuery(1), 99);
    EXPECT_EQ(gZError.mode, 1);
}

TEST_F(ZErrTest, ModeTwoWritesTheDebugLog) {
    std::ofstream(dir / "debug") << "old contents\n";
    ZLibErrorMode(2);
    ZLibErrorReport(13);
    ZLibErrorReport(4);
    ZLibDebugLogWrite("free text   ");
    EXPECT_EQ(
        slurp(dir / "debug"),
        kLine13 + "\nError=   4:Number too large in string to numeric conversion\nfree text\n");
    ZLibDebugLogWrite(std::string(600, 'x'));
    EXPECT_EQ(slurp(dir / "debug").size(), kLine13.size() + 1 + 60 + 10 + 511 + 1);
    // "debug" that cannot be created: "debug.txt".
    ZLibDebugLogClose();
    fs::remove(dir / "debug");
    fs::create_directory(dir / "debug");
    ZLibErrorReport(10);
    EXPECT_EQ(slurp(dir / "debug.txt"), "Error=  10:No substring found\n");
    // None can be created: lines are lost until the close gives the start
    // values back, after which the next line creates the log again.
    ZLibDebugLogClose();
    fs::remove(dir / "debug.txt");
    for (const char* n : {"debug.txt", "debug.dat"}) fs::create_directory(dir / n);
    ZLibDebugLogWrite("lost");
    fs::remove(dir / "debug");
    ZLibDebugLogWrite("lost too");
    EXPECT_FALSE(fs::is_regular_file(dir / "debug"));
    ZLibDebugLogClose();
    ZLibDebugLogWrite("found");
    EXPECT_EQ(slurp(dir / "debug"), "found\n");
}

// The log's names are the program's own: whatever else is planted at
// "debug" (a link, a chain, a dangling link, a second name of another file,
// a FIFO) is left as it was and the log goes to "debug.txt".
TEST_F(ZErrTest, TheDebugLogFollowsNoLinkAndEmptiesNoOtherFile) {
    for (const auto& c : plant::cases()) {
        if (c.kind == plant::Kind::kFile) continue;  // an earlier log of its own: emptied
        SCOPED_TRACE(c.what);
        ZLibDebugLogClose();
        const plant::Planted p = plant::plantAt(dir / "debug", dir / "victims", c);
        ZLibErrorMode(2);
        ZLibErrorReport(10);
        plant::expectUntouched(p, c.what);
        EXPECT_EQ(slurp(dir / "debug.txt"), "Error=  10:No substring found\n");
        ZLibDebugLogClose();
        plant::remove(p);
        fs::remove(dir / "debug.txt");
    }
    ASSERT_EQ(::mkfifo((dir / "debug").c_str(), 0600), 0);
    ZLibErrorMode(2);
    ZLibErrorReport(10);  // returns: the FIFO is not waited on
    EXPECT_TRUE(fs::is_fifo(dir / "debug"));
    EXPECT_EQ(slurp(dir / "debug.txt"), "Error=  10:No substring found\n");
}

TEST_F(ZErrTest, ModeThreeRingsAndCentresOnTheLastRow) {
    ZLibErrorMode(3);
    ZTextWriteAt(1, 25, std::string(80, '#'));
    ZLibErrorReport(15);
    EXPECT_EQ(hh.host.bells, 1);
    std::string line = ZLibErrorLine(15);
    ASSERT_EQ(line.size(), 68u);
    EXPECT_EQ(row(25), std::string(6, ' ') + line + std::string(6, ' '));  // from column 7
    EXPECT_EQ(ZLibErrorQuery(1), 15);
    EXPECT_EQ(gZError.mode, 3);
    ZTextBell("OFF");
    ZLibErrorReport(1);
    EXPECT_EQ(hh.host.bells, 1);
}

TEST_F(ZErrTest, ModeFourPopUpShowsAndWaits) {
    hh.host.typeText("x");                           // waiting before the report: thrown away
    hh.host.late = {{'Z', 'z', 0}, {VK::F1, 0, 0}};  // typed while it waits: ignored
    EXPECT_FALSE(popUp(13));
    // Width L - 11 = 47 inside a double frame, 6 rows, centred on 80 x 25.
    std::string msg = "Operating system command error in an OS routine";
    int w = int(msg.size());
    int left = (80 - (w + 2)) / 2 + 2, top = (25 - 8) / 2 + 2;  // first inside cell
    EXPECT_NE(row(top - 1).find("Library Error"), std::string::npos) << row(top - 1);
    EXPECT_EQ(row(top - 1).substr(std::size_t(left - 2), 1), "\xC9");
    EXPECT_EQ(row(top + 1).substr(std::size_t(left - 1), std::size_t(w)),
              std::string(18, ' ') + "Error=  13" + std::string(19, ' '));
    EXPECT_EQ(row(top + 2).substr(std::size_t(left - 1), std::size_t(w)), msg);
    EXPECT_EQ(row(top + 4).substr(std::size_t(left - 1), std::size_t(w)),
              std::string(21, ' ') + "[OK]" + std::string(22, ' '));
    EXPECT_EQ(gZError.mode, 0);  // errors while the pop-up is up are not shown
}

// What the error concerns (a file's name) stands under the message, wrapped
// when long, once: the next report has none.  The other modes add it too.
TEST_F(ZErrTest, DetailNamesTheFileWithTheError) {
    gZError.detail = "Could not write the plot file /data/run 7/plot.ps: Permission denied";
    EXPECT_FALSE(popUp(1));
    std::string all;
    for (int r = 1; r <= 25; ++r) all += row(r) + "\n";
    EXPECT_NE(all.find("Error opening file or device"), std::string::npos) << all;
    EXPECT_NE(all.find("/data/run 7/plot.ps: Permission denied"), std::string::npos) << all;
    EXPECT_TRUE(gZError.detail.empty());
    // Longer than the screen is wide: in lines, nothing lost up to three.
    const std::string dirs = "/home/first.lastname/" + std::string(50, 'd') + "/" + std::string(40, 'e');
    gZError.detail = "Could not write the plot file " + dirs + "/p.ps: No such file or directory";
    EXPECT_FALSE(popUp(1));
    all.clear();
    for (int r = 1; r <= 25; ++r) all += row(r);
    EXPECT_NE(all.find(std::string(50, 'd')), std::string::npos) << all;
    EXPECT_NE(all.find("/p.ps: No such file"), std::string::npos) << all;
    ZLibErrorMode(3);
    gZError.detail = "Could not write the plot file x.ps: Permission denied";
    ZLibErrorReport(1);
    EXPECT_NE(row(25).find("device: Could not write the plot file x.ps"), std::string::npos) << row(25);
    ZLibErrorReport(2);
    EXPECT_EQ(row(25).find("x.ps"), std::string::npos) << row(25);
    // An error not shown (mode 0) takes its detail along: the next one shown
    // does not carry it.
    ZLibErrorMode(0);
    gZError.detail = "Character set file lost.chr not found";
    ZLibErrorReport(44);
    ZLibErrorMode(3);
    ZLibErrorReport(2);
    EXPECT_EQ(row(25).find("lost.chr"), std::string::npos) << row(25);
}

TEST_F(ZErrTest, ModeFourClosingKeys) {
    std::string before[26];
    for (int r = 1; r <= 25; ++r) before[r] = row(r);
    int style = gZFrame.style;
    ZTextColourNames("YELLOW", "BLUE");
    int colour = gZScr.cur_colour, word = gZAttr.colour_word;
    LateKeysHost::Press closers[] = {{VK::Return, 13, 0},
                                     {VK::Space, ' ', 0},
                                     {'O', 'o', 0},
                                     {'O', 'O', kModShift},
                                     {'O', 0, kModAlt}};
    for (const auto& p : closers) {
        hh.host.late = {{'Q', 'q', 0}, {VK::Escape + 0x100, 0, 0}, p};
        EXPECT_TRUE(popUp(4)) << p.vk << " " << p.ch;
        EXPECT_EQ(ZLibErrorQuery(1), 4);
        EXPECT_EQ(gZError.mode, 4);
        EXPECT_EQ(gZFrame.style, style);
        EXPECT_EQ(gZScr.cur_colour, colour);  // colours restored
        EXPECT_EQ(gZAttr.colour_word, word);
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), before[r]) << r;  // screen restored
    }
    // Width at least 17, message row empty for a number outside 1..66.
    EXPECT_FALSE(popUp(99));
    int left = (80 - 19) / 2 + 2, top = (25 - 8) / 2 + 2;
    EXPECT_EQ(row(top + 2).substr(std::size_t(left - 2), 19),
              "\xBA" + std::string(17, ' ') + "\xBA");
}

TEST_F(ZErrTest, ModeFourMouseAndEsc) {
    // The mouse reaches the pop-up when presses are enabled.
    gHostWin.event_mask = kMaskPress;
    int w = 47;
    int left = (80 - (w + 2)) / 2 + 2, top = (25 - 8) / 2 + 2;  // first inside cell
    int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
    auto px = [&](int col, int r) {
        return std::make_pair((col - 1) * cw + cw / 2, (r - 1) * ch + ch / 2);
    };
    hh.host.late_clicks = {px(left + 3, top + 5), px(left - 1, top + 4), px(left + w, top + 4)};
    EXPECT_FALSE(popUp(13));  // below it, left of it and right of it on the OK row: ignored
    ZStateReset();
    ZLibInit("");
    gHostWin.event_mask = kMaskPress;
    hh.host.late_clicks = {px(left + w - 1, top + 4)};  // the OK row, last inside column
    EXPECT_TRUE(popUp(13));
    // Esc closes the pop-up; the process goes on (it may hold unsaved work).
    hh.host.late = {{VK::Escape, 27, 0}};
    EXPECT_TRUE(popUp(13));
    EXPECT_EQ(hh.host.exit_code, -1);
    EXPECT_TRUE(hh.host.message_boxes.empty());
}

// An error to be shown on the screen before any window exists is kept, not
// waited for (the wait would have no window to read keys from), and shown as
// a pop-up once the first display mode is set up.
TEST_F(ZErrTest, ErrorsBeforeTheWindowAreShownOnceItIsUp) {
    ZStateReset();
    ASSERT_NE(gHostWin.window_state, 2);
    ZLibErrorMode(4);
    hh.host.late = {{VK::Return, 13, 0}};
    ZLibErrorReport(13);  // returns at once: nothing read, no wait
    ZLibErrorReport(7);
    EXPECT_EQ(hh.host.late.size(), 1u);
    EXPECT_EQ(hh.host.ticks(), 0u);
    EXPECT_EQ(ZLibErrorQuery(1), 7);
    EXPECT_EQ(gZError.pending_count, 2);
    // The window comes up: both pop-ups, one after the other.
    std::vector<std::string> shown;
    hh.host.late = {{VK::Return, 13, 0}, {VK::Escape, 27, 0}};
    hh.host.on_take = [&](const HostEvent& e) {
        if (e.kind != HostEvent::KeyDown) return;
        for (int r = 1; r <= gZGeo.rows; ++r)
            if (row(r).find("Error=") != std::string::npos) shown.push_back(row(r));
    };
    ZLibTerminalSetup(0);
    hh.host.on_take = nullptr;
    EXPECT_EQ(gHostWin.window_state, 2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("Error=  13"), std::string::npos);
    EXPECT_NE(shown[1].find("Error=   7"), std::string::npos);
    EXPECT_EQ(gZError.pending_count, 0);
    EXPECT_EQ(hh.host.exit_code, -1);
    // Modes that show nothing on the screen report at once, window or not.
    ZStateReset();
    ZLibErrorMode(0);
    ZLibErrorReport(5);
    EXPECT_EQ(gZError.pending_count, 0);
}

TEST_F(ZErrTest, AbnormalExit) {
    try {
        ZLibAbnormalExit("Out of memory", 3);
        FAIL();
    } catch (const HostExit& e) {
        EXPECT_EQ(e.code, 3);
    }
    ASSERT_EQ(hh.host.message_boxes.size(), 1u);
    EXPECT_EQ(hh.host.message_boxes[0],
              "ZSCREEN Text window: Abnormal exit (code 3) : Out of memory");
    try {
        ZLibAbnormalExit("   ", 7);
        FAIL();
    } catch (const HostExit& e) {
        EXPECT_EQ(e.code, 7);
    }
    EXPECT_EQ(hh.host.message_boxes.size(), 1u);
    try {
        ZLibAbnormalExit("x", -12);
    } catch (const HostExit& e) {
        EXPECT_EQ(e.code, -12);
    }
    EXPECT_EQ(hh.host.message_boxes[1], "ZSCREEN Text window: Abnormal exit (code -12) : x");
}

// In a shared current folder the log's names may belong to another user's
// files, writable by all: such a file is neither emptied nor written (the
// log goes to the next name), its owner and contents as they were; a file
// of the user's own is reused.  Files of another owner need root to make.
TEST_F(ZErrTest, TheDebugLogLeavesAnotherUsersFileAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
    const uid_t other = 4321;
    struct Case {
        std::vector<const char*> theirs;  // log names held by another user's files
        const char* log;                  // where the log goes; null: nowhere
    };
    const Case cases[] = {
        {{"debug"}, "debug.txt"},
        {{"debug", "debug.txt"}, "debug.dat"},
        {{"debug", "debug.txt", "debug.dat"}, nullptr},
        {{"debug.txt"}, "debug"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.theirs.front()) + " and " + std::to_string(c.theirs.size() - 1) +
                     " more");
        ZLibDebugLogClose();
        for (const char* n : c.theirs) {
            std::ofstream(dir / n) << "their notes\n";
            ASSERT_EQ(::chown((dir / n).c_str(), other, other), 0);
            ASSERT_EQ(::chmod((dir / n).c_str(), 0666), 0);
        }
        ZLibErrorMode(2);
        ZLibErrorReport(10);
        ZLibDebugLogWrite("more");
        for (const char* n : c.theirs) {
            struct stat st {};
            ASSERT_EQ(::stat((dir / n).c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, other) << n;
            EXPECT_EQ(st.st_mode & 07777, 0666u) << n;
            EXPECT_EQ(slurp(dir / n), "their notes\n") << n;
        }
        if (c.log) {
            EXPECT_EQ(slurp(dir / c.log), "Error=  10:No substring found\nmore\n");
            struct stat st {};
            ASSERT_EQ(::stat((dir / c.log).c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, ::geteuid());
        }
        ZLibDebugLogClose();
        for (const char* n : {"debug", "debug.txt", "debug.dat"}) fs::remove(dir / n);
    }
    // The user's own earlier log is reused, emptied first.
    std::ofstream(dir / "debug") << "an earlier run\n";
    ZLibErrorMode(2);
    ZLibDebugLogWrite("this run");
    EXPECT_EQ(slurp(dir / "debug"), "this run\n");
}

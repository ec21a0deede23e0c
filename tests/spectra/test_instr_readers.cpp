// Instrument and laboratory readers against files written by an independent
// Python writer from the published column layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>
#include <functional>
#include <memory>

#include "prep_testutil.h"
#include "runtime/recio.h"
#include "runtime/recio_status.h"
#include "blocks/shellblk.h"
#include "spectra/ascifr.h"
#include "spectra/bioegg.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shellquote.h"

namespace {

using preptest::script;

// Destination for one read, standing in for a slot of the spectrum list. Success tests fill it
// with neutral values or markers and check what the reader stored. Failure tests fill it with the
// exact markers that untouched() looks for, so a partial write by a reader that then fails is
// noticed.
struct Target {
    Arr1<real, kMaxChan> y, vel;
    Arr1<FText<kCommLen>, kCommLines> comm;
    Arr1<int4, kHdrLen> ihdr;
    Arr1<real, kHdrLen> rhdr;
    // Sets y and vel to the same value over their full length, not just the channels a file
    // supplies, so writes past the expected count can be seen too.
    void fill(real yv, int4 iv, real rv, std::string_view c) {
        for (int i = 1; i <= kMaxChan; ++i) {
            y(i) = yv;
            vel(i) = yv;
        }
        for (int l = 1; l <= kCommLines; ++l) comm(l) = c;
        for (int j = 1; j <= kHdrLen; ++j) {
            ihdr(j) = iv;
            rhdr(j) = rv;
        }
    }
    // Meaningful only after fill(-7.0f, -3, -5.0f, "old"): the markers are repeated here as
    // literals, so changing them in one place means changing them in both. After any other fill it
    // returns false even if the reader wrote nothing.
    bool untouched() const {
        for (int i = 1; i <= kMaxChan; ++i)
            if (y(i) != -7.0f || vel(i) != -7.0f) return false;
        for (int l = 1; l <= kCommLines; ++l)
            if (!(comm(l) == "old")) return false;
        for (int j = 1; j <= kHdrLen; ++j)
            if (ihdr(j) != -3 || rhdr(j) != -5.0f) return false;
        return true;
    }
};

using Reader = std::function<void(const std::string&, Target&, int4&)>;

// The free-format readers need the channel count from the caller, so these factories bind n into a
// closure and give each reader the common Reader signature. That lets one table mix them with
// readers that find the count in the file.
Reader fmt4(int4 n) {
    return [n](const std::string& f, Target& t, int4& st) {
        ASCIFR(f, n, t.y, 6, t.comm, 10, t.ihdr, 10, t.rhdr, st);
    };
}
Reader fmt5(int4 n) {
    return [n](const std::string& f, Target& t, int4& st) {
        ASCICC(f, n, t.y, 6, t.comm, 10, t.ihdr, 10, t.rhdr, st);
    };
}
// Unlike the two factories above, this one passes two arrays, with vel before y. Both have the
// same type, so swapping them would compile and be caught only by the value checks.
Reader fmt6(int4 n) {
    return [n](const std::string& f, Target& t, int4& st) {
        ASCIVP(f, n, t.vel, t.y, 6, t.comm, 10, t.ihdr, 10, t.rhdr, st);
    };
}
// The lambda captures nothing; R is pasted in as the function name. The 1024 is the same for each
// reader built this way, including CAN512, whose file gives 512 channels, so it must not be taken
// for the number of channels read.
#define CANLIKE(R)                                      \
    [](const std::string& f, Target& t, int4& st) {     \
        R(f, 1024, t.y, 2, t.comm, t.ihdr, t.rhdr, st); \
    }
#define CMULIKE(R) \
    [](const std::string& f, Target& t, int4& st) { R(f, t.y, t.comm, t.ihdr, t.rhdr, st); }
const Reader kCan1024 = CANLIKE(CAN1024), kCan512 = CANLIKE(CAN512), kAsc35p = CANLIKE(ASC35P),
             kRgrasc = CANLIKE(RGRASC), kAscels = CANLIKE(ASCELS), kVrmasc = CANLIKE(VRMASC),
             kAsccmr = CMULIKE(ASCCMR), kAsccmp = CMULIKE(ASCCMP), kAsccmf = CMULIKE(ASCCMF),
             kAscemu = CMULIKE(ASCEMU), kMonasi = CMULIKE(MONASI);
const Reader kAscmaa = [](const std::string& f, Target& t, int4& st) {
    ASCMAA(f, 0, 1024, 0, t.y, 3, t.comm, 3, t.ihdr, 0, t.rhdr, st);
};
// Starting nread at -1 shows that BIOEGG sets it itself: 1 after a successful read and 0 after a
// failed one. The check sits inside the closure, so it runs wherever this reader is used. Passing
// room 0 provokes the "inout .lt. 1" refusal in the failure table.
Reader egg(int4 room = 1) {
    return [room](const std::string& f, Target& t, int4& st) {
        int4 nread = -1;
        BIOEGG(f, 3, 0, room, t.comm, t.ihdr, t.rhdr, t.y, nread, st);
        EXPECT_EQ(nread, st == 0 ? 1 : 0);
    };
}

// The readers run on the headless text screen: their dialogues, the fold
// window and the field editors are answered with keys.  The fixture files
// are written once, to a directory of the suite.
class InstrReaders : public ShellKeys {
protected:
    // Runs once before the first test of the suite, because starting Python for each test would be
    // repeated work. The tests therefore share one directory, and a file that one test adds there
    // is visible to those after it.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<preptest::Scratch>();
        ASSERT_TRUE(preptest::runPython("instr_fixtures.py", shq(dir_->path().string())));
    }
    static void TearDownTestSuite() { dir_.reset(); }
    // The order matters: startScreens() gives the blocks their start values, so the unit and
    // switches have to be set after it. XSCALE 2 and NNEGAREAS true are also the values the first
    // test expects to find again once a reader's preparation has finished.
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();
        preptest::install();
        IOUNIT.IUNIT = 3;
        SWITCH.XSCALE = 2;
        SWITCH.NNEGAREAS = true;
    }
    // The key check comes first, while the host still holds its queue. ioCloseAll() then releases
    // units left open by a failed assertion, so one test's failure does not spill into the next.
    void TearDown() override {
        expectKeysUsed();
        preptest::remove();
        ioCloseAll();
        ShellKeys::TearDown();
    }
    // Every key pressed was read (at most the last key-up left).
    void expectKeysUsed() { EXPECT_LE(host().pending(), 1u) << "keys left unread"; }
    using ShellKeys::press;
    // Takes the key lists that helpers such as foldKeys() return. Declaring press here hides the
    // base class's versions, which is why the using line above is needed for the braced lists.
    void press(const std::vector<int>& codes) {
        for (int c : codes) pressCode(c);
    }
    static std::string file(const std::string& n) { return dir_->file(n); }
    static std::unique_ptr<preptest::Scratch> dir_;
};
std::unique_ptr<preptest::Scratch> InstrReaders::dir_;

// How the preparation is answered.
enum class Answer { kSawtooth, kNoFold, kFoldAlways, kNone };

// One successful read: the file, its reader, the way the preparation's questions are answered and
// the channel count expected in ihdr(1). The expected values come from a second file with the same
// name plus ".expect".
struct Case {
    const char* file;
    Reader read;
    Answer answer;
    int n;         // channels of the entry
    int firstRaw;  // first expected value used (1-based), for a half
};

TEST_F(InstrReaders, ReadExactlyTheWrittenCounts) {
    const Case cases[] = {
        {"f4.txt", fmt4(256), Answer::kSawtooth, 256, 1},
        {"f5.txt", fmt5(128), Answer::kSawtooth, 128, 1},
        {"f6.txt", fmt6(100), Answer::kSawtooth, 100, 1},
        {"f8.can", kCan1024, Answer::kSawtooth, 1024, 1},
        {"f8colon.can", kCan1024, Answer::kSawtooth, 1024, 1},
        {"f15edge.txt", kVrmasc, Answer::kSawtooth, 256, 1},
        {"f9.can", kCan512, Answer::kNoFold, 512, 1},
        {"f10.txt", kAsc35p, Answer::kFoldAlways, 512, 1},
        {"f10early.txt", kAsc35p, Answer::kFoldAlways, 512, 1},
        {"f12.txt", kAscels, Answer::kSawtooth, 512, 1},
        {"f13r.txt", kAsccmr, Answer::kFoldAlways, 512, 1},
        {"f13p.txt", kAsccmp, Answer::kNone, 256, 1},
        {"f13f.txt", kAsccmf, Answer::kNone, 256, 1},
        {"f14.txt", kAscemu, Answer::kNone, 256, 1},
        {"f15.txt", kVrmasc, Answer::kSawtooth, 256, 1},
        {"f16.txt", kMonasi, Answer::kFoldAlways, 100, 1},
        {"f17.txt", kAscmaa, Answer::kNone, 1024, 1},
        {"f7.mcs", egg(), Answer::kNoFold, 1024, 1},
        {"f7old.mcs", egg(), Answer::kNoFold, 512, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        preptest::install();
        // Keys are consumed in the order they are pressed, so the answer to the overflow question
        // must be queued before the fold window's keys. The test on the name's beginning covers
        // both f10.txt and f10early.txt.
        if (std::string(c.file).find("f10") == 0) press({'0', 13});  // no overflows
        // The cases differ in what the reader asks. kNoFold first needs a yes to the "Fold data ?"
        // question and then the window's keys; kFoldAlways goes straight to the window; kNone must
        // read without any input, since no key or answer is queued.
        switch (c.answer) {
            case Answer::kSawtooth:
                press(preptest::keepSawtoothKeys());
                break;
            case Answer::kNoFold:
                script().yesno.push_back(true);
                press(preptest::foldKeys(6));
                break;
            case Answer::kFoldAlways:
                press(preptest::foldKeys(6));
                break;
            case Answer::kNone:
                break;
        }
        Target t;
        t.fill(0.0f, 0, 0.0f, "");
        // An odd start value, so that the zero checked below must have been stored by the reader.
        int4 st = -12345;
        c.read(file(c.file), t, st);
        ASSERT_EQ(st, 0);
        expectKeysUsed();
        EXPECT_TRUE(script().errmsgs.empty());
        auto e = preptest::readExpect(file(std::string(c.file) + ".expect"));
        // Both size checks are fatal on purpose: the loop below indexes e up to c.n - 1 and would
        // run past its end if the expectation file were short.
        ASSERT_EQ(t.ihdr(1), c.n);
        ASSERT_GE(int(e.size()), c.n);
        for (int i = 1; i <= c.n; ++i) ASSERT_EQ(t.y(i), real(e[std::size_t(i - 1)])) << i;
        // rhdr(5) records how the spectrum was prepared: -3 when it is kept as a single ramp, -6
        // when choice 6 of the fold window keeps it unfolded. For kNone it is not checked here,
        // because some of those formats store a value of their own there.
        if (c.answer == Answer::kSawtooth) {
            EXPECT_EQ(t.rhdr(5), -3.0f);
        }
        if (c.answer == Answer::kNoFold || c.answer == Answer::kFoldAlways) {
            EXPECT_EQ(t.rhdr(5), -6.0f);
        }
        // The preparation gives the caller's switches back.
        EXPECT_EQ(SWITCH.XSCALE, 2);
        EXPECT_TRUE(SWITCH.NNEGAREAS);
    }
}

TEST_F(InstrReaders, HeadersAndCommentsOfEachFormat) {
    Target t;
    int4 st = 0;
    // Run before each read. It first checks that the previous read used up its keys, then clears
    // the script and fills the target with 9 and "x", values that show which header entries and
    // comment lines a reader sets and which it leaves alone.
    auto fresh = [&] {
        expectKeysUsed();  // by the read before
        preptest::install();
        t.fill(0.0f, 9, 9.0f, "x");
    };
    fresh();
    press(preptest::keepSawtoothKeys());
    fmt6(100)(file("f6.txt"), t, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(t.ihdr(10), 60);
    auto v = preptest::readExpect(file("f6.vel.expect"));
    for (int i = 1; i <= 100; ++i) ASSERT_EQ(t.vel(i), real(v[std::size_t(i - 1)]));
    EXPECT_TRUE(t.comm(1).isBlank());

    fresh();
    press(preptest::keepSawtoothKeys());
    kCan1024(file("f8.can"), t, st);
    ASSERT_EQ(st, 0);
    const int4 ih8[10] = {1024, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int j = 1; j <= 10; ++j) EXPECT_EQ(t.ihdr(j), ih8[j - 1]) << j;
    // Entry 5 is left out because the sawtooth preparation stores its own mark there, and entry 6
    // is checked separately on the next line.
    for (int j : {1, 2, 3, 4, 8, 9, 10}) EXPECT_EQ(t.rhdr(j), 0.0f) << j;
    EXPECT_EQ(t.rhdr(6), 9.0f);  // not named by the format: the caller's value

    fresh();
    press({'0', 13});
    press(preptest::foldKeys(6));
    const int bells = host().bells;
    kAsc35p(file("f10.txt"), t, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(t.comm(1), "Canberra 35P ASCII file");
    EXPECT_EQ(t.ihdr(2), 1);
    EXPECT_EQ(host().bells, bells + 1);  // the bell switched on and rung before the question

    fresh();
    press(preptest::keepSawtoothKeys());
    kAscels(file("f12.txt"), t, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(t.comm(2), "Varadell, SUNY , Elscint format");
    EXPECT_EQ(t.ihdr(2), 0);

    fresh();
    kAsccmf(file("f13f.txt"), t, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(t.rhdr(5), 256.75f);
    EXPECT_EQ(t.rhdr(6), 255.5f);
    EXPECT_EQ(t.rhdr(7), 0.0421f);
    EXPECT_EQ(t.comm(2), "cal 2");

    fresh();
    kAsccmp(file("f13p.txt"), t, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(t.comm(5), "fold 5");
    EXPECT_EQ(t.rhdr(5), 0.0f);

    fresh();
    kAscemu(file("f14.txt"), t, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(t.comm(3), "first header");
    EXPECT_EQ(t.comm(1), "second header");
    EXPECT_EQ(t.comm(2), "third header");

    fresh();
    press(preptest::keepSawtoothKeys());
    kVrmasc(file("f15.txt"), t, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(t.rhdr(6), 128.5f);
    EXPECT_EQ(t.rhdr(7), 45.0f / 1000.0f);
    EXPECT_EQ(t.rhdr(1), 0.0f);

    fresh();
    kAscmaa(file("f17.txt"), t, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(t.y(1), 4.0f);  // (3 + 5) / 2
    EXPECT_EQ(t.ihdr(10), 4000);
    EXPECT_EQ(t.rhdr(9), 2.0f);
    EXPECT_EQ(t.rhdr(4), 1.0f);
    EXPECT_EQ(t.rhdr(7), 1.0f);
    EXPECT_EQ(t.comm(1), "Maestro output of run 3");

    fresh();
    script().yesno.push_back(true);
    press(preptest::foldKeys(6));
    egg()(file("f7.mcs"), t, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(t.comm(1), "Iron foil 25 um, 10 mm/s");
    EXPECT_EQ(t.comm(2), "12/12/26 12:34:56");
    EXPECT_EQ(t.ihdr(2), 1);
    // Exactly one question may be asked; the size check is fatal because the next line indexes the
    // list.
    ASSERT_EQ(script().questions.size(), 1u);
    EXPECT_EQ(script().questions[0], "Fold data ?");

    fresh();
    script().yesno.push_back(true);
    press(preptest::foldKeys(6));
    egg()(file("f7len12.mcs"), t, st);
    ASSERT_EQ(st, 0);
    // Exactly the first 12 characters of the comment in f7.mcs: "Iron foil 25" without " um, 10
    // mm/s".
    EXPECT_EQ(t.comm(1), "Iron foil 25");

    fresh();
    script().yesno.push_back(true);
    press(preptest::foldKeys(6));
    egg()(file("f7len100.mcs"), t, st);
    ASSERT_EQ(st, 0);
    std::string all;
    // Builds the 63 characters with codes 65 ("A") to 127. Comparing with the trimmed comment
    // fixes the length as well as the text, so a comment stored one character longer or shorter
    // would fail.
    for (int c = 65; c < 65 + 63; ++c) all += char(c);
    EXPECT_EQ(t.comm(1).trimmed(), all);

    fresh();  // the single-ramp answer leaves both comment lines blank
    press(preptest::keepSawtoothKeys());
    egg()(file("f7.mcs"), t, st);
    ASSERT_EQ(st, 0);
    EXPECT_TRUE(t.comm(1).isBlank());
    EXPECT_TRUE(t.comm(2).isBlank());
    EXPECT_EQ(t.ihdr(2), 0);
}

// The first answer gives 3 overflows, which makes the reader ask for the series. 36 is refused and
// 35 accepted, so the question must appear twice. The counts are compared with a separate
// expectation file, since the same f10.txt gives different values when overflows are added.
TEST_F(InstrReaders, OverflowsAddTheCounterRange) {
    preptest::install();
    press({'3', 13});
    press({'3', '6', 13});  // neither series: asked again
    press({'3', '5', 13});
    press(preptest::foldKeys(6));
    Target t;
    t.fill(0.0f, 0, 0.0f, "");
    int4 st = 0;
    kAsc35p(file("f10.txt"), t, st);
    ASSERT_EQ(st, 0);
    int asked = 0;
    for (const std::string& m : script().messages)
        asked += m == "Is your MCA a Series ~30~ or ~35~?";
    EXPECT_EQ(asked, 2);
    auto e = preptest::readExpect(file("f10ov35.txt.expect"));
    for (int i = 1; i <= 512; ++i) ASSERT_EQ(t.y(i), real(e[std::size_t(i - 1)]));
}

TEST_F(InstrReaders, LongRawSpectrumIsFoldedNotKeptWhole) {
    // 1040 raw channels: "No Fold" would need 1040 channels in the entry; the
    // window says so and asks again; the second half is then kept.
    preptest::install();
    script().yesno.push_back(true);
    press(preptest::foldKeys(6));
    // The window opens on its first choice, so three steps down reach the fourth. These keys wait
    // in the queue until the refusal of "No Fold" brings the window back.
    press({129, 129, 129, 13});  // the window again: Second Half
    Target t;
    t.fill(0.0f, 0, 0.0f, "");
    int4 st = 0;
    kRgrasc(file("f11.txt"), t, st);
    ASSERT_EQ(st, 0);
    expectKeysUsed();
    ASSERT_EQ(script().errmsgs.size(), 1u);
    EXPECT_EQ(script().errmsgs[0], "Too many channels to keep unfolded (at most 1024).");
    EXPECT_EQ(t.ihdr(1), 520);
    EXPECT_EQ(t.rhdr(5), -2.0f);
    EXPECT_EQ(t.comm(1), "Ranger ASCII file.");
    auto e = preptest::readExpect(file("f11.txt.expect"));
    // Half of 1040 is 520, so the second half starts at index 520 of the zero-based list: channel
    // 1 is compared with e[520] and channel 520 with e[1039].
    for (int i = 1; i <= 520; ++i) ASSERT_EQ(t.y(i), real(e[std::size_t(520 + i - 1)]));

    // Answered with the single-ramp path, the spectrum is too long for an entry.
    preptest::install();
    // Nothing is queued after install(), neither a yes nor a key, so this read has to stop by
    // itself with status 706 before it would need input, and without storing anything.
    t.fill(-7.0f, -3, -5.0f, "old");
    kRgrasc(file("f11.txt"), t, st);
    EXPECT_EQ(st, 706);
    EXPECT_TRUE(t.untouched());
}

TEST_F(InstrReaders, MissingAcquisitionTimeIsOne) {
    for (const char* f : {"f17notime.txt", "f17zero.txt"}) {
        SCOPED_TRACE(f);
        preptest::install();
        Target t;
        t.fill(0.0f, 0, 0.0f, "");
        int4 st = 0;
        kAscmaa(file(f), t, st);
        ASSERT_EQ(st, 0);
        ASSERT_EQ(script().errmsgs.size(), 1u);
        EXPECT_EQ(script().errmsgs[0], "No aquisition time information. Set Taq = 1");
        EXPECT_EQ(t.rhdr(9), 1.0f);
        // Both files are compared with the same expectation file: a missing time and a time of
        // zero must lead to identical counts as well as the same message and the value 1 in
        // rhdr(9).
        auto e = preptest::readExpect(file("f17notime.txt.expect"));
        for (int i = 1; i <= 1024; ++i) ASSERT_EQ(t.y(i), real(e[std::size_t(i - 1)]));
    }
}

struct Fail {
    const char* file;
    Reader read;
    int status;
    // Null means only that the text is not checked; the reader may still have reported something.
    const char* message;  // the reader's message, or null
};

TEST_F(InstrReaders, MalformedFilesFailAndLeaveTheEntry) {
    // The limits are tried just outside their ends: 0 and 2049 for a range of 1..2048, 1025 for
    // 1..1024. Several rows give a sound file to the reader of another format, so the refusal
    // comes from the layout and not from damage. The empty file is tried on readers of different
    // kinds, each of which must report the end of the file.
    const Fail cases[] = {
        {"missing.txt", fmt4(10), Io::kOpenFail, nullptr},
        {"f4.txt", fmt4(300), Io::kEof, nullptr},
        {"f4.txt", fmt4(0), 99, "Number of points must lie within 1..2048."},
        {"f4.txt", fmt4(2049), 99, "Number of points must lie within 1..2048."},
        {"f6.txt", fmt6(1025), 99, "Number of points must lie within 1..1024."},
        {"f17.txt", fmt5(10), Io::kConvert, nullptr},
        {"f8short.can", kCan1024, Io::kEof, nullptr},
        {"f4.txt", kCan512, Io::kEof, nullptr},
        {"f10bad.txt", kAsc35p, -889, nullptr},
        {"f11big.txt", kRgrasc, -2056, nullptr},
        {"f11bad.txt", kRgrasc, -889, nullptr},
        {"f4.txt", kAscels, Io::kConvert, nullptr},
        {"f13p.txt", kAsccmr, Io::kConvert, nullptr},
        {"f13r.txt", kAsccmf, Io::kConvert, nullptr},
        {"f15bad.txt", kVrmasc, -882, nullptr},
        {"f16n0.txt", kMonasi, 1, "Impoper value for Nchan in Monash file."},
        {"f16n1025.txt", kMonasi, 1, "Impoper value for Nchan in Monash file."},
        {"f17bad.txt", kAscmaa, 1, nullptr},
        {"f7tag.mcs", egg(), 706, "This file is not a EG&G MCS+ file."},
        {"f7long.mcs", egg(), 706, "~WARNING~:  EG&G binary file too long."},
        {"f7neg.mcs", egg(), 706, "~WARNING~:  EG&G binary file too long."},
        {"f7short.mcs", egg(), Io::kEof, nullptr},
        {"f7head.mcs", egg(), Io::kEof, "Error reading header in routine BIOEGG."},
        {"f7.mcs", egg(0), -2, "In routine BIOEGG: inout .lt. 1"},
        {"empty.txt", kAscmaa, Io::kEof, nullptr},
        {"empty.txt", kMonasi, Io::kEof, nullptr},
        {"empty.txt", kAsccmf, Io::kEof, nullptr},
        {"empty.txt", fmt4(3), Io::kEof, nullptr},
        {"empty.txt", egg(), Io::kEof, "Error reading header in routine BIOEGG."},
    };
    for (const Fail& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.status));
        preptest::install();
        Target t;
        t.fill(-7.0f, -3, -5.0f, "old");
        // Zero means success, so a reader that forgot to set the status would fail the next check.
        int4 st = 0;
        c.read(file(c.file), t, st);
        EXPECT_EQ(st, c.status);
        expectKeysUsed();
        EXPECT_TRUE(t.untouched());
        if (c.message) {
            ASSERT_EQ(script().errmsgs.size(), 1u);
            EXPECT_EQ(script().errmsgs[0], c.message);
        }
        // Unit 3 is the one set in SetUp. A reader must close it on its failure paths too,
        // otherwise the next file could not be opened cleanly on the same unit.
        EXPECT_FALSE(ioConnected(3));
    }
}

// A fixed-layout file that ends inside its last record: refused (the
// missing counts are not zeros), saying how many channels the file held;
// the entry stays as it was.  Cut inside a number, between two numbers and
// before the first; CMU files of each layout.
TEST_F(InstrReaders, FileCutInsideItsLastRecordSaysHowManyChannels) {
    // Copies every line but the last unchanged, then the first keep characters of the last one.
    // The source needs at least one line, because lines.back() on an empty list is undefined. The
    // i + 1 form of the loop test avoids subtracting from an unsigned size.
    auto cut = [](const std::string& from, const std::string& to, std::size_t keep) {
        std::ifstream in(file(from));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        std::ofstream out(file(to));
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) out << lines[i] << "\n";
        out << lines.back().substr(0, keep);  // no line end: the file stops there
    };
    // held counts only complete numbers. The last record of f8.can has two: cut at 27 characters
    // the second is broken and 1023 remain, cut at 12 the first is broken as well and 1022 remain.
    struct C {
        const char* from;
        const char* to;
        std::size_t keep;  // characters of the last record left
        Reader read;
        int held, total;
    } cases[] = {
        {"f8.can", "f8cut.can", 27, kCan1024, 1023, 1024},   // inside the last count
        {"f8.can", "f8cut2.can", 19, kCan1024, 1023, 1024},  // after the first count
        {"f8.can", "f8cut3.can", 12, kCan1024, 1022, 1024},  // inside the first count
        {"f9.can", "f9cut.can", 30, kCan512, 511, 512},
        {"f12.txt", "f12cut.txt", 40, kAscels, 507, 512},
        {"f13r.txt", "f13rcut.txt", 70, kAsccmr, 511, 512},
        {"f13p.txt", "f13pcut.txt", 9, kAsccmp, 249, 256},
        {"f13f.txt", "f13fcut.txt", 5, kAsccmf, 248, 256},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.to);
        cut(c.from, c.to, c.keep);
        preptest::install();
        Target t;
        t.fill(-7.0f, -3, -5.0f, "old");
        int4 st = 0;
        c.read(file(c.to), t, st);
        EXPECT_EQ(st, Io::kEof);
        EXPECT_TRUE(t.untouched());
        // Comparing the whole list also requires that there is exactly one message. It names the
        // file without its directory, although the reader was given the full path.
        EXPECT_EQ(script().errmsgs,
                  std::vector<std::string>{"~Error~:  " + std::string(c.to) +
                                           " ends inside its last record: it holds " +
                                           std::to_string(c.held) + " of the " +
                                           std::to_string(c.total) + " channels."});
        EXPECT_FALSE(ioConnected(3));
    }
    // Format 13 as READSP reads it: a cut raw file is not taken for a
    // folded layout.
    preptest::install();
    Target t;
    t.fill(-7.0f, -3, -5.0f, "old");
    int4 st = 0;
    // Uses the cut file that the loop above left in the directory, so this part must stay after
    // it. A single message shows that the other two layouts added no complaint of their own.
    readCmuLayouts(file("f13rcut.txt"), t.y, t.comm, t.ihdr, t.rhdr, st);
    EXPECT_EQ(st, Io::kEof);
    EXPECT_TRUE(t.untouched());
    EXPECT_EQ(script().errmsgs.size(), 1u);
}

// No row of keys goes on after the Esc, so a reader that carried on would find nothing to read.
// Each part resets the script and the markers, because the same target serves all three.
TEST_F(InstrReaders, EscapeDuringPreparationCancels) {
    Target t;
    int4 st = 0;
    // Esc at the overflow question.
    preptest::install();
    press({27});
    t.fill(-7.0f, -3, -5.0f, "old");
    kAsc35p(file("f10.txt"), t, st);
    EXPECT_EQ(st, -999);
    expectKeysUsed();
    EXPECT_TRUE(t.untouched());
    // Esc in the fold window of a scaler file: a cancel, no error message.
    preptest::install();
    script().yesno.push_back(true);
    // Choice 0 stands for leaving the window with Esc, the value FOLDOP returns for it.
    press(preptest::foldKeys(0));
    t.fill(-7.0f, -3, -5.0f, "old");
    egg()(file("f7.mcs"), t, st);
    EXPECT_EQ(st, -999);
    expectKeysUsed();
    EXPECT_TRUE(t.untouched());
    EXPECT_TRUE(script().errmsgs.empty());
    // Esc at the first single-ramp question.
    preptest::install();
    press({27});
    t.fill(-7.0f, -3, -5.0f, "old");
    kAscels(file("f12.txt"), t, st);
    EXPECT_EQ(st, -999);
    expectKeysUsed();
    EXPECT_TRUE(t.untouched());
}

TEST_F(InstrReaders, NonFiniteNumbersAreRefused) {
    preptest::Scratch s;
    // 1e40 is a finite number as text but lies above the single-precision limit of about 3.4e38,
    // so it has to be refused together with nan and inf.
    for (const char* bad : {"1 2 nan 4", "1 2 inf 4", "1 2 1e40 4"}) {
        SCOPED_TRACE(bad);
        {
            // The block closes the stream, and so writes its buffer to disk, before the reader
            // opens the file.
            std::ofstream f(s.file("nf.txt"));
            f << bad << "\n";
        }
        preptest::install();
        Target t;
        t.fill(-7.0f, -3, -5.0f, "old");
        int4 st = 0;
        fmt4(4)(s.file("nf.txt"), t, st);
        EXPECT_EQ(st, Io::kConvert);
        EXPECT_TRUE(t.untouched());
    }
}

}  // namespace

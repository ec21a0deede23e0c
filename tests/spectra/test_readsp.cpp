#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/recio.h"
#include "runtime/status.h"
#include "blocks/shellblk.h"
#include "spechooks.h"
#include "spectest.h"
#include "blocks/ad2lst.h"
#include "spectra/binio.h"
#include "spectra/readsp.h"
#include "blocks/spclst.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shellquote.h"

namespace {

// On the headless text screen, in the test's own directory, where the
// header editor runs and is left with Esc.
class ReadSp : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();  // the blocks reset, the program's start values
        IOUNIT.IUNIT = 3;
        CFGPTH.PATHSEP = "/";
        SWITCH.INFTYP = 1;
        SWITCH.OUTTYP = 1;
        spectest::installHooks();
        spectest::watchHeaderForms(host());
        ASSERT_TRUE(spectest::runPython("listfile_fixtures.py", shq(dir.string())));
    }
    void TearDown() override {
        EXPECT_LE(host().pending(), 1u) << "keys left unread";
        spectest::removeHooks();
        ioCloseAll();
        resetSpclst();
        ShellKeys::TearDown();
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    spectest::HookLog& log() { return spectest::hookLog(); }
    // Fills slots 1..n with a marked entry.
    void fillList(int n) {
        for (int k = 1; k <= n; ++k) {
            SPCLST.SPNAME(k) = "old" + std::to_string(k);
            SPCLST.IHDR(1, k) = 3;
            SPCLST.RHDR(4, k) = 1.0f;
            SPCLST.Y(1, k) = float(k);
        }
        SPCLST.NSPEC = n;
    }
};

bool sameBytes(const std::string& a, const std::vector<unsigned char>& b) {
    return spectest::readBytes(a) == b;
}

}  // namespace

// A list file of three entries read into slot 5: slots 5..7, names, the file
// version of the first slot set to the format, the header editor for the
// others whose stored version is above 3, velocities and noise computed.
TEST_F(ReadSp, ListFileFillsConsecutiveSlots) {
    fillList(4);
    int ilast = 0, status = -1;
    press({27, 27});  // leaves each header form
    READSP("plain3.b", 5, ilast, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ilast, 7);
    auto& s = SPCLST;
    EXPECT_EQ(s.NSPEC, 4);  // the caller's
    EXPECT_EQ(s.SPNAME(5), "alpha.dat");
    EXPECT_EQ(s.SPNAME(6), "beta");
    EXPECT_EQ(s.SPNAME(7), "03-plain3.b");
    EXPECT_EQ(s.IHDR(5, 5), 1);
    EXPECT_EQ(s.IHDR(5, 6), 4);
    EXPECT_EQ(s.IHDR(5, 7), 5);
    // The header forms of slots 6 and 7, with their stored versions.
    ASSERT_EQ(log().formTitles(), (std::vector<std::string>{"beta", "03-plain3.b"}));
    EXPECT_EQ(log().forms[0].intSlot(5), "4");
    EXPECT_EQ(log().forms[1].intSlot(5), "5");
    EXPECT_EQ(log().forms[1].intSlot(1), std::to_string(s.IHDR(1, 7)));
    EXPECT_EQ(s.Y(300, 5), 1150.0f);
    EXPECT_EQ(s.VEL(1, 5), (1.0f - 512.5f) * 0.0375f);
    EXPECT_EQ(s.SIG(1, 5), 0.0f);  // data type 10: no Poisson noise
    EXPECT_EQ(s.SPNAME(4), "old4");
    EXPECT_TRUE(log().errmsgs.empty());
    EXPECT_TRUE(log().questions.empty());
}

// Values and headers of a single-entry file, plain and packed; Poisson noise
// of a measured spectrum from its baseline and area.
TEST_F(ReadSp, SingleEntryPlainAndPacked) {
    int ilast = 0, status = -1;
    READSP("plain1.b", 1, ilast, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ilast, 1);
    EXPECT_EQ(SPCLST.SPNAME(1), "plain1.b");
    auto want = spectest::readArray<float>(file("plain1.b.expect"));
    for (int i = 1; i <= 1024; ++i) ASSERT_EQ(SPCLST.Y(i, 1), want[std::size_t(i - 1)]);
    SWITCH.INFTYP = 2;
    READSP("packed1.b", 2, ilast, status);
    ASSERT_EQ(status, 0);
    want = spectest::readArray<float>(file("packed1.b.expect"));
    for (int i = 1; i <= 1024; ++i) ASSERT_EQ(SPCLST.Y(i, 2), want[std::size_t(i - 1)]);
    EXPECT_EQ(SPCLST.IHDR(5, 2), 2);
    EXPECT_TRUE(SPCLST.SPCOMM(6, 2).isBlank());
}

// A read that fails leaves the list as it was: the slot keeps its name,
// headers and values.
TEST_F(ReadSp, FailedReadLeavesTheList) {
    fillList(3);
    spectest::writeBytes(file("empty.b"), "", 0);
    struct Row {
        int fmt;
        const char* file;
        int status;
    };
    const Row rows[] = {{1, "empty.b", Io::kEof},
                        {1, "nosuch.b", Io::kOpenFail},
                        {3, "text2000.dat", St::kCancelled},
                        {3, "textshort.dat", Io::kEof},
                        {3, "textnan.dat", Io::kConvert},
                        {3, "nosuch.dat", Io::kOpenFail}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        SWITCH.INFTYP = r.fmt;
        int ilast = 0, status = 0;
        READSP(r.file, 3, ilast, status);
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(SPCLST.SPNAME(3), "old3");
        EXPECT_EQ(SPCLST.IHDR(1, 3), 3);
        EXPECT_EQ(SPCLST.RHDR(4, 3), 1.0f);
        EXPECT_EQ(SPCLST.Y(1, 3), 3.0f);
    }
    // The files that gave no entry are refused with their reason.
    EXPECT_EQ(log().errmsgs,
              (std::vector<std::string>{
                  "~Error~:  List file not read (the file is empty): empty.b",
                  "~Error~:  List file not read (it cannot be opened): nosuch.b",
                  "~Error~:  Text file not read (channel count 2000 not within 0..1024): "
                  "text2000.dat",
                  "~Error~:  Text file not read (it ends at line 9 after 3 of the 5 values): "
                  "textshort.dat",
                  "~Error~:  Text file not read (line 9: \"nan\" is not a finite number): "
                  "textnan.dat",
                  "~Error~:  Text file not read (it cannot be opened): nosuch.dat"}));
}

// Damaged files of the program's text format: each is refused with the
// line and what stood there, or where it ended; the slot stays as it was.
TEST_F(ReadSp, TextFileRefusalsSayWhy) {
    fillList(3);
    SWITCH.INFTYP = 3;
    std::string com;
    for (int j = 1; j <= 6; ++j) com += "comment " + std::to_string(j) + "\n";
    const std::string ints = " 3 0 0 0 0 0\n 0 0 0 0\n", reals = " 0 0 1000 2 0\n 0 0 0 0 0\n";
    auto withCount = [&](const std::string& n) {
        return com + " " + n + " 0 0 0 0 0\n 0 0 0 0\n" + reals + "1\n2\n3\n";
    };
    auto withValue = [&](const std::string& v) { return com + ints + reals + "1\n" + v + "\n3\n"; };
    const std::string nul = withValue(std::string("2\0", 2));  // a NUL byte after a value
    std::filesystem::create_directories(dir / "folder.dat");
    struct Row {
        const char* file;
        std::string text;  // written unless empty and `write` is false
        bool write;
        int status;
        const char* why;
    };
    const Row rows[] = {
        {"t_empty.dat", "", true, Io::kEof, "the file is empty"},
        {"t_garbage.dat", "#!garbage\x01\x02", true, Io::kEof,
         "it ends at line 1, in its comment lines"},
        {"t_comments.dat", com.substr(0, 25), true, Io::kEof,
         "it ends at line 3, in its comment lines"},
        {"t_cutints.dat", com + " 3 0 0\n", true, Io::kEof, "it ends at line 7, in its header"},
        {"t_cutreals.dat", com + ints + " 1 2\n", true, Io::kEof,
         "it ends at line 9, in its header"},
        {"t_cutvalues.dat", com + ints + reals + "1\n2\n", true, Io::kEof,
         "it ends at line 12 after 2 of the 3 values"},
        {"t_minus1.dat", withCount("-1"), true, St::kCancelled,
         "channel count -1 not within 0..1024"},
        {"t_1025.dat", withCount("1025"), true, St::kCancelled,
         "channel count 1025 not within 0..1024"},
        {"t_5000.dat", withCount("5000"), true, St::kCancelled,
         "channel count 5000 not within 0..1024"},
        {"t_nan.dat", withValue("nan"), true, Io::kConvert,
         "line 12: \"nan\" is not a finite number"},
        {"t_inf.dat", withValue("Inf"), true, Io::kConvert,
         "line 12: \"Inf\" is not a finite number"},
        {"t_letters.dat", withValue("1.2abc"), true, Io::kConvert,
         "line 12: \"1.2abc\" is not a finite number"},
        {"t_1e39.dat", withValue("1e39"), true, Io::kConvert,
         "line 12: \"1e39\" is not a finite number"},
        {"t_nul.dat", nul, true, Io::kConvert, "line 12: \"2?\" is not a finite number"},
        {"t_noheader.dat", com + "0.5\n0.25\n", true, Io::kConvert,
         "line 7: \"0.5\" is not an integer"},
        {"t_badreal.dat", com + ints + " 0 x 1000 2 0\n 0 0 0 0 0\n1\n2\n3\n", true,
         Io::kConvert, "line 9: \"x\" is not a finite number"},
        {"folder.dat", "", false, Io::kOpenFail, "it cannot be opened"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        if (r.write) spectest::writeBytes(file(r.file), r.text.data(), r.text.size());
        log().errmsgs.clear();
        int ilast = 0, status = 0;
        READSP(r.file, 3, ilast, status);
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(log().errmsgs, std::vector<std::string>{"~Error~:  Text file not read (" +
                                                          std::string(r.why) + "): " + r.file});
        EXPECT_EQ(SPCLST.SPNAME(3), "old3");
        EXPECT_EQ(SPCLST.IHDR(1, 3), 3);
        EXPECT_EQ(SPCLST.RHDR(4, 3), 1.0f);
        EXPECT_EQ(SPCLST.Y(1, 3), 3.0f);
    }
    // A binary list file chosen as a text file: refused, with a reason.
    log().errmsgs.clear();
    int ilast = 0, status = 0;
    READSP("plain3.b", 3, ilast, status);
    EXPECT_NE(status, 0);
    ASSERT_EQ(log().errmsgs.size(), 1u);
    EXPECT_EQ(log().errmsgs[0].rfind("~Error~:  Text file not read (", 0), 0u);
    EXPECT_EQ(SPCLST.SPNAME(3), "old3");
    // Empty values between commas read as 0, not as what a load before left.
    const std::string gaps = com + ints + reals + "1,,3\n";
    spectest::writeBytes(file("t_gaps.dat"), gaps.data(), gaps.size());
    READSP("t_gaps.dat", 4, ilast, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(SPCLST.Y(2, 4), 0.0f);
    EXPECT_EQ(SPCLST.Y(3, 4), 3.0f);
}

// A list file that fails after some entries keeps them, with a warning.
TEST_F(ReadSp, PartialListFileKeepsTheEntriesRead) {
    int ilast = 0, status = -1;
    READSP("plainbad3.b", 1, ilast, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ilast, 2);
    ASSERT_EQ(log().errmsgs.size(), 1u);
    EXPECT_EQ(log().errmsgs[0], "~Warning~:  Error detected in multi-spectrum file!");
    EXPECT_EQ(SPCLST.IHDR(1, 2), 17);
    EXPECT_EQ(SPCLST.SPNAME(1), "01-plainbad3.b");
    EXPECT_EQ(SPCLST.SPNAME(2), "02-plainbad3.b");
}

// The entries of a read that ends early at a damaged entry are named as a
// whole read names them: from their "listname = " lines, else numbered.
TEST_F(ReadSp, PartialListFileNamesItsEntriesAsAWholeRead) {
    struct Row {
        const char* file;
        int slot;
        std::vector<std::string> names;
    };
    const Row rows[] = {
        {"plainbad4.b", 1, {"alpha.dat", "02-plainbad4.b", "gamma"}},
        {"plainbad3.b", 10, {"01-plainbad3.b", "02-plainbad3.b"}},
        {"plaintrunc.b", 20, {"plaintrunc.b"}},  // one entry: the file's name
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        int ilast = 0, status = -1;
        READSP(r.file, r.slot, ilast, status);
        EXPECT_EQ(status, 0);
        ASSERT_EQ(ilast, r.slot + int(r.names.size()) - 1);
        for (std::size_t k = 0; k < r.names.size(); ++k)
            EXPECT_EQ(SPCLST.SPNAME(r.slot + int(k)), r.names[k]) << k;
    }
}

// A full list: the load replaces entry 128 and says so.  With 127 entries a
// list file fills slot 128 only, without a message.
TEST_F(ReadSp, FullListReplacesTheLastEntry) {
    fillList(128);
    int ilast = 0, status = -1;
    READSP("plain3.b", 128, ilast, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ilast, 128);
    EXPECT_EQ(SPCLST.SPNAME(128), "plain3.b");
    EXPECT_EQ(SPCLST.IHDR(1, 128), 300);
    ASSERT_EQ(log().errmsgs.size(), 1u);
    EXPECT_NE(log().errmsgs[0].find("entry 128 was replaced"), std::string::npos);
    EXPECT_EQ(SPCLST.SPNAME(127), "old127");

    fillList(127);
    log().errmsgs.clear();
    READSP("plain3.b", 128, ilast, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ilast, 128);
    EXPECT_TRUE(log().errmsgs.empty());
}

// File version 0 asks to exchange comment lines 1 and 2; "no" leaves the file
// and the comments, "yes" exchanges them in the list and in the file, which
// keeps every entry it held.
TEST_F(ReadSp, CommentExchange) {
    auto before = spectest::readBytes(file("version0.b"));
    int ilast = 0, status = -1;
    log().answers = {false};
    READSP("version0.b", 1, ilast, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(log().questions.size(), 1u);
    EXPECT_EQ(log().questions[0],
              "Change version0.b comment: fixture 1 line 1 ...to: fixture 1 line 2 ...?");
    EXPECT_EQ(SPCLST.SPCOMM(1, 1), "fixture 1 line 1");
    EXPECT_EQ(SPCLST.IHDR(5, 1), 1);
    EXPECT_TRUE(sameBytes(file("version0.b"), before));

    // two entries, yes: both written back, entry 2 unchanged byte for byte
    auto two = spectest::readBytes(file("version0two.b"));
    log().answers = {true};
    READSP("version0two.b", 1, ilast, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ilast, 2);
    EXPECT_EQ(SPCLST.SPCOMM(1, 1), "fixture 1 line 2");
    EXPECT_EQ(SPCLST.SPCOMM(2, 1), "fixture 1 line 1");
    auto after = spectest::readBytes(file("version0two.b"));
    ASSERT_EQ(after.size(), two.size());
    EXPECT_EQ(std::string(after.begin(), after.begin() + 16), "fixture 1 line 2");
    EXPECT_EQ(std::string(after.begin() + 72, after.begin() + 88), "fixture 1 line 1");
    EXPECT_TRUE(std::equal(after.begin() + 144, after.end(), two.begin() + 144));

    // a name with a directory: the question shows the name alone
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::copy_file(dir / "version0.b", dir / "sub" / "v.b");
    log().questions.clear();
    READSP("sub/v.b", 3, ilast, status);
    ASSERT_EQ(log().questions.size(), 1u);
    EXPECT_EQ(log().questions[0].substr(0, 26), "Change v.b comment: fixtur");

    // packed, yes: rewritten with the values packed anew
    SWITCH.INFTYP = 2;
    log().answers = {true};
    READSP("packedv0.b", 4, ilast, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(SPCLST.SPCOMM(1, 4), "fixture 1 line 2");
    log().answers = {false};
    READSP("packedv0.b", 5, ilast, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(SPCLST.SPCOMM(1, 5), "fixture 1 line 2");
    const float step = SPCLST.RHDR(10, 5) / 32000.0f;
    for (int i = 1; i <= 40; ++i)
        EXPECT_LE(std::fabs(SPCLST.Y(i, 5) - SPCLST.Y(i, 4)), step * 1.001f) << i;
}

// The question is not asked when the list had no room for the whole file.
TEST_F(ReadSp, NoExchangeWhenTheFileWasNotReadWhole) {
    fillList(127);
    int ilast = 0, status = -1;
    auto two = spectest::readBytes(file("version0two.b"));
    log().answers = {true};
    READSP("version0two.b", 128, ilast, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(log().questions.empty());
    EXPECT_TRUE(sameBytes(file("version0two.b"), two));
    // a single-entry file into the last slot is read whole: asked
    READSP("version0.b", 128, ilast, status);
    EXPECT_EQ(log().questions.size(), 1u);
    // two entries into the last two slots: the whole file, asked
    fillList(126);
    log().answers = {false};
    READSP("version0two.b", 127, ilast, status);
    EXPECT_EQ(ilast, 128);
    EXPECT_EQ(log().questions.size(), 2u);
}

// The program's text format: headers as free-format lists over any number of
// lines, CRLF line ends, not normalised, velocities from the header.
TEST_F(ReadSp, TextFormatThree) {
    SWITCH.INFTYP = 3;
    for (const char* f : {"text1.dat", "text1line.dat"}) {
        SCOPED_TRACE(f);
        resetSpclst();
        int ilast = 0, status = -1;
        READSP(f, 1, ilast, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(ilast, 1);
        auto& s = SPCLST;
        EXPECT_EQ(s.SPCOMM(1, 1), "text comment 1");
        EXPECT_EQ(s.SPCOMM(6, 1), "text comment 6");
        const int ih[10] = {5, 2, -1, 1, 3, 0, 0, 0, 0, 0};
        for (int j = 1; j <= 10; ++j) EXPECT_EQ(s.IHDR(j, 1), ih[j - 1]);
        const float rh[10] = {1.5f,   4.25f,   1000.5f, 2.5e5f,  -6.0f,
                              512.5f, 0.0375f, 0.001f,  3600.0f, 0.0f};
        for (int j = 1; j <= 10; ++j) EXPECT_EQ(s.RHDR(j, 1), rh[j - 1]);
        const float y[5] = {0.125f, -0.015f, 3.0f, 4.0f, 5.0f};
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.Y(i, 1), y[i - 1]);
        EXPECT_EQ(s.VEL(5, 1), (5.0f - 512.5f) * 0.0375f);
        EXPECT_EQ(s.SIG(3, 1), std::sqrt(2.5e5f * 3.0f + 1000.5f) / 2.5e5f);
        EXPECT_EQ(s.SPNAME(1), f);
        EXPECT_TRUE(log().forms.empty());  // neither edited nor normalised
        EXPECT_EQ(s.RHDR(3, 1), 1000.5f);
    }
}

TEST_F(ReadSp, RefusedArguments) {
    fillList(2);
    int ilast = 0, status = 0;
    std::string longName = std::string(41, 'n');
    READSP(longName, 3, ilast, status);
    EXPECT_EQ(status, St::kInvalidArg);
    READSP("plain1.b", 0, ilast, status);
    EXPECT_EQ(status, St::kInvalidArg);
    READSP("plain1.b", 129, ilast, status);
    EXPECT_EQ(status, St::kInvalidArg);
    // Instrument formats: Esc at the channel-count question (formats 4 and 6,
    // no message), a binary file that is no text file of formats 13 and 17
    // (their failure messages); the slot stays as it was.
    for (int fmt : {4, 6}) {
        SWITCH.INFTYP = fmt;
        press({27});
        READSP("plain1.b", 3, ilast, status);
        EXPECT_EQ(status, St::kCancelled);
    }
    for (int fmt : {13, 17}) {
        SWITCH.INFTYP = fmt;
        READSP("plain1.b", 3, ilast, status);
        EXPECT_NE(status, St::kOk);
    }
    for (int fmt : {0, 18}) {
        SWITCH.INFTYP = fmt;
        READSP("plain1.b", 3, ilast, status);
        EXPECT_EQ(status, St::kBadArg1);
    }
    // Each reader's refusal says why, naming the file, before its format's
    // failure message.
    ASSERT_EQ(log().errmsgs.size(), 9u);
    EXPECT_EQ(log().errmsgs[0], "~Error~:  File name longer than 40 characters!");
    EXPECT_NE(log().errmsgs[3].find("plain1.b"), std::string::npos);
    EXPECT_EQ(log().errmsgs[4], "Error loading CMU file. INFTYP=13");
    EXPECT_NE(log().errmsgs[5].find("plain1.b"), std::string::npos);
    EXPECT_EQ(log().errmsgs[6], "Error: EG&G ASCII Pulse Height Spectrum. INFTYP=17");
    EXPECT_EQ(log().errmsgs[7], "Bad value for Data Load Format switch.");
    EXPECT_TRUE(SPCLST.SPNAME(3).isBlank());
    // a name of exactly 40 characters is taken
    SWITCH.INFTYP = 1;
    std::string name40 = std::string(32, 'p') + "plain1.b";
    std::filesystem::copy_file(dir / "plain1.b", dir / name40);
    READSP(name40, 3, ilast, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(SPCLST.SPNAME(3), name40);
}

// A zero area is loaded with a warning and zero noise.
TEST_F(ReadSp, ZeroAreaWarning) {
    auto b = spectest::readBytes(file("plain1.b"));
    const float zero = 0.0f;
    std::memcpy(&b[472 + 12], &zero, 4);  // real header slot 4
    spectest::writeBytes(file("area0.b"), b.data(), b.size());
    int ilast = 0, status = -1;
    READSP("area0.b", 1, ilast, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(log().errmsgs.size(), 1u);
    EXPECT_EQ(log().errmsgs[0], "Warning: Area is zero. Scaled noise set to zero.");
}

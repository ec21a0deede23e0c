// Calibration log "cal.log" and history "cal.hst": records appended whole,
// read back, chosen from the menu; the scale question on the headless host.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/recio.h"
#include "screenlib/text/zosdirlist.h"
#include "shellkit/message.h"
#include "spectra/selcal.h"
#include "tests/shell/shell_fixture.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The header record as C's printf lays it out.
std::string header(const std::string& name12, const std::string& scale, double zero, double step,
                   double fp) {
    int y, m, d;
    ZOsDate(y, m, d);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d %-12.12s %-2.2s %6.2f %7.5f %6.2f", y % 100, m, d,
                  name12.c_str(), scale.c_str(), zero, step, fp);
    return buf;
}
std::string lineRec(const double* p) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "     %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f ", p[0], p[1], p[2],
                  p[3], p[4], p[5]);
    return buf;
}

class CalLog : public ShellKeys {
protected:
    std::string log, hst;
    Arr1<real, 12> lines;
    void prepare() {
        std::filesystem::create_directories(std::string(trimRight(CFGPTH.DATADIR.view())));
        log = dataFile("cal.log");
        hst = dataFile("cal.hst");
        const real pos[12] = {10.5f, 50.25f, 90,  110, 150.125f, 190,
                              300,   340,    380, 400, 440,      480.75f};
        for (int i = 1; i <= 12; ++i) lines(i) = pos[i - 1];
    }
    // One calibration logged with the keys given for the scale question.
    void logOne(std::initializer_list<int> keys, real fp, real zero, real step, int4& st) {
        ZStateReset();
        resetAll();
        startScreens();
        prepare();
        press(keys);
        st = -12345;
        runDry([&] {
            WRTCAL("/data/runs/fe_foil_2026_long.b", fp, zero, step,
                   FView1<const real>(lines.data(), 12), st);
        });
    }
};

}  // namespace

TEST_F(CalLog, RecordsAppendedWholeAndReadBack) {
    int4 st = 0;
    logOne({'a', 'b', 13}, 256.53f, 128.02f, 0.04125f, st);
    EXPECT_EQ(st, 0);
    logOne({'x', 'Y', 13}, 255.5f, 127.5f, 0.0401f, st);
    EXPECT_EQ(st, 0);
    const double p1[6] = {10.5, 50.25, 90, 110, 150.125, 190};
    const double p2[6] = {300, 340, 380, 400, 440, 480.75};
    const std::string h1 = header("fe_foil_2026", "AB", 128.02, 0.04125, 256.53);
    const std::string h2 = header("fe_foil_2026", "XY", 127.5, 0.0401, 255.5);
    // The log's line records end in a blank that the layout's trailing skip
    // leaves out; compare without trailing blanks.
    auto rtrim = [](std::string s) { return std::string(trimRight(s)); };
    std::string expect = h1 + "\n" + rtrim(lineRec(p1)) + "\n" + rtrim(lineRec(p2)) + "\n" + h2 +
                         "\n" + rtrim(lineRec(p1)) + "\n" + rtrim(lineRec(p2)) + "\n";
    std::string got;
    {
        std::istringstream in(fileText(log));
        for (std::string l; std::getline(in, l);) got += rtrim(l) + "\n";
    }
    EXPECT_EQ(got, expect);
    EXPECT_EQ(fileText(hst), h1 + "\n" + h2 + "\n");
    EXPECT_EQ(h1.size(), std::size_t(kCalHdrLen));

    ASSERT_EQ(ioOpen(IOUNIT.IUNIT, log, FileStatus::kOld), 0);
    static Arr1<CalRecord, 4> cal;
    int4 count = 0;
    EXPECT_EQ(readCalLog(IOUNIT.IUNIT, FView1<CalRecord>(cal.data(), 4), count), 0);
    (void)ioClose(IOUNIT.IUNIT);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(textEq(cal(2).scale.view(), "XY"));
    EXPECT_FLOAT_EQ(cal(1).fp, 256.53f);
    EXPECT_FLOAT_EQ(cal(1).lines(5), 150.125f);
    EXPECT_FLOAT_EQ(cal(2).lines(12), 480.75f);

    // The menu opens on the newest; Enter takes it, Up then Enter the older.
    for (auto [keys, want] : {std::pair{std::vector<int>{13}, 2}, {std::vector<int>{128, 13}, 1}}) {
        real fp = 0, zero = 0, step = 0;
        Arr1<real, 12> out;
        int4 status = 1;
        for (int k : keys) pressCode(k);
        runDry([&] { SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status); });
        EXPECT_EQ(status, 0);
        EXPECT_FLOAT_EQ(fp, cal(want).fp);
        EXPECT_FLOAT_EQ(zero, cal(want).zero);
        EXPECT_FLOAT_EQ(step, cal(want).step);
        EXPECT_FLOAT_EQ(out(7), 300.0f);
    }
    real fp = -7, zero = -7, step = -7;
    Arr1<real, 12> out;
    int4 status = 0;
    pressCode(27);
    runDry([&] { SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status); });
    EXPECT_EQ(status, -999);
    EXPECT_EQ(fp, -7.0f);
}

TEST_F(CalLog, BlankOrEscapedScaleWritesOnlyTheHistory) {
    for (int endKey : {13, 27}) {
        int4 st = -1;
        std::filesystem::remove(hst);
        logOne({endKey}, 256.5f, 128.0f, 0.04f, st);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(fileText(log), "");
        EXPECT_EQ(fileText(hst), header("fe_foil_2026", "", 128.0, 0.04, 256.5) + "\n");
    }
    // "ab" typed, then Esc: nothing logged either.
    int4 st = -1;
    logOne({'a', 'b', 27}, 256.5f, 128.0f, 0.04f, st);
    EXPECT_EQ(fileText(log), "");
}

TEST_F(CalLog, ValuesTooWideForTheLogKeepItReadable) {
    int4 st = -1;
    logOne({'o', 'k', 13}, 256.5f, 128.0f, 0.04f, st);
    logOne({'b', 'g', 13}, 1024.75f, 512.2f, 0.04f, st);  // folding point above 999.99
    EXPECT_EQ(st, 0);
    const std::string h = fileText(hst);
    EXPECT_NE(h.find("******"), std::string::npos);  // the history shows the overflow
    real fp = 0, zero = 0, step = 0;
    Arr1<real, 12> out;
    int4 status = 1;
    pressCode(13);
    runDry([&] { SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status); });
    EXPECT_EQ(status, 0);  // the earlier calibration is still there to choose
    EXPECT_FLOAT_EQ(fp, 256.5f);
}

TEST_F(CalLog, DamagedOrMissingLogGivesItsStatusAndNoMenu) {
    ZStateReset();
    resetAll();
    startScreens();
    prepare();
    real fp = -7, zero = -7, step = -7;
    Arr1<real, 12> out;
    int4 status = 0;
    SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status);  // no log yet
    EXPECT_EQ(status, Io::kOpenFail);
    // A log whose only calibration is damaged offers nothing (no menu) and
    // says so: its second line record missing, or asterisks in a number field.
    const double p1[6] = {1, 2, 3, 4, 5, 6};
    std::ofstream(log) << header("x", "AA", 1, 0.1, 2) << "\n" << lineRec(p1) << "\n";
    static std::vector<std::string> errs;
    errs.clear();
    MSGTAP.errmsg = [](std::string_view t) { errs.emplace_back(t); };
    SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status);
    EXPECT_EQ(status, -999);
    std::ofstream(log) << "260101 x            AA ****** 0.10000   2.00\n"
                       << lineRec(p1) << "\n"
                       << lineRec(p1) << "\n";
    SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status);
    MSGTAP = MessageTap{};
    EXPECT_EQ(status, -999);
    EXPECT_EQ(fp, -7.0f);
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_NE(errs[0].find("damaged"), std::string::npos) << errs[0];
}

// Damaged records among good ones (written by hand, by an older program, or
// cut short at the end): each is skipped with a notice, and every complete
// calibration before and after it can still be chosen.
TEST_F(CalLog, DamagedRecordsAreSkippedAndTheOthersOffered) {
    const double p1[6] = {10, 20, 30, 40, 50, 60}, p2[6] = {70, 80, 90, 100, 110, 120};
    const std::string good1 =
        header("one", "AA", 101, 0.1, 201) + "\n" + lineRec(p1) + "\n" + lineRec(p2) + "\n";
    const std::string good2 =
        header("two", "BB", 102, 0.2, 202) + "\n" + lineRec(p1) + "\n" + lineRec(p2) + "\n";
    const std::string good3 =
        header("three", "CC", 103, 0.3, 203) + "\n" + lineRec(p1) + "\n" + lineRec(p2) + "\n";
    struct Case {
        const char* what;
        std::string text;
        int skipped;
    } cases[] = {
        {"asterisks in a header",
         good1 + "260101 x            AA ****** 0.10000   2.00\n" + lineRec(p1) + "\n" +
             lineRec(p2) + "\n" + good2 + good3,
         3},
        {"a line record missing",
         good1 + header("x", "XX", 1, 0.1, 2) + "\n" + lineRec(p1) + "\n" + good2 + good3, 1},
        {"a header cut short",
         good1 + header("x", "XX", 1, 0.1, 2).substr(0, 30) + "\n" + good2 + good3, 1},
        {"a line record cut short",
         good1 + header("x", "XX", 1, 0.1, 2) + "\n" + lineRec(p1).substr(0, 40) + "\n" +
             lineRec(p2) + "\n" + good2 + good3,
         3},
        {"a stray line", good1 + "some notes\n" + good2 + good3, 1},
        {"a partial record at the end, no newline", good1 + good2 + good3 + "260101 x    ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZStateReset();
        resetAll();
        startScreens();
        prepare();
        std::ofstream(log, std::ios::trunc) << c.text;
        ASSERT_EQ(ioOpen(IOUNIT.IUNIT, log, FileStatus::kOld), 0);
        static Arr1<CalRecord, 8> cal;
        int4 count = 0, skipped = 0;
        EXPECT_EQ(readCalLog(IOUNIT.IUNIT, FView1<CalRecord>(cal.data(), 8), count, &skipped), 0);
        (void)ioClose(IOUNIT.IUNIT);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(skipped, c.skipped);
        EXPECT_EQ(cal(1).fp, 201.0f);
        EXPECT_EQ(cal(2).fp, 202.0f);
        EXPECT_EQ(cal(3).fp, 203.0f);
        EXPECT_EQ(cal(3).lines(12), 120.0f);
        // The menu: Up twice from the newest takes the first calibration.
        static std::vector<std::string> errs;
        errs.clear();
        MSGTAP.errmsg = [](std::string_view t) { errs.emplace_back(t); };
        for (int k : {128, 128, 13}) pressCode(k);
        real fp = -7, zero = -7, step = -7;
        Arr1<real, 12> out;
        int4 status = 1;
        runDry([&] { SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status); });
        MSGTAP = MessageTap{};
        EXPECT_EQ(status, 0);
        EXPECT_EQ(fp, 201.0f);
        EXPECT_EQ(zero, 101.0f);
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].find("damaged"), std::string::npos) << errs[0];
    }
}

// An append that runs out of room (the file-size limit stands in for a full
// disk; the buffered records fail only when flushed at the close): the log
// and the history are cut back to what they were, a message says so, and
// the earlier calibration is still offered.
TEST_F(CalLog, FailedAppendLeavesTheLogAsItWas) {
    int4 st = 0;
    logOne({'a', 'a', 13}, 256.5f, 128.0f, 0.04f, st);
    ASSERT_EQ(st, 0);
    const std::string logBefore = fileText(log), hstBefore = fileText(hst);
    ASSERT_FALSE(logBefore.empty());
    for (std::uintmax_t room : {std::uintmax_t(0), std::uintmax_t(50), std::uintmax_t(120)}) {
        SCOPED_TRACE(room);
        ZStateReset();
        resetAll();
        startScreens();
        prepare();
        static std::vector<std::string> errs;
        errs.clear();
        MSGTAP.errmsg = [](std::string_view t) { errs.emplace_back(t); };
        press({'b', 'b', 13});
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit lim = old;
        lim.rlim_cur = rlim_t(std::filesystem::file_size(log) + room);
        auto oldSig = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        runDry([&] {
            WRTCAL("/data/runs/fe2.b", 255.0f, 127.0f, 0.05f, FView1<const real>(lines.data(), 12),
                   st);
        });
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSig);
        MSGTAP = MessageTap{};
        EXPECT_EQ(fileText(log), logBefore);
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].find("~CAL.LOG~"), std::string::npos) << errs[0];
        EXPECT_NE(errs[0].find("as it was"), std::string::npos) << errs[0];
        // The history, smaller than the log, still had room for its record.
        EXPECT_EQ(fileText(hst).substr(0, hstBefore.size()), hstBefore);
        EXPECT_EQ(fileText(hst).size() % (kCalHdrLen + 1), 0u);
        pressCode(13);
        real fp = -7, zero = -7, step = -7;
        Arr1<real, 12> out;
        int4 status = 1;
        runDry([&] { SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status); });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(fp, 256.5f);
    }
}

// A log or history whose last line has no newline (a record cut short on a
// full disk, a file edited or copied from elsewhere): the new records start
// on a line of their own, the old text is left as it was, and the
// calibration offered first is the new one with its own line positions.
TEST_F(CalLog, AppendAfterALastLineWithoutNewline) {
    const double p1[6] = {11, 21, 31, 41, 51, 61}, p2[6] = {71, 81, 91, 101, 111, 121};
    const std::string old1 =
        header("old", "OA", 101, 0.1, 201) + "\n" + lineRec(p1) + "\n" + lineRec(p2) + "\n";
    const std::string oldHdr = header("old2", "OB", 102, 0.2, 202);
    struct Case {
        const char* what;
        std::string log, hst;
        int oldOnes;  // complete old calibrations still offered
    } cases[] = {
        {"a whole calibration, its last line record without newline",
         old1 + oldHdr + "\n" + lineRec(p1) + "\n" + lineRec(p2), oldHdr, 2},
        {"a header alone at the end", old1 + oldHdr, oldHdr.substr(0, 20), 1},
        {"a line record cut short", old1 + oldHdr + "\n" + lineRec(p1).substr(0, 30), "26", 1},
        {"a lone stray character", old1 + "x", "x", 1},
        {"with a newline (as written)", old1, header("h", "HH", 1, 0.1, 1) + "\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZStateReset();
        resetAll();
        startScreens();
        prepare();
        std::ofstream(log, std::ios::trunc | std::ios::binary) << c.log;
        std::ofstream(hst, std::ios::trunc | std::ios::binary) << c.hst;
        int4 st = -1;
        press({'n', 'w', 13});
        runDry([&] {
            WRTCAL("/data/runs/fe_new.b", 250.25f, 125.5f, 0.0391f,
                   FView1<const real>(lines.data(), 12), st);
        });
        EXPECT_EQ(st, 0);
        const std::string hNew = header("fe_new.b", "NW", 125.5, 0.0391, 250.25);
        const std::string sep = (c.log.back() == '\n') ? "" : "\n";
        const std::string logText = fileText(log);
        ASSERT_EQ(logText.substr(0, c.log.size() + sep.size()), c.log + sep);
        EXPECT_EQ(logText.substr(c.log.size() + sep.size(), kCalHdrLen + 1), hNew + "\n");
        const std::string hsep = (c.hst.back() == '\n') ? "" : "\n";
        EXPECT_EQ(fileText(hst), c.hst + hsep + hNew + "\n");

        static Arr1<CalRecord, 8> cal;
        int4 count = 0;
        ASSERT_EQ(ioOpen(IOUNIT.IUNIT, log, FileStatus::kOld), 0);
        EXPECT_EQ(readCalLog(IOUNIT.IUNIT, FView1<CalRecord>(cal.data(), 8), count), 0);
        (void)ioClose(IOUNIT.IUNIT);
        ASSERT_EQ(count, c.oldOnes + 1);
        EXPECT_EQ(cal(1).fp, 201.0f);
        if (c.oldOnes == 2) {
            EXPECT_EQ(cal(2).fp, 202.0f);
        }
        // "Use previous calibration": Enter takes the newest, which is the
        // calibration just logged, header and line positions alike.
        pressCode(13);
        real fp = -7, zero = -7, step = -7;
        Arr1<real, 12> out;
        int4 status = 1;
        runDry([&] { SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status); });
        EXPECT_EQ(status, 0);
        EXPECT_FLOAT_EQ(fp, 250.25f);
        EXPECT_FLOAT_EQ(zero, 125.5f);
        EXPECT_FLOAT_EQ(step, 0.0391f);
        for (int i = 1; i <= 12; ++i) EXPECT_FLOAT_EQ(out(i), lines(i)) << i;
    }
}

// A log longer than the menu's 999 calibrations offers the newest 999: the
// menu opens on the last one logged, and the oldest are left out.
TEST_F(CalLog, LongLogOffersTheNewestCalibrations) {
    ZStateReset();
    resetAll();
    startScreens();
    prepare();
    const double p[6] = {1, 2, 3, 4, 5, 6};
    auto logOf = [&](int n) {
        std::string t;
        for (int i = 1; i <= n; ++i)
            t += header("c" + std::to_string(i), "AA", 0.5 + i % 900, 0.01, i % 1000) + "\n" +
                 lineRec(p) + "\n" + lineRec(p) + "\n";
        return t;
    };
    // The reader on a small table: 10 calibrations into 4 places keep 7..10
    // in order; 8 into 4 keep 5..8; 3 into 4 keep all.
    for (auto [n, cap] : {std::pair{10, 4}, {8, 4}, {3, 4}, {9, 1}}) {
        SCOPED_TRACE(std::to_string(n) + " into " + std::to_string(cap));
        std::ofstream(log, std::ios::trunc) << logOf(n);
        static Arr1<CalRecord, 4> cal;
        int4 count = 0;
        ASSERT_EQ(ioOpen(IOUNIT.IUNIT, log, FileStatus::kOld), 0);
        EXPECT_EQ(readCalLog(IOUNIT.IUNIT, FView1<CalRecord>(cal.data(), cap), count), 0);
        (void)ioClose(IOUNIT.IUNIT);
        const int keep = std::min(n, cap);
        ASSERT_EQ(count, keep);
        for (int i = 1; i <= keep; ++i) EXPECT_EQ(cal(i).fp, float(n - keep + i)) << i;
    }
    // Through the menu: 1001 calibrations, Enter takes the 1001st (fp 1),
    // Home then Enter the oldest offered, the 3rd.
    std::ofstream(log, std::ios::trunc) << logOf(1001);
    for (auto [home, want] : {std::pair{false, 1.0f}, {true, 3.0f}}) {
        if (home) key(VK::Home);
        pressCode(13);
        real fp = -7, zero = -7, step = -7;
        Arr1<real, 12> out;
        int4 status = 1;
        runDry([&] { SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status); });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(fp, want);
    }
}

// Calibration log "cal.log" and history "cal.hst": records appended whole,
// read back, chosen from the menu; the scale question on the headless host.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/recio.h"
#include "screenlib/text/zosdirlist.h"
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
    // One calibration whose second line record is missing.
    const double p1[6] = {1, 2, 3, 4, 5, 6};
    std::ofstream(log) << header("x", "AA", 1, 0.1, 2) << "\n" << lineRec(p1) << "\n";
    SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status);
    EXPECT_EQ(status, Io::kEof);
    // Asterisks in a number field.
    std::ofstream(log) << "260101 x            AA ****** 0.10000   2.00\n"
                       << lineRec(p1) << "\n"
                       << lineRec(p1) << "\n";
    SELCAL(fp, zero, step, FView1<real>(out.data(), 12), status);
    EXPECT_EQ(status, Io::kConvert);
    EXPECT_EQ(fp, -7.0f);
}

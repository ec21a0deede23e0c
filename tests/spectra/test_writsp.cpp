/*
 * Exercises WRITSP in its five output formats. A test fills an entry of the shared SPCLST arrays,
 * picks a format through SWITCH.OUTTYP, writes by bare file name, and then checks the result
 * through a numpy script, the raw text or READSP. SPCLST and SWITCH are global, so the fixture
 * resets them before a test body runs, and the format switch has to be set before the call that
 * uses it.
 */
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
#include "spectra/mbnorm.h"
#include "spectra/readsp.h"
#include "blocks/spclst.h"
#include "tests/shellquote.h"

namespace {

class WritSp : public ::testing::Test {
protected:
    void SetUp() override {
        resetSpclst();
        resetSwitch();
        resetIounit();
        resetCfgpth();
        // Set after the resets, so that these values are the ones in force when a test body
        // starts.
        IOUNIT.IUNIT = 3;
        CFGPTH.PATHSEP = "/";
        spectest::installHooks();
    }
    // The dir member is destroyed only after TearDown returns, so open units are closed while the
    // scratch directory object still exists.
    void TearDown() override {
        spectest::removeHooks();
        ioCloseAll();
        resetSpclst();
    }
    spectest::ScratchDir dir;
};

// Entry k: a measured spectrum with dips, normalised, with axis and noise.
void makeMeasured(int k, int n) {
    auto& s = SPCLST;
    s.SPNAME(k) = "measured.dat";
    for (int j = 1; j <= 6; ++j)
        s.SPCOMM(j, k) = "comment " + std::to_string(j) + " of the entry, with 'quotes' & ,commas";
    // One comment is left blank so that an empty line of text also has to survive the trip.
    s.SPCOMM(3, k) = "";
    for (int i = 1; i <= n; ++i) {
        // The dip is centred at 0.4 n: for n = 400, x is 0 at channel 160, where y drops by 60000
        // from 1.2e6. At x = 4 the drop is half that. The sine adds a ripple of at most 37.
        float x = float(i) - 0.4f * float(n);
        s.Y(i, k) = 1.2e6f - 6.0e4f / (1.0f + x * x / 16.0f) + 37.0f * std::sin(float(i));
    }
    const int ih[10] = {n, 7, -1, 2, 1, 0, -12345, 99999999, 3, 0};
    for (int j = 1; j <= 10; ++j) s.IHDR(j, k) = ih[j - 1];
    const float rh[10] = {45.5f,      4.2f,    0,        0,        0.0f, 0.4f * float(n) + 0.5f,
                          0.0371234f, 1.0e-3f, 86400.0f, -1.0e-30f};
    for (int j = 1; j <= 10; ++j) s.RHDR(j, k) = rh[j - 1];
    // MBNORM must run first: CALADJ takes the header and Y as read-only views, after
    // normalisation. Real slots 3 and 4 go in as zero, and the caller relies on them afterwards as
    // base and area.
    MBNORM(n, spY(k), 10, cview(spIHDR(k)), spRHDR(k));
    CALADJ(10, cview(spRHDR(k)), cview(spIHDR(k)), n, spVEL(k), cview(spY(k)), spSIG(k));
}

struct Back {
    std::vector<int> ihdr;
    std::vector<float> rhdr;
    std::vector<std::vector<float>> cols;
    std::vector<std::string> comm;
};

// Unpacks the script's output: 10 ints, 10 floats, ncols columns of n floats, then six 72-byte
// comments. For n = 400 and two columns that is 80 + 3200 + 432 = 3712 bytes. On a size mismatch
// the result comes back empty, so callers must check cols.size() before indexing.
Back numpyRead(const std::string& kind, const std::string& path, int n, int ncols,
               const std::string& out) {
    Back r;
    EXPECT_TRUE(spectest::runPython("numpy_readback.py", kind + " " + shq(path) + " " + shq(out)));
    auto b = spectest::readBytes(out);
    std::size_t want = 80 + 4 * std::size_t(n * ncols) + (kind == "plain" ? 432 : 432);
    EXPECT_EQ(b.size(), want);
    if (b.size() != want) return r;
    r.ihdr.resize(10);
    r.rhdr.resize(10);
    std::memcpy(r.ihdr.data(), &b[0], 40);
    std::memcpy(r.rhdr.data(), &b[40], 40);
    std::size_t pos = 80;
    for (int c = 0; c < ncols; ++c) {
        std::vector<float> v(static_cast<std::size_t>(n));
        // With n = 0 the vector's data pointer may be null, which memcpy must not be given even
        // for zero bytes.
        if (n > 0) std::memcpy(v.data(), &b[pos], 4 * std::size_t(n));
        pos += 4 * std::size_t(n);
        r.cols.push_back(v);
    }
    for (int j = 0; j < 6; ++j)
        r.comm.emplace_back(reinterpret_cast<const char*>(&b[pos + 72 * std::size_t(j)]), 72);
    return r;
}

// The relative part scales with b, so pass the reference value second. With both tolerances zero
// this demands equality, and a zero reference with abs = 0 accepts only zero.
bool near(float a, float b, float rel, float abs) {
    return std::fabs(a - b) <= rel * std::fabs(b) + abs;
}

}  // namespace

// Every output format read back by numpy (fromfile, loadtxt) with the right
// headers, comments and values.
TEST_F(WritSp, FiveFormatsReadBackByNumpy) {
    const int n = 400;
    makeMeasured(2, n);
    auto& s = SPCLST;
    const float area = s.RHDR(4, 2), base = s.RHDR(3, 2);
    ASSERT_GT(area, 0.0f);
    // Slot 0 is a filler so that both tables can be indexed directly by format number.
    const char* kinds[6] = {"", "plain", "text2", "text3", "text4", "text5"};
    const int ncols[6] = {0, 1, 1, 1, 2, 2};
    for (int fmt = 1; fmt <= 5; ++fmt) {
        SCOPED_TRACE("format " + std::to_string(fmt));
        SWITCH.OUTTYP = fmt;
        const std::string name = "out" + std::to_string(fmt) + ".dat";
        // Starts non-zero so that a call which never sets status fails the check.
        int status = -1;
        WRITSP(name, 2, status);
        ASSERT_EQ(status, 0);
        Back b = numpyRead(kinds[fmt], dir.file(name), n, ncols[fmt], dir.file("np.bin"));
        ASSERT_EQ(b.cols.size(), std::size_t(ncols[fmt]));
        for (int j = 1; j <= 10; ++j) {
            EXPECT_EQ(b.ihdr[std::size_t(j - 1)], s.IHDR(j, 2)) << "int slot " << j;
            // Binary must match exactly. 5.5e-6 is just above half a unit in the sixth significant
            // digit (at worst 5e-6 relative), and 6e-7 does the same for the seventh.
            const float rel = fmt == 1 ? 0.0f : fmt == 3 ? 5.5e-6f : 6e-7f;
            EXPECT_TRUE(near(b.rhdr[std::size_t(j - 1)], s.RHDR(j, 2), rel, 0.0f))
                << "real slot " << j << ": " << b.rhdr[std::size_t(j - 1)] << " vs "
                << s.RHDR(j, 2);
        }
        for (int j = 1; j <= 6; ++j) EXPECT_EQ(b.comm[std::size_t(j - 1)], s.SPCOMM(j, 2).view());
        for (int i = 1; i <= n; ++i) {
            const float y = s.Y(i, 2);
            // Undoes the normalisation, in float, to predict the integer counts of formats 3 and
            // 4.
            const float counts = area * y + base;
            const auto at = [&](int c) { return b.cols[std::size_t(c)][std::size_t(i - 1)]; };
            switch (fmt) {
                case 1:
                    ASSERT_EQ(at(0), y) << i;
                    break;
                case 2:
                    ASSERT_TRUE(near(at(0), y, 5.5e-6f, 0.0f)) << i << ": " << at(0) << " vs " << y;
                    break;
                case 3:
                    ASSERT_EQ(at(0), std::trunc(counts)) << i;
                    break;
                case 4:
                    ASSERT_EQ(at(0), float(i));
                    ASSERT_EQ(at(1), std::trunc(counts)) << i;
                    break;
                case 5:
                    // Three decimals round by up to 5e-4; the extra 1e-6 allows for float error.
                    // The second column is absorption as a percentage of base.
                    ASSERT_TRUE(near(at(0), s.VEL(i, 2), 0.0f, 5.01e-4f)) << i;
                    ASSERT_TRUE(near(at(1), area * y * 100.0f / base, 1e-6f, 5.01e-4f)) << i;
                    break;
            }
        }
    }
}

// Counts are truncated toward zero; velocity data keep their absorption; a
// count beyond the integer range is starred, not wrapped.
TEST_F(WritSp, CountsAndAbsorptionColumns) {
    auto& s = SPCLST;
    s.IHDR(1, 1) = 4;
    s.RHDR(3, 1) = 1234.0f;
    s.RHDR(4, 1) = 1.0f;
    s.Y(1, 1) = 0.9f;      // 1234.9 -> 1234
    s.Y(2, 1) = -1235.7f;  // -1.7 -> -1
    s.Y(3, 1) = 3.0e12f;   // too large for the field
    s.Y(4, 1) = 0.0f;
    SWITCH.OUTTYP = 3;
    int status = -1;
    WRITSP("counts.dat", 1, status);
    ASSERT_EQ(status, 0);
    std::string t = spectest::readText(dir.file("counts.dat"));
    // Four lines of a 10-character field plus newline make 44 characters, so the slice skips the
    // headers.
    auto tail = t.substr(t.size() - 44);
    EXPECT_EQ(tail, "      1234\n        -1\n**********\n      1234\n");
    SWITCH.OUTTYP = 4;
    WRITSP("chcounts.dat", 1, status);
    t = spectest::readText(dir.file("chcounts.dat"));
    EXPECT_EQ(t.substr(t.size() - 16), "    4      1234\n");

    s.IHDR(1, 2) = 2;
    s.IHDR(10, 2) = 60;
    s.RHDR(3, 2) = 0.0f;
    s.RHDR(4, 2) = 1.0f;
    s.Y(1, 2) = -2.5f;
    s.Y(2, 2) = 0.125f;
    s.VEL(1, 2) = -10.0f;
    s.VEL(2, 2) = 1.5f;
    SWITCH.OUTTYP = 5;
    WRITSP("velabs.dat", 2, status);
    ASSERT_EQ(status, 0);
    t = spectest::readText(dir.file("velabs.dat"));
    // Each line is two 10-character fields and a newline, 21 in all. The value -2.5 appears
    // unscaled, without the factor 100 / base used for the measured entry.
    EXPECT_EQ(t.substr(t.size() - 42), "   -10.000    -2.500\n     1.500     0.125\n");
}

// Output format 2 comes back through input format 3 with its header.
TEST_F(WritSp, TextRoundTrip) {
    makeMeasured(1, 1024);
    SWITCH.OUTTYP = 2;
    int status = -1;
    WRITSP("round.dat", 1, status);
    ASSERT_EQ(status, 0);
    SWITCH.INFTYP = 3;
    int ilast = 0;
    // Reads into entry 2 so that the source in entry 1 stays intact for comparison.
    READSP("round.dat", 2, ilast, status);
    ASSERT_EQ(status, 0);
    auto& s = SPCLST;
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(s.SPCOMM(j, 2), s.SPCOMM(j, 1));
    for (int j = 1; j <= 10; ++j) {
        // Slot 5 is the exception: it is 1 in the source but 3 after reading, the same as the
        // INFTYP in use.
        if (j != 5) {
            EXPECT_EQ(s.IHDR(j, 2), s.IHDR(j, 1)) << j;
        }
        EXPECT_TRUE(near(s.RHDR(j, 2), s.RHDR(j, 1), 6e-7f, 0.0f)) << j;
    }
    EXPECT_EQ(s.IHDR(5, 2), 3);
    for (int i = 1; i <= 1024; ++i) ASSERT_TRUE(near(s.Y(i, 2), s.Y(i, 1), 5.5e-6f, 0.0f)) << i;
    EXPECT_EQ(s.SPNAME(2), "round.dat");
}

// An entry of no channels writes headers only and reads back.
TEST_F(WritSp, EmptyEntry) {
    auto& s = SPCLST;
    s.IHDR(1, 1) = 0;
    s.RHDR(4, 1) = 1.0f;
    for (int fmt = 1; fmt <= 5; ++fmt) {
        SWITCH.OUTTYP = fmt;
        int status = -1;
        WRITSP("empty" + std::to_string(fmt), 1, status);
        EXPECT_EQ(status, 0) << fmt;
    }
    // With no channels, the format 1 file is just its 1024 bytes of header.
    EXPECT_EQ(spectest::readBytes(dir.file("empty1")).size(), 1024u);
    SWITCH.INFTYP = 3;
    int ilast = 0, status = -1;
    READSP("empty2", 2, ilast, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s.IHDR(1, 2), 0);
}

TEST_F(WritSp, RefusedArguments) {
    auto& s = SPCLST;
    s.IHDR(1, 1) = 3;
    int status = 0;
    // These values lie on both sides of the accepted range 1 to 5.
    for (int fmt : {0, 6, -1}) {
        SWITCH.OUTTYP = fmt;
        WRITSP("x.dat", 1, status);
        EXPECT_EQ(status, St::kBadArg1);
    }
    SWITCH.OUTTYP = 2;
    WRITSP(std::string(41, 'x'), 1, status);
    EXPECT_EQ(status, St::kInvalidArg);
    WRITSP("x.dat", 0, status);
    EXPECT_EQ(status, St::kInvalidArg);
    // One more than the 1024 channels that the round trip writes successfully; it must be refused
    // in every format.
    s.IHDR(1, 1) = 1025;
    for (int fmt = 1; fmt <= 5; ++fmt) {
        SWITCH.OUTTYP = fmt;
        WRITSP("x.dat", 1, status);
        EXPECT_EQ(status, St::kInvalidArg) << fmt;
    }
    // A refused call must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.dat"));
    // Asserted first because the next line indexes the log; entry 0 comes from the first refused
    // format, 0.
    ASSERT_GE(spectest::hookLog().errmsgs.size(), 3u);
    EXPECT_EQ(spectest::hookLog().errmsgs[0], "Bad value for Data Save Format switch.");
}

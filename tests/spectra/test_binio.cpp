/*
 * Checks the reader and writer of plain and packed list files through four channels: files made by
 * an independent Python writer, files damaged byte by byte, numpy's own reading of what was
 * written, and a round trip through the same code. The tests fill the shared arrays C, put the
 * file name in C.names(1), call binio() and then look at C, the status and the messages the hooks
 * logged. C keeps its contents from call to call and from test to test, so a test sets the slots
 * it relies on before each call.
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
#include "spectra/binio.h"
#include "blocks/spclst.h"
#include "tests/shellquote.h"

namespace {

// Arrays a list file is read into, as wide as the list.
struct Cols {
    // Indices start at 1 and the entry number comes last: vals(i, k) is channel i of entry k. An
    // entry holds at most 1024 values.
    Arr1<FText<40>, 128> names;
    Arr2<FText<72>, 6, 128> comm;
    Arr2<int4, 10, 128> ihdr;
    Arr2<real, 10, 128> rhdr;
    Arr2<real, 1024, 128> vals;
};
Cols C;

// Both entry points have the same signature, so one pointer serves either format. Mode 0 reads and
// mode 1 writes. C.names(1) carries the file name in, and a read replaces it with the name of the
// first entry.
void binio(bool packed, int mode, int nmax, int& nread, int& status) {
    auto f = packed ? BINIOP : BINIO;
    f(FView1<FText<40>>(C.names.data(), 128), 3, mode, nmax,
      FView2<FText<72>>(C.comm.data(), 6, 128), FView2<int4>(C.ihdr.data(), 10, 128),
      FView2<real>(C.rhdr.data(), 10, 128), FView2<real>(C.vals.data(), 1024, 128), nread, status);
}

// Gives each test freshly reset configuration, installed hooks and a new set of fixture files. A
// fatal failure in SetUp keeps the test body from running, while TearDown still runs.
class ListFile : public ::testing::Test {
protected:
    void SetUp() override {
        resetIounit();
        resetCfgpth();
        // The same unit number that binio() passes as a literal 3.
        IOUNIT.IUNIT = 3;
        CFGPTH.PATHSEP = "/";
        spectest::installHooks();
        ASSERT_TRUE(spectest::runPython("listfile_fixtures.py", shq(dir.path().string())));
    }
    void TearDown() override {
        spectest::removeHooks();
        // TearDown runs before the member dir is destroyed, so the units are closed while the
        // scratch directory object still exists.
        ioCloseAll();
    }
    // Tests hand bare names such as "plain1.b" to binio() but reach the same files through
    // dir.file(), so bare names have to resolve to this directory.
    spectest::ScratchDir dir;
};

// What the fixture writer put into entry e (see listfile_fixtures.py).
void expectFixtureEntry(int col, int e, int n, int version, bool packed, const std::string& line6) {
    SCOPED_TRACE("entry " + std::to_string(e));
    for (int j = 1; j <= 5; ++j)
        EXPECT_EQ(C.comm(j, col), "fixture " + std::to_string(e) + " line " + std::to_string(j));
    EXPECT_EQ(C.comm(6, col), line6);
    // Slot 1 is the channel count and slot 5 the version; the rest follow from e. Entry 3 with n =
    // 5 and version 5 gives 5, 103, -1, 0, 5, 6, 7, 8, 9, 30.
    const int ih[10] = {n, 100 + e, e % 2 ? -1 : 0, e % 3, version, 6, 7, 8, 9, 10 * e};
    for (int j = 1; j <= 10; ++j) EXPECT_EQ(C.ihdr(j, col), ih[j - 1]) << "slot " << j;
    // Compared for exact equality, since both sides should be the same single-precision numbers.
    // Entry 3 starts with 4.5, 4.25, 1003.
    const float rh[8] = {1.5f * float(e), 4.25f, 1000.0f + float(e), 2.5e5f, -6.0f, 512.5f,
                         0.0375f,         0.001f};
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(C.rhdr(j, col), rh[j - 1]) << "slot " << j;
    // In a packed file slots 9 and 10 hold the entry's MIN and RANGE, so the caller checks them
    // with that entry's own numbers.
    if (!packed) {
        EXPECT_EQ(C.rhdr(9, col), 3600.0f);
    }
}

// Values of the entries 1..count against the fixture's .expect file.
void expectValues(const std::string& expectFile, int count) {
    // The expected values are one flat run with the entries end to end, so pos carries on from one
    // entry to the next instead of starting over.
    auto want = spectest::readArray<float>(expectFile);
    std::size_t pos = 0;
    for (int k = 1; k <= count; ++k)
        for (int i = 1; i <= C.ihdr(1, k); ++i) {
            ASSERT_LT(pos, want.size());
            ASSERT_EQ(C.vals(i, k), want[pos]) << "entry " << k << " channel " << i;
            ++pos;
        }
    // Values left over mean the reader returned fewer channels than the fixture holds.
    EXPECT_EQ(pos, want.size());
}

}  // namespace

// Files from the independent writer: one and several entries, names from
// "listname = " lines or from the file name, an entry of no channels, junk
// after the last entry, a bad or missing second entry, more entries than asked.
TEST_F(ListFile, ReadsTheFixtures) {
    struct Row {
        const char* file;
        bool packed;
        int nmax;
        int nread;
        int status;
        int warnings;
        std::vector<std::string> names;
    };
    // A lone entry takes the bare file name, while one of several gets a two-digit prefix unless a
    // listname line names it. In the kTooLong row the second entry is counted in nread, yet
    // names(2) keeps its old text.
    const Row rows[] = {
        {"plain1.b", false, 10, 1, 0, 0, {"plain1.b"}},
        {"plain3.b", false, 10, 3, 0, 0, {"alpha.dat", "beta", "03-plain3.b"}},
        {"plain3.b", false, 2, 2, 0, 0, {"alpha.dat", "beta"}},
        {"plainn0.b", false, 128, 2, 0, 0, {"01-plainn0.b", "02-plainn0.b"}},
        {"plainjunk.b", false, 5, 1, 0, 0, {"plainjunk.b"}},
        {"plainbad2.b", false, 5, 1, 0, 2, {"plainbad2.b"}},
        {"plainbad3.b", false, 5, 2, St::kTooLong, 0, {"plainbad3.b", "untouched"}},
        {"plaintrunc.b", false, 5, 1, 0, 2, {"plaintrunc.b"}},
        {"packed1.b", true, 1, 1, 0, 0, {"packed1.b"}},
        {"packed3.b", true, 128, 3, 0, 0, {"01-packed3.b", "02-packed3.b", "03-packed3.b"}},
        {"packedjunk.b", true, 4, 1, 0, 0, {"packedjunk.b"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " nmax " + std::to_string(r.nmax));
        // Warnings are counted per row, so those of the row before must go.
        spectest::hookLog().errmsgs.clear();
        C.names(1) = r.file;
        C.names(2) = "untouched";
        // 77 tells the three outcomes apart: a count that was read, a header cleared to 0, and a
        // column the reader never touched.
        for (int k = 1; k <= 128; ++k) C.ihdr(1, k) = 77;
        int nread = -1, status = -1;
        binio(r.packed, 0, r.nmax, nread, status);
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(nread, r.nread);
        for (std::size_t k = 0; k < r.names.size(); ++k) EXPECT_EQ(C.names(int(k) + 1), r.names[k]);
        EXPECT_EQ(int(spectest::hookLog().errmsgs.size()), r.warnings);
        // headers of the entries not read are cleared up to nmax
        if (r.nread < r.nmax) {
            EXPECT_EQ(C.ihdr(1, r.nread + 1), 0);
            EXPECT_TRUE(C.comm(1, r.nread + 1).isBlank());
        }
        // With nmax 128 there is no column 129 to look at.
        if (r.nmax < 128) {
            EXPECT_EQ(C.ihdr(1, r.nmax + 1), 77);
        }
        if (std::string(r.file) == "plain3.b") {
            expectFixtureEntry(1, 1, 300, 9, false, "listname = alpha.dat");
            if (r.nmax >= 3) expectFixtureEntry(3, 3, 5, 5, false, "other");
        }
        if (std::string(r.file) == "packed3.b") {
            expectFixtureEntry(2, 2, 257, 1, true, "");
            EXPECT_EQ(C.rhdr(9, 2), 123456.0f);
            EXPECT_EQ(C.rhdr(10, 2), 987.0f);
            EXPECT_EQ(C.vals(1, 3), 5.0f);  // N = 0, RANGE 0: the padding decodes to MIN
        }
        if (std::string(r.file) == "plainn0.b") {
            EXPECT_EQ(C.vals(128, 1), 128.0f);
        }
        // The .expect file covers the whole list, so a read cut short by nmax would leave values
        // over. Of the rows above only plain3.b with nmax 2 is skipped for this.
        if (r.nread == 1 || r.nmax >= 3 || std::string(r.file) == "plainn0.b")
            expectValues(dir.file(std::string(r.file) + ".expect"), r.nread);
    }
}

TEST_F(ListFile, WarningsNameTheFile) {
    int nread = 0, status = 0;
    C.names(1) = "plainbad2.b";
    binio(false, 0, 5, nread, status);
    ASSERT_EQ(spectest::hookLog().errmsgs.size(), 2u);
    EXPECT_EQ(spectest::hookLog().errmsgs[0],
              "~WARNING~:  Disk file too long;  please fix by SAVING BACK TO DISK!");
    EXPECT_EQ(spectest::hookLog().errmsgs[1], "~WARNING~:  SAVE plainbad2.b");
    C.names(1) = "plaintrunc.b";
    binio(false, 0, 5, nread, status);
    // The log is not cleared between the two reads, so the second file's messages are at index 2
    // and 3.
    ASSERT_EQ(spectest::hookLog().errmsgs.size(), 4u);
    EXPECT_EQ(spectest::hookLog().errmsgs[3], "~WARNING~:  save plaintrunc.b");
}

TEST_F(ListFile, EmptyMissingAndBadArguments) {
    spectest::writeBytes(dir.file("empty.b"), "", 0);
    int nread = -1, status = 0;
    C.names(1) = "empty.b";
    binio(false, 0, 3, nread, status);
    EXPECT_EQ(nread, 0);
    EXPECT_EQ(status, Io::kEof);
    C.names(1) = "nosuch.b";
    binio(true, 0, 3, nread, status);
    EXPECT_EQ(status, Io::kOpenFail);
    // one header record cut short: not even one entry
    spectest::writeBytes(dir.file("short.b"), std::string(300, 'x').data(), 300);
    C.names(1) = "short.b";
    binio(false, 0, 3, nread, status);
    EXPECT_EQ(nread, 0);
    EXPECT_NE(status, 0);
    for (int mode : {2, -1})
        for (bool packed : {false, true}) {
            binio(packed, mode, 1, nread, status);
            EXPECT_EQ(status, St::kInvalidArg);
        }
    binio(false, 0, 0, nread, status);
    EXPECT_EQ(status, St::kInvalidArg);
    binio(false, 1, 129, nread, status);  // more entries than the arrays hold
    EXPECT_EQ(status, St::kInvalidArg);
    // Two modes in two formats plus the two bad counts make six. The empty, missing and short
    // files before them logged nothing.
    ASSERT_EQ(spectest::hookLog().errmsgs.size(), 6u);
    EXPECT_EQ(spectest::hookLog().errmsgs[0], "~Internal Error~:  Bad argument to BINIO!");
}

// A header real or a value that is not a finite number is refused.
TEST_F(ListFile, NonFiniteNumbersAreRefused) {
    auto bytes = spectest::readBytes(dir.file("plain1.b"));
    std::vector<unsigned char> bad = bytes;
    const float nan = std::nanf("");
    // Values start at byte 512, so channel 100 begins at 512 + 396 = 908.
    std::memcpy(&bad[512 + 4 * 99], &nan, 4);  // channel 100
    spectest::writeBytes(dir.file("nanvalue.b"), bad.data(), bad.size());
    // Starts again from the good bytes so that each file has just one bad number.
    bad = bytes;
    const float inf = INFINITY;
    // The ten header reals take bytes 472 to 511; slot 7 begins at 472 + 24 = 496.
    std::memcpy(&bad[472 + 4 * 6], &inf, 4);  // real header slot 7
    spectest::writeBytes(dir.file("infheader.b"), bad.data(), bad.size());
    for (const char* f : {"nanvalue.b", "infheader.b"}) {
        int nread = -1, status = 0;
        C.names(1) = f;
        binio(false, 0, 3, nread, status);
        EXPECT_EQ(nread, 0) << f;
        EXPECT_EQ(status, Io::kConvert) << f;
    }
}

namespace {

// Entry k of C with values spread over [lo, hi] in an irregular way.
void makeEntry(int k, int n, float lo, float hi, const std::string& name) {
    C.names(k) = name;
    // The last byte lies outside ASCII, so the comparisons also show that such bytes survive.
    for (int j = 1; j <= 6; ++j)
        C.comm(j, k) = "written " + std::to_string(k) + "/" + std::to_string(j) + " \xe9";
    for (int j = 1; j <= 10; ++j) {
        C.ihdr(j, k) = -3 * j + k;
        C.rhdr(j, k) = float(j) * 1.25f - float(k);
    }
    // Must follow the loop above, which puts a meaningless number into slot 1.
    C.ihdr(1, k) = n;
    for (int i = 1; i <= n; ++i) {
        // 7919 and 1000 share no factor, so the remainders repeat only after 1000 channels.
        // Channel 1 gives 919 / 999, about 0.92 of the way from lo to hi.
        float t = float((i * 7919) % 1000) / 999.0f;
        C.vals(i, k) = lo + (hi - lo) * t;
    }
    // Pins the exact ends of the range to channels 1 and 2, where the packed test picks up the
    // minimum and the range.
    if (n >= 2) {
        C.vals(1, k) = lo;
        C.vals(2, k) = hi;
    }
}

struct Readback {
    std::vector<int> ihdr;
    std::vector<float> rhdr;
    std::vector<float> vals;
    std::string comm;
};

std::vector<Readback> numpyRead(const std::string& kind, const std::string& path,
                                const std::string& out) {
    // The script decodes the list into a flat file: per entry 40 bytes of integers, 40 of reals, 4
    // per value and 432 of comments (6 lines of 72). An entry of 129 channels takes 80 + 516 + 432
    // = 1028 bytes.
    EXPECT_TRUE(spectest::runPython("numpy_readback.py", kind + " " + shq(path) + " " + shq(out)));
    auto b = spectest::readBytes(out);
    std::vector<Readback> r;
    std::size_t pos = 0;
    while (pos + 80 <= b.size()) {
        Readback e;
        e.ihdr.resize(10);
        e.rhdr.resize(10);
        std::memcpy(e.ihdr.data(), &b[pos], 40);
        std::memcpy(e.rhdr.data(), &b[pos + 40], 40);
        pos += 80;
        const int n = e.ihdr[0];
        e.vals.resize(std::size_t(n));
        if (n > 0) std::memcpy(e.vals.data(), &b[pos], 4 * std::size_t(n));
        pos += 4 * std::size_t(n);
        e.comm.assign(reinterpret_cast<const char*>(&b[pos]), 432);
        pos += 432;
        r.push_back(e);
    }
    // Bytes left over mean the walk lost step with the entries.
    EXPECT_EQ(pos, b.size());
    return r;
}

}  // namespace

// A list written by the plain writer (as List Save writes it) is read back by
// numpy with every header, comment and value, and by our reader with names.
TEST_F(ListFile, PlainWriteReadByNumpy) {
    // A full entry, an empty one, a single value, and counts on both sides of 128, where the
    // values take exactly 512 bytes.
    const int sizes[] = {1024, 0, 129, 128, 1};
    for (int k = 1; k <= 5; ++k)
        makeEntry(k, sizes[k - 1], -5e4f, 3e6f, "entry" + std::to_string(k));
    C.comm(6, 2) = "listname = second entry";
    // Has to come after makeEntry(), which put "entry1" into this slot.
    C.names(1) = "list.b";
    int nread = 0, status = -1;
    binio(false, 1, 5, nread, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(nread, 5);
    auto back = numpyRead("plain", dir.file("list.b"), dir.file("np.bin"));
    ASSERT_EQ(back.size(), 5u);
    for (int k = 1; k <= 5; ++k) {
        const auto& e = back[std::size_t(k - 1)];
        for (int j = 1; j <= 10; ++j) {
            EXPECT_EQ(e.ihdr[std::size_t(j - 1)], C.ihdr(j, k));
            EXPECT_EQ(e.rhdr[std::size_t(j - 1)], C.rhdr(j, k));
        }
        for (int i = 1; i <= sizes[k - 1]; ++i) ASSERT_EQ(e.vals[std::size_t(i - 1)], C.vals(i, k));
        for (int j = 1; j <= 6; ++j)
            EXPECT_EQ(e.comm.substr(std::size_t(72 * (j - 1)), 72), C.comm(j, k).view());
    }
    // our reader: the second entry takes its name from its listname line
    Cols saved = C;
    C.names(1) = "list.b";
    binio(false, 0, 128, nread, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(nread, 5);
    EXPECT_EQ(C.names(1), "01-list.b");
    EXPECT_EQ(C.names(2), "second entry");
    for (int k = 1; k <= 5; ++k)
        for (int i = 1; i <= sizes[k - 1]; ++i) ASSERT_EQ(C.vals(i, k), saved.vals(i, k));
}

// Packed files: numpy decodes what we wrote; every value comes back within
// one code step (RANGE/32000), toward the middle of the range; a constant
// entry comes back exactly; slots 9 and 10 carry MIN and RANGE.
TEST_F(ListFile, PackedRoundTripWithinOneCodeStep) {
    makeEntry(1, 1024, -350.25f, 7000.5f, "a");
    makeEntry(2, 300, 2.5e6f, 2.6e6f, "b");
    makeEntry(3, 77, 0.0f, 0.0f, "const");
    // Overwrites the zeros so that the constant differs from cleared memory.
    for (int i = 1; i <= 77; ++i) C.vals(i, 3) = 42.125f;
    makeEntry(4, 0, 0.0f, 1.0f, "none");
    // Copied before the write, because packing stores MIN and RANGE into slots 9 and 10 of C
    // itself.
    Cols orig = C;
    C.names(1) = "packed.b";
    int nread = 0, status = -1;
    binio(true, 1, 4, nread, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(C.rhdr(9, 1), -350.25f);
    EXPECT_EQ(C.rhdr(10, 1), 7000.5f - -350.25f);
    EXPECT_EQ(C.rhdr(10, 3), 0.0f);
    auto back = numpyRead("packed", dir.file("packed.b"), dir.file("np.bin"));
    ASSERT_EQ(back.size(), 4u);
    C.names(1) = "packed.b";
    binio(true, 0, 4, nread, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(nread, 4);
    // Entry 4 has no values to compare.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE("entry " + std::to_string(k));
        const float mn = orig.vals(1, k),
                    range = (k == 3 ? 0.0f : orig.vals(2, k) - orig.vals(1, k));
        // For entry 1 this is 7350.75 / 32000, about 0.23; for entry 2 it is 100000 / 32000, about
        // 3.1.
        const float step = range / 32000.0f;
        const float mid = mn + range / 2.0f;
        for (int i = 1; i <= orig.ihdr(1, k); ++i) {
            const float v = orig.vals(i, k);
            const float ours = C.vals(i, k);
            const float np = back[std::size_t(k - 1)].vals[std::size_t(i - 1)];
            ASSERT_LE(std::fabs(np - ours), 1e-6f * std::fabs(v) + 1e-6f) << i;
            if (k == 3) {
                ASSERT_EQ(ours, v);
                continue;
            }
            // one code step, with the float rounding of values of this size
            ASSERT_LE(std::fabs(ours - v), step * 1.0001f + 4e-7f * std::fabs(v)) << i;
            ASSERT_LE(std::fabs(ours - mid), std::fabs(v - mid) + 4e-7f * std::fabs(v)) << i;
        }
        // The packed format does not bring back the sixth comment line, although makeEntry()
        // filled it; the fifth returns unchanged.
        EXPECT_TRUE(C.comm(6, k).isBlank());
        EXPECT_EQ(C.comm(5, k), orig.comm(5, k));
    }
}

// A write that cannot finish leaves the old file as it was.
TEST_F(ListFile, FailedWriteKeepsTheOldFile) {
    auto before = spectest::readBytes(dir.file("plain1.b"));
    makeEntry(1, 10, 0.0f, 1.0f, "x");
    makeEntry(2, 10, 0.0f, 1.0f, "bad");
    // Entry 1 is valid, so the refusal comes from the second entry alone. The count is set after
    // makeEntry(), which would otherwise fill channels beyond the 1024 rows.
    C.ihdr(1, 2) = 5000;  // a channel count no file can hold
    C.names(1) = "plain1.b";
    int nread = 0, status = 0;
    binio(false, 1, 2, nread, status);
    EXPECT_EQ(status, St::kInvalidArg);
    EXPECT_EQ(spectest::readBytes(dir.file("plain1.b")), before);
    // and the directory holds no temporary file afterwards
    int files = 0;
    // A name with a leading dot counts as a temporary file; each match adds 1.
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.path().filename().string()[0] == '.';
    EXPECT_EQ(files, 0);
}

// Reads of outside files within bounds: a unit opened with a bound, the
// longest record any unit reads, a file that grows past its bound while it
// is read (by a second writer between the check and the read), and what a
// list read says of the items it left unchanged.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "recio_testutil.h"
#include "runtime/boundedfile.h"
#include "runtime/recio.h"
#include "runtime/recio_status.h"

namespace fs = std::filesystem;

namespace {

void append(const std::string& name, const std::string& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::app);
    f << bytes;
}

}  // namespace

// Files of a size about the bound (below, at, above, sparse 4 GB): a unit
// opens within the bound and reads every record; beyond it the open is
// refused without reading.
TEST(RecioBounds, OpenWithinABound) {
    rt::ScratchDir d;
    constexpr long long kMax = 1000;
    std::mt19937 rng(91);
    std::uniform_int_distribution<int> len(0, 60);
    for (const long long size : {0LL, 1LL, kMax - 1, kMax, kMax + 1, 2 * kMax, 4LL << 30}) {
        SCOPED_TRACE(size);
        const std::string name = d.file("f" + std::to_string(size));
        std::string text;
        if (size < (1LL << 20)) {
            while (static_cast<long long>(text.size()) < size)
                text += std::string(std::size_t(len(rng)), 'a') + "\n";
            text.resize(std::size_t(size));
            rt::writeFile(name, text);
        } else {
            rt::writeFile(name, "");
            fs::resize_file(name, std::uintmax_t(size));
        }
        const int st = ioOpenBounded(7, name, kMax);
        if (size > kMax) {
            EXPECT_EQ(st, Io::kTooLarge);
            EXPECT_FALSE(ioConnected(7));
            continue;
        }
        ASSERT_EQ(st, Io::kOk);
        std::string back;
        FText<80> line;
        long records = 0;
        while (readFmt(7, "(A)", line) == Io::kOk) {
            ++records;
            back += std::string(line.view().substr(0, std::size_t(lenTrim(line.view())))) + "\n";
        }
        EXPECT_EQ(ioRecordsRead(7), records);
        EXPECT_EQ(ioRecordUnended(7), !text.empty() && text.back() != '\n');
        ioClose(7);
    }
    EXPECT_EQ(ioOpenBounded(7, d.file("missing"), kMax), Io::kOpenFail);
    EXPECT_EQ(ioOpenBounded(7, d.path(), kMax), Io::kOpenFail);
}

// A file that grows past the bound after its check: the records within the
// bound are read, the read that would pass it fails, and nothing past the
// bound is taken -- for a unit, the free-format walker's reads, and a file
// read whole.
TEST(RecioBounds, FileGrowingPastTheBoundWhileRead) {
    rt::ScratchDir d;
    const std::string name = d.file("grow");
    rt::writeFile(name, "one\ntwo\n");
    ASSERT_EQ(ioOpenBounded(7, name, 12), Io::kOk);
    append(name, "three\nfour\n" + std::string(5000, 'x') + "\n");  // a second writer
    FText<80> line;
    EXPECT_EQ(readFmt(7, "(A)", line), Io::kOk);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(readFmt(7, "(A)", line), Io::kOk);
    EXPECT_EQ(line, "two");
    EXPECT_EQ(readFmt(7, "(A)", line), Io::kTooLarge);  // "three\n" would pass 12 bytes
    ioClose(7);

    rt::writeFile(name, "abc\n");
    std::string problem, text = "stale";
    const int fd = openRegularFile(name, 100, problem);
    ASSERT_GE(fd, 0);
    append(name, std::string(200, 'y'));
    EXPECT_EQ(readOpenedFile(fd, 100, text), "larger than 100 bytes");
    EXPECT_EQ(text, "");
    ::close(fd);
}

// A record longer than 1 MiB is not read on by any unit (a sparse file of
// 4 GB opened without a bound ends the read at once, its memory bounded).
TEST(RecioBounds, LongestRecord) {
    rt::ScratchDir d;
    const std::string name = d.file("sparse");
    rt::writeFile(name, "");
    fs::resize_file(name, 4ULL << 30);
    ASSERT_EQ(ioOpen(7, name, FileStatus::kOld), Io::kOk);
    FText<8> t;
    EXPECT_EQ(readFmt(7, "(A)", t), Io::kRecordOverflow);
    real v = 0.0f;
    EXPECT_EQ(readList(7, v), Io::kRecordOverflow);
    ioClose(7);
    // A record of exactly 1 MiB is read.
    rt::writeFile(name, std::string(1 << 20, '7') + "\n");
    ASSERT_EQ(ioOpen(7, name, FileStatus::kOld), Io::kOk);
    EXPECT_EQ(readFmt(7, "(A)", t), Io::kOk);
    EXPECT_EQ(t, "77777777");
    ioClose(7);
}

// What a list read left unchanged: null values, the items after a slash, a
// last value that runs into the end of a file without a line end.
TEST(RecioBounds, ListReadNoteCountsTheItemsLeft) {
    rt::ScratchDir d;
    struct C {
        const char* text;
        long unset;
        bool slash, endCut;
    } cases[] = {
        {"1 2 3 4 5 6\n", 0, false, false},
        {"1 2 3 4 5 6", 0, false, true},
        {"1 2 3 4 5 6 ", 0, false, false},
        {"1 2 3 4 5 6 7", 0, false, false},  // the last taken is not the last written
        {"1 2 /\n", 4, true, false},
        {"/", 6, true, false},
        {"1,,3 4 5 6\n", 1, false, false},
        {"1 3* 5 6\n", 3, false, false},
        {"1 2*7 4 5 6\n", 0, false, false},
        {"1 2\n3 4\n5 6", 0, false, true},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.text);
        rt::writeFile(d.file("l"), c.text);
        ASSERT_EQ(ioOpen(7, d.file("l"), FileStatus::kOld), Io::kOk);
        float v[6] = {};
        EXPECT_EQ(readList(7, std::span<float>(v, 6)), Io::kOk);
        const ListReadNote n = ioLastListRead();
        EXPECT_EQ(n.unset, c.unset);
        EXPECT_EQ(n.slash, c.slash);
        EXPECT_EQ(n.endCut, c.endCut);
        ioClose(7);
    }
}

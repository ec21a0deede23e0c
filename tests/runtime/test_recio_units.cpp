// Units and files of the record layer: open modes, statuses, safe
// replacement, direct access, line ends, list output, internal records.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "recio_testutil.h"
#include "runtime/recio.h"

namespace {
constexpr int kU = 3;

int countFiles(const std::string& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++n;
    }
    return n;
}
}  // namespace

TEST(RecioUnits, OpenStatuses) {
    rt::ScratchDir d;
    const std::string f = d.file("a.txt");
    EXPECT_EQ(ioOpen(kU, f, FileStatus::kOld), Io::kOpenFail);         // missing
    EXPECT_EQ(ioOpen(kU, d.path(), FileStatus::kOld), Io::kOpenFail);  // a directory
    EXPECT_EQ(ioOpen(kU, "   ", FileStatus::kUnknown), Io::kOpenFail);
    EXPECT_EQ(ioOpen(-1, f, FileStatus::kUnknown), Io::kBadUnit);
    EXPECT_EQ(ioOpen(kIoConsole, f, FileStatus::kUnknown), Io::kBadUnit);
    EXPECT_EQ(ioOpen(kIoMaxUnit + 1, f, FileStatus::kUnknown), Io::kBadUnit);
    EXPECT_EQ(ioOpen(kU, f, FileStatus::kNew, FileAccess::kDirect, 0),
              Io::kOpenFail);  // no record length
    EXPECT_FALSE(ioConnected(kU));
    EXPECT_TRUE(ioConnected(kIoConsole));
    EXPECT_EQ(ioClose(kU), Io::kNotConnected);

    // Trailing blanks of a fixed-width name do not count.
    FText<200> name(f);
    ASSERT_EQ(ioOpen(kU, name, FileStatus::kNew), Io::kOk);
    EXPECT_TRUE(ioConnected(kU));
    EXPECT_TRUE(ioExists(name));
    EXPECT_EQ(writeFmt(kU, "(A)", "one"), Io::kOk);
    int4 i = 0;
    EXPECT_EQ(readFmt(kU + 1, "(I5)", i), Io::kNotConnected);
    EXPECT_EQ(ioClose(kU), Io::kOk);
    EXPECT_EQ(ioOpen(kU, f, FileStatus::kNew), Io::kOpenFail);  // exists now

    // An old sequential file is read only.
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kOld), Io::kOk);
    EXPECT_EQ(writeFmt(kU, "(A)", "two"), Io::kBadAccess);
    EXPECT_EQ(writeRec(kU, 1, i), Io::kBadAccess);
    // Opening a connected unit again closes the first connection.
    ASSERT_EQ(ioOpen(kU, d.file("b.txt"), FileStatus::kUnknown), Io::kOk);
    EXPECT_EQ(readFmt(kU, "(I5)", i), Io::kEof);  // nothing written yet
    EXPECT_EQ(ioClose(kU, CloseMode::kDelete), Io::kOk);
    EXPECT_FALSE(ioExists(d.file("b.txt")));
    EXPECT_EQ(rt::readFile(f), "one\n");
}

TEST(RecioUnits, TextLineEndsAndEndOfFile) {
    rt::ScratchDir d;
    const std::string f = d.file("crlf.txt");
    rt::writeFile(f, "first\r\n  12  3.5\r\n\r\nlast without end");
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kOld), Io::kOk);
    FText<10> t;
    int4 n = 0;
    real x = 0;
    EXPECT_EQ(readFmt(kU, "(A)", t), Io::kOk);
    EXPECT_EQ(t.str(), "first     ");  // no carriage return kept
    EXPECT_EQ(readFmt(kU, "(I4,F6.1)", n, x), Io::kOk);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(x, 3.5f);
    EXPECT_EQ(readFmt(kU, "(A)", t), Io::kOk);
    EXPECT_TRUE(t.isBlank());
    EXPECT_EQ(readFmt(kU, "(A)", t), Io::kOk);
    EXPECT_EQ(t.str(), "last witho");
    EXPECT_EQ(readFmt(kU, "(A)", t), Io::kEof);
    EXPECT_EQ(readList(kU, n), Io::kEof);
    EXPECT_EQ(ioClose(kU), Io::kOk);

    // Written with LF only; the last record ends with a line end too.
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kUnknown), Io::kOk);
    EXPECT_EQ(writeFmt(kU, "(A/I3)", "x", 7), Io::kOk);
    EXPECT_EQ(ioClose(kU), Io::kOk);
    EXPECT_EQ(rt::readFile(f), "x\n  7\n");
}

TEST(RecioUnits, StatusesOfBadReads) {
    rt::ScratchDir d;
    const std::string f = d.file("bad.txt");
    rt::writeFile(f, "  12x45\n 1.5\n");
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kOld), Io::kOk);
    int4 a = -7, b = -7;
    EXPECT_EQ(readFmt(kU, "(I4,I3)", a, b), Io::kConvert);
    EXPECT_EQ(a, 12);                          // read before the failure
    EXPECT_EQ(b, -7);                          // untouched
    EXPECT_EQ(readList(kU, a), Io::kConvert);  // 1.5 is not an integer
    EXPECT_EQ(ioClose(kU), Io::kOk);
    EXPECT_STREQ(recioStatusText(Io::kConvert), "unreadable number");
    EXPECT_STREQ(recioStatusText(Io::kShortRecord), "record too short");
}

TEST(RecioUnits, AppendAndScratch) {
    rt::ScratchDir d;
    const std::string f = d.file("cal.log");
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(ioOpen(kU, f, FileStatus::kUnknown, FileAccess::kAppend), Io::kOk);
        EXPECT_EQ(writeFmt(kU, "(I2.2,1X,F6.2)", k, 1.5f), Io::kOk);
        EXPECT_EQ(ioClose(kU), Io::kOk);
    }
    EXPECT_EQ(rt::readFile(f), "00   1.50\n01   1.50\n");

    ASSERT_EQ(ioOpen(kU, "", FileStatus::kScratch), Io::kOk);
    EXPECT_EQ(writeList(kU, 5, 2.5f), Io::kOk);
    EXPECT_EQ(ioRewind(kU), Io::kOk);
    int4 n = 0;
    real x = 0;
    EXPECT_EQ(readList(kU, n, x), Io::kOk);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(ioClose(kU), Io::kOk);
}

// A name that leads to a FIFO or a device never holds the program: opening
// it for reading, or a FIFO in any way, is refused at once and leaves it as
// it was; appending to a device (/dev/null) stays allowed.  Each open runs in
// a child process so that an open that waits fails the test instead of
// holding it.
TEST(RecioUnits, OpenNeverWaitsOnAFifoOrReadsADevice) {
    rt::ScratchDir d;
    const std::string fifo = d.file("spectrum.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string name;
        FileStatus status;
        FileAccess access;
        int want;
    };
    const Case cases[] = {
        {fifo, FileStatus::kOld, FileAccess::kSequential, Io::kOpenFail},
        {fifo, FileStatus::kOld, FileAccess::kDirect, Io::kOpenFail},
        {fifo, FileStatus::kOld, FileAccess::kAppend, Io::kOpenFail},
        {fifo, FileStatus::kUnknown, FileAccess::kSequential, Io::kOpenFail},
        {fifo, FileStatus::kUnknown, FileAccess::kAppend, Io::kOpenFail},
        {"/dev/zero", FileStatus::kOld, FileAccess::kSequential, Io::kOpenFail},
        {"/dev/zero", FileStatus::kOld, FileAccess::kDirect, Io::kOpenFail},
        {"/dev/zero", FileStatus::kUnknown, FileAccess::kSequential, Io::kOpenFail},
        {"/dev/null", FileStatus::kOld, FileAccess::kAppend, Io::kOk},
        {"/dev/null", FileStatus::kUnknown, FileAccess::kAppend, Io::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " status " + std::to_string(int(c.status)) + " access " +
                     std::to_string(int(c.access)));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int st = ioOpen(kU, c.name, c.status, c.access, 64);
            if (st == Io::kOk) (void)ioClose(kU);
            ::_exit(st == c.want ? 0 : 1);
        }
        int status = 0;
        int waited = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0 && waited < 200) {
            ::usleep(50000);
            ++waited;
        }
        if (waited >= 200) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the open waited for 10 s";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "unexpected status";
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Replacing: the old file stays whole until the new one is complete.
TEST(RecioUnits, ReplaceIsSafe) {
    rt::ScratchDir d;
    const std::string f = d.file("par.spi");
    rt::writeFile(f, "old content\n");
    ::chmod(f.c_str(), 0640);

    // Dropped: the old file stays, no temporary file is left.
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kReplace), Io::kOk);
    EXPECT_EQ(writeFmt(kU, "(A)", "new"), Io::kOk);
    EXPECT_EQ(rt::readFile(f), "old content\n");  // not yet replaced
    EXPECT_EQ(ioClose(kU, CloseMode::kDelete), Io::kOk);
    EXPECT_EQ(rt::readFile(f), "old content\n");
    EXPECT_EQ(countFiles(d.path()), 1);

    // Kept: replaced, permissions of the old file kept.
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kReplace), Io::kOk);
    EXPECT_EQ(writeFmt(kU, "(A)", "new"), Io::kOk);
    EXPECT_EQ(ioClose(kU), Io::kOk);
    EXPECT_EQ(rt::readFile(f), "new\n");
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(countFiles(d.path()), 1);

    // A write that fails (file size limit) reports the failure and leaves the
    // old file whole.
    std::string big(3000, 'x');
    auto old = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lim = saved;
    lim.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    int openSt = ioOpen(kU, f, FileStatus::kReplace);
    int st1 = Io::kOk, st2 = Io::kOk;
    if (openSt == Io::kOk) {
        for (int k = 0; k < 4 && st1 == Io::kOk; ++k) st1 = writeFmt(kU, "(A)", big);
        st2 = ioClose(kU);
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old);
    ASSERT_EQ(openSt, Io::kOk);
    EXPECT_TRUE(st1 == Io::kWriteFail || st2 != Io::kOk) << st1 << " " << st2;
    EXPECT_NE(st2, Io::kOk);
    EXPECT_EQ(rt::readFile(f), "new\n");
    EXPECT_EQ(countFiles(d.path()), 1);

    // A new file by replacement.
    const std::string g = d.file("fresh.txt");
    ASSERT_EQ(ioOpen(kU, g, FileStatus::kReplace), Io::kOk);
    EXPECT_FALSE(ioExists(g));
    EXPECT_EQ(ioClose(kU), Io::kOk);
    EXPECT_EQ(rt::readFile(g), "");
    EXPECT_EQ(ioOpen(kU, d.file("no/such/dir.txt"), FileStatus::kReplace), Io::kOpenFail);
}

TEST(RecioUnits, DirectAccessStatuses) {
    rt::ScratchDir d;
    const std::string f = d.file("list.b");
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kReplace, FileAccess::kDirect, 16), Io::kOk);
    Arr1<real, 4> v;
    for (int i = 1; i <= 4; ++i) v(i) = real(i) + 0.5f;
    EXPECT_EQ(writeRec(kU, 1, v), Io::kOk);
    EXPECT_EQ(writeRec(kU, 2, int4(-2), int2(3)), Io::kOk);  // rest of the record: zeros
    EXPECT_EQ(writeRec(kU, 0, v), Io::kBadRecord);
    EXPECT_EQ(writeRec(kU, 3, v, int2(1)), Io::kRecordOverflow);
    EXPECT_EQ(writeFmt(kU, "(A)", "x"), Io::kBadAccess);
    EXPECT_EQ(ioClose(kU), Io::kOk);
    std::string bytes = rt::readFile(f);
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes.substr(16), std::string("\xFE\xFF\xFF\xFF\x03\x00", 6) + std::string(10, '\0'));

    rt::writeFile(f, bytes + "short");  // a third record cut short
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kOld, FileAccess::kDirect, 16), Io::kOk);
    Arr1<real, 4> w;
    EXPECT_EQ(readRec(kU, 1, w), Io::kOk);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(w(i), v(i));
    int4 a = 0;
    int2 b = 0;
    EXPECT_EQ(readRec(kU, 2, a, b), Io::kOk);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(readRec(kU, 3, a), Io::kShortRecord);
    EXPECT_EQ(readRec(kU, 4, a), Io::kEof);
    EXPECT_EQ(readRec(kU, 1, w, a), Io::kRecordOverflow);
    EXPECT_EQ(readRec(kU, 0, a), Io::kBadRecord);
    EXPECT_EQ(ioClose(kU), Io::kOk);
}

TEST(RecioUnits, DirectAccessMatchesGfortran) {
    ZORVA_NEED_GFORTRAN();
    rt::ScratchDir d;
    rt::runFortran(d, R"(program ref
  implicit none
  open(11, file='g.bin', access='direct', recl=24, form='unformatted', status='replace')
  write(11, rec=1) 1.5, -2, int(7, 2), 'abcdef', -0.1
  write(11, rec=3) 3.0e38, int(-32768, 2)
  close(11)
end program ref
)");
    std::string ref = rt::readFile(d.file("g.bin"));
    const std::string f = d.file("ours.bin");
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kReplace, FileAccess::kDirect, 24), Io::kOk);
    EXPECT_EQ(writeRec(kU, 1, 1.5f, int4(-2), int2(7), "abcdef", -0.1f), Io::kOk);
    EXPECT_EQ(writeRec(kU, 3, 3.0e38f, int2(-32768)), Io::kOk);
    EXPECT_EQ(ioClose(kU), Io::kOk);
    std::string ours = rt::readFile(f);
    ASSERT_EQ(ours.size(), ref.size());
    // Record 2 was never written: its bytes are not defined; records 1 and 3 are.
    EXPECT_EQ(ours.substr(0, 24), ref.substr(0, 24));
    EXPECT_EQ(ours.substr(48, 10), ref.substr(48, 10));

    ASSERT_EQ(ioOpen(kU, d.file("g.bin"), FileStatus::kOld, FileAccess::kDirect, 24), Io::kOk);
    real x = 0, y = 0;
    int4 i = 0;
    int2 j = 0;
    FText<6> t;
    EXPECT_EQ(readRec(kU, 1, x, i, j, t, y), Io::kOk);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(j, 7);
    EXPECT_EQ(t, "abcdef");
    EXPECT_EQ(y, -0.1f);
    EXPECT_EQ(ioClose(kU), Io::kOk);
}

// Free-format records: a leading blank, integers in 12 columns, reals in
// G15.7, texts unchanged, a new record before column 80 would be passed.
TEST(RecioUnits, ListOutput) {
    std::string rec;
    Arr1<int4, 10> ih;
    for (int i = 1; i <= 10; ++i) ih(i) = i * 100 - 500;
    ASSERT_EQ(writeList(rec, ih), Io::kOk);
    EXPECT_EQ(rec,
              "         -400        -300        -200        -100           0         100\n"
              "          200         300         400         500");
    Arr1<real, 10> rh;
    for (int i = 1; i <= 10; ++i) rh(i) = real(i) * 0.25f;
    rh(7) = 1.0e-5f;
    rh(8) = -123456789.0f;
    ASSERT_EQ(writeList(rec, rh), Io::kOk);
    EXPECT_EQ(rec,
              "   0.2500000      0.5000000      0.7500000       1.000000       1.250000    \n"
              "    1.500000      0.1000000E-04 -0.1234568E+09   2.250000       2.500000    ");
    // The form-feed record of a report, and texts with numbers.
    ASSERT_EQ(writeList(rec, "\f"), Io::kOk);
    EXPECT_EQ(rec, " \f");
    ASSERT_EQ(writeList(rec, " /parnam [ ", 3, " ] def "), Io::kOk);
    EXPECT_EQ(rec, "  /parnam [            3 ] def ");
    // What is written reads back.
    Arr1<int4, 10> ib;
    ASSERT_EQ(writeList(rec, ih), Io::kOk);
    ASSERT_EQ(readList(rec, ib), Io::kOk);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(ib(i), ih(i));
}

TEST(RecioUnits, InternalRecords) {
    FText<8> s;
    EXPECT_EQ(writeFmt(s, "(F7.3)", 3.14159f), Io::kOk);
    EXPECT_EQ(s.str(), "  3.142 ");
    EXPECT_EQ(writeFmt(s, "(I4)", 123456), Io::kOk);
    EXPECT_EQ(s.str(), "****    ");
    EXPECT_EQ(writeFmt(s, "(I9)", 1), Io::kRecordOverflow);
    EXPECT_EQ(writeFmt(s, "(I2/I2)", 1, 2), Io::kRecordOverflow);
    char buf[5];
    EXPECT_EQ(writeFmt(FTextRef(buf, 5), "(I2.2,'-',I2.2)", 7, 4), Io::kOk);
    EXPECT_EQ(std::string(buf, 5), "07-04");

    real x = 0;
    int4 n = 0;
    EXPECT_EQ(readFmt(std::string_view("  1.5  42"), "(F5.1,I4)", x, n), Io::kOk);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(readFmt(std::string_view("1"), "(I1/I1)", n, n), Io::kEof);
    EXPECT_EQ(readList("3\n4.5", n, x), Io::kOk);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(x, 4.5f);
    EXPECT_EQ(readList("7", n, x), Io::kEof);
    // A parse-once description serves as well as a text.
    static const Fmt kRow("(1X,I4,F8.3)");
    ASSERT_TRUE(kRow.ok());
    std::string rec;
    EXPECT_EQ(writeFmt(rec, kRow, 12, 0.5f), Io::kOk);
    EXPECT_EQ(rec, "   12   0.500");
}

TEST(RecioUnits, BadDescriptions) {
    const char* bad[] = {"",         "I5",    "(I)",   "(F8)",         "(E12)",     "(Q5)",
                         "(3)",      "(I5",   "((I5)", "(0I5)",        "('abc)",    "(I5) x",
                         "(F8.2.1)", "(T0)",  "(A0)",  "(1000P,F5.1)", "(E12.5E0)", "(5:)",
                         "(X)x",     "(+3X)", "(G0.0)"};
    std::string rec;
    for (const char* f : bad) {
        EXPECT_FALSE(Fmt(f).ok()) << f;
        EXPECT_EQ(writeFmt(rec, f, 1.0f), Io::kBadFormat) << f;
    }
    // A field that does not suit its item.
    EXPECT_EQ(writeFmt(rec, "(I5)", 1.5f), Io::kBadFormat);
    EXPECT_EQ(writeFmt(rec, "(F5.1)", 2), Io::kBadFormat);
    EXPECT_EQ(writeFmt(rec, "(A5)", 2), Io::kBadFormat);
    EXPECT_EQ(writeFmt(rec, "(F5.1)", "text"), Io::kBadFormat);
    FText<4> t;
    EXPECT_EQ(readFmt(std::string_view("1234"), "(I4)", t), Io::kBadFormat);
    // No data field for the items, and literals in an input description.
    EXPECT_EQ(writeFmt(rec, "(1X)", 1), Io::kBadFormat);
    EXPECT_EQ(writeFmt(rec, "(I2,(1X))", 1, 2), Io::kBadFormat);  // the group resumed has none
    EXPECT_EQ(rec, " 1");
    int4 n = 0;
    EXPECT_EQ(readFmt(std::string_view("ab 1"), "('ab',I2)", n), Io::kBadFormat);
    // Runaway descriptions stop.
    EXPECT_EQ(writeFmt(rec, "(32000(32000(32000X)))", 1), Io::kRecordOverflow);
    EXPECT_EQ(readFmt(std::string_view("1"), "(32000(32000(32000(T1))),I1)", n), Io::kBadFormat);
    // Repeated slashes count record by record: a billion empty records is runaway.
    EXPECT_EQ(writeFmt(rec, "(721((721(2X,2723X,2323/))))", 1), Io::kBadFormat);
    // Nothing to write: the literals up to the first field still are.
    EXPECT_EQ(writeFmt(rec, "('head',I5,'tail')"), Io::kOk);
    EXPECT_EQ(rec, "head");
}

// An existing file opened "unknown" keeps its records until the first write,
// which makes the written record the last one.
TEST(RecioUnits, UnknownKeepsFileUntilWritten) {
    rt::ScratchDir d;
    const std::string f = d.file("u.txt");
    rt::writeFile(f, "a\nb\nc\n");
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kUnknown), Io::kOk);
    EXPECT_EQ(ioClose(kU), Io::kOk);
    EXPECT_EQ(rt::readFile(f), "a\nb\nc\n");

    ASSERT_EQ(ioOpen(kU, f, FileStatus::kUnknown), Io::kOk);
    FText<1> t;
    EXPECT_EQ(readFmt(kU, "(A)", t), Io::kOk);
    EXPECT_EQ(t, "a");
    EXPECT_EQ(writeFmt(kU, "(A)", "x"), Io::kOk);
    EXPECT_EQ(ioClose(kU), Io::kOk);
    EXPECT_EQ(rt::readFile(f), "a\nx\n");

    ASSERT_EQ(ioOpen(kU, f, FileStatus::kUnknown), Io::kOk);
    EXPECT_EQ(writeFmt(kU, "(A)", "new"), Io::kOk);
    EXPECT_EQ(ioClose(kU), Io::kOk);
    EXPECT_EQ(rt::readFile(f), "new\n");
}

// Layouts with repeated groups read back what they wrote, across records.
TEST(RecioUnits, RepeatedGroupLayoutsReadBack) {
    rt::ScratchDir d;
    const std::string f = d.file("monte.out");
    Arr1<FText<10>, 23> names;
    Arr1<real, 45> v;
    for (int i = 1; i <= 23; ++i) names(i) = "name" + std::to_string(i);
    for (int i = 1; i <= 45; ++i)
        v(i) = std::ldexp(1.0f + real(i) / 64.0f, i - 20) * (i % 2 ? 1.0f : -1.0f);
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kReplace), Io::kOk);
    EXPECT_EQ(writeFmt(kU, "(2X,21(A10,3X))", names), Io::kOk);
    EXPECT_EQ(writeFmt(kU, "(1X,20(E12.5,1X))", v), Io::kOk);
    EXPECT_EQ(ioClose(kU), Io::kOk);
    std::vector<std::string> recs = rt::lines(rt::readFile(f));
    ASSERT_EQ(recs.size(), 5u);                     // names: 21 + 2; values: 20 + 20 + 5
    EXPECT_EQ(recs[1], "name22       name23    ");  // continued without the 2X
    EXPECT_EQ(recs[4].size(), 5u * 13u - 1u);       // the last skip is not written

    Arr1<FText<10>, 23> n2;
    Arr1<real, 45> w;
    ASSERT_EQ(ioOpen(kU, f, FileStatus::kOld), Io::kOk);
    EXPECT_EQ(readFmt(kU, "(2X,21(A10,3X))", n2), Io::kOk);
    EXPECT_EQ(readFmt(kU, "(1X,20(E12.5,1X))", w), Io::kOk);
    EXPECT_EQ(readFmt(kU, "(1X,20(E12.5,1X))", w(1)), Io::kEof);
    EXPECT_EQ(ioClose(kU), Io::kOk);
    for (int i = 1; i <= 23; ++i) EXPECT_EQ(n2(i), names(i));
    for (int i = 1; i <= 45; ++i)
        EXPECT_NEAR(w(i), v(i), std::fabs(v(i)) * 5e-5f) << i;  // 5 digits
}

// A list assembled in a loop: pairs of values alternating between two arrays,
// any number of pairs per line.
TEST(RecioUnits, RunTimeItemList) {
    Arr1<real, 5> vel, raw;
    IoList l;
    for (int i = 1; i <= 5; ++i) l.in(vel(i)).in(raw(i));
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(readList("-1.5 100 -0.75 200\n0 300, 0.75 400\n1.5 500 9 9", l), Io::kOk);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(vel(i), -2.25f + 0.75f * real(i)) << i;
        EXPECT_EQ(raw(i), 100.0f * real(i)) << i;
    }
    Arr1<int4, 3> ch;
    for (int i = 1; i <= 3; ++i) ch(i) = i;
    IoList o;
    for (int i = 1; i <= 3; ++i) o.out(ch(i)).out(raw(i));
    std::string rec;
    EXPECT_EQ(writeFmt(rec, "(3(I5,F10.1))", o), Io::kOk);
    EXPECT_EQ(rec, "    1     100.0    2     200.0    3     300.0");
}

// Records still in the buffer when a file is rewound: a flush that fails
// there (a full disk) is remembered, so that closing does not put the
// shortened file over the old one and says that the write failed, whatever
// is written or read after the rewind.
TEST(RecioUnits, FailedFlushAtRewindIsRemembered) {
    rt::ScratchDir d;
    const std::string f = d.file("kept.txt");
    struct Case {
        const char* name;
        bool writeAfter;  // write a short record after the rewind
    } cases[] = {{"close after the rewind", false}, {"write after the rewind", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::writeFile(f, "old content\n");
        const std::string rec(200, 'r');
        auto old = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lim = saved;
        lim.rlim_cur = 100;  // less than the buffered record: the flush fails
        int openSt = Io::kOk, wSt = Io::kOk, rwSt = Io::kOk, afterSt = Io::kOk, closeSt = Io::kOk;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        openSt = ioOpen(kU, f, FileStatus::kReplace);
        if (openSt == Io::kOk) {
            wSt = writeFmt(kU, "(A)", rec);  // stays in the buffer
            rwSt = ioRewind(kU);
            if (c.writeAfter) afterSt = writeFmt(kU, "(A)", "x");
            closeSt = ioClose(kU);
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old);
        ASSERT_EQ(openSt, Io::kOk);
        EXPECT_EQ(wSt, Io::kOk);
        EXPECT_EQ(rwSt, Io::kOk);
        EXPECT_TRUE(afterSt == Io::kOk || afterSt == Io::kWriteFail) << afterSt;
        EXPECT_NE(closeSt, Io::kOk);
        EXPECT_EQ(rt::readFile(f), "old content\n");
        EXPECT_EQ(countFiles(d.path()), 1);
    }
}

// resetRecunits gives the unit table of a fresh start: every unit released,
// a file being replaced keeps its old contents and leaves no work file, a
// plain file keeps what was written, the console stays connected, and every
// unit opens again as at the start.  Clearing the description cache changes
// nothing that is written.
TEST(RecioUnits, ResetGivesTheStartTable) {
    rt::ScratchDir d;
    const std::string kept = d.file("kept.txt");
    const std::string repl = d.file("repl.txt");
    rt::writeFile(repl, "old content\n");
    ASSERT_EQ(ioOpen(kU, kept, FileStatus::kNew), Io::kOk);
    ASSERT_EQ(writeFmt(kU, "(A,I3)", "n=", 7), Io::kOk);
    ASSERT_EQ(ioOpen(kU + 1, repl, FileStatus::kReplace), Io::kOk);
    ASSERT_EQ(writeFmt(kU + 1, "(A)", "new"), Io::kOk);
    ASSERT_EQ(countFiles(d.path()), 3);  // with the work file

    resetRecunits();
    EXPECT_FALSE(ioConnected(kU));
    EXPECT_FALSE(ioConnected(kU + 1));
    EXPECT_TRUE(ioConnected(kIoConsole));
    EXPECT_EQ(ioClose(kU), Io::kNotConnected);
    EXPECT_EQ(rt::readFile(kept), "n=  7\n");
    EXPECT_EQ(rt::readFile(repl), "old content\n");
    EXPECT_EQ(countFiles(d.path()), 2);

    fmtCacheClear();
    ASSERT_EQ(ioOpen(kU, repl, FileStatus::kReplace), Io::kOk);
    EXPECT_EQ(writeFmt(kU, "(A,I3)", "n=", 7), Io::kOk);
    EXPECT_EQ(ioClose(kU), Io::kOk);
    EXPECT_EQ(rt::readFile(repl), "n=  7\n");
}

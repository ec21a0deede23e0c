// Replacing a file whole through the one work-file routine: links followed,
// permissions kept, failures leaving the old file, the temporary directory's
// rule, and the work files deleted when a signal ends the program.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "../linkcase.h"
#include "../signalset.h"
#include "recio_testutil.h"
#include "runtime/livefiles.h"
#include "runtime/recio.h"
#include "runtime/workfile.h"

namespace fs = std::filesystem;

namespace {
constexpr int kU = 41;

// Writes LINES records to NAME through a replacing unit; the status of the close.
int saveRecords(const std::string& name, int lines) {
    if (ioOpen(kU, name, FileStatus::kReplace) != Io::kOk) return -1;
    int st = Io::kOk;
    for (int i = 1; i <= lines && st == Io::kOk; ++i) st = writeFmt(kU, "('record ',I6)", i);
    const int cl = ioClose(kU, st == Io::kOk ? CloseMode::kKeep : CloseMode::kDelete);
    return st != Io::kOk ? st : cl;
}

std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}
}  // namespace

// Every way a name leads to a file: the file it names gets the records, the
// link stays, the permissions stay.
TEST(WorkFile, ARecordFileSavedThroughALinkReplacesTheFileItNames) {
    rt::ScratchDir d;
    for (const linkcase::Case& c : linkcase::cases()) {
        const linkcase::Setup s = linkcase::prepare(d.path(), c, ".txt");
        EXPECT_EQ(saveRecords(s.link.string(), 3), Io::kOk) << c.what;
        EXPECT_EQ(linkcase::check(s, c.what), "record      1\nrecord      2\nrecord      3\n");
        linkcase::clear(d.path(), ".txt");
    }
    EXPECT_EQ(liveFileCount(), 0);
}

// A write that fails (a file-size limit) leaves the file the link names as it
// was, whatever way the name leads to it; nothing is left behind.
TEST(WorkFile, AFailedSaveThroughALinkKeepsTheOldFile) {
    rt::ScratchDir d;
    auto oldSig = std::signal(SIGXFSZ, SIG_IGN);
    const std::string old(3000, 'o');
    for (const linkcase::Case& c : linkcase::cases()) {
        if (c.kind == linkcase::Kind::kDangling) continue;
        const linkcase::Setup s = linkcase::prepare(d.path(), c, ".txt", old);
        rlimit keep{};
        ::getrlimit(RLIMIT_FSIZE, &keep);
        rlimit lim = keep;
        lim.rlim_cur = 100;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        const int st = saveRecords(s.link.string(), 300);
        ::setrlimit(RLIMIT_FSIZE, &keep);
        EXPECT_NE(st, Io::kOk) << c.what;
        EXPECT_EQ(rt::readFile(s.real.string()), old) << c.what;
        EXPECT_EQ(rt::readFile(s.link.string()), old) << c.what;
        struct stat ls {};
        ::lstat(s.link.c_str(), &ls);
        EXPECT_EQ(S_ISLNK(ls.st_mode), c.kind != linkcase::Kind::kHardLink) << c.what;
        for (const std::string& n : names(d.path())) EXPECT_NE(n.front(), '.') << c.what << ": " << n;
        linkcase::clear(d.path(), ".txt");
    }
    std::signal(SIGXFSZ, oldSig);
    EXPECT_EQ(liveFileCount(), 0);
}

// The routine itself: a new file gets the permissions the process gives; a
// device gets no work file; discarding leaves the file; the work file is
// listed while it exists.
TEST(WorkFile, NewFilesDevicesAndDiscarding) {
    rt::ScratchDir d;
    const mode_t mask = ::umask(027);
    WorkFile w;
    int err = 0;
    int fd = workFileCreate(d.file("new.txt"), w, err);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    EXPECT_EQ(liveFileCount(), 1);
    EXPECT_EQ(workFileCommit(w), 0);
    EXPECT_EQ(liveFileCount(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(d.file("new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ::umask(mask);

    fd = workFileCreate(d.file("new.txt"), w, err);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "yy", 2), 2);
    ::close(fd);
    workFileDiscard(w);
    EXPECT_EQ(rt::readFile(d.file("new.txt")), "x");
    EXPECT_EQ(names(d.path()), std::vector<std::string>{"new.txt"});
    EXPECT_EQ(liveFileCount(), 0);

    fd = workFileCreate("/dev/null", w, err);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(err, 0);
    EXPECT_FALSE(w.regular);
    fd = workFileCreate(d.file("no/such/dir/f.txt"), w, err);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(err, ENOENT);
    EXPECT_TRUE(w.regular);
}

// One rule for the temporary directory: TEMP, then TMP, then TMPDIR, then /tmp.
TEST(WorkFile, TemporaryDirectoryRule) {
    struct Case {
        const char *temp, *tmp, *tmpdir, *expect;
    };
    const Case cases[] = {
        {"/a", "/b", "/c", "/a/"},     {nullptr, "/b", "/c", "/b/"}, {nullptr, nullptr, "/c/", "/c/"},
        {"  ", nullptr, "/c", "/c/"},  {nullptr, nullptr, nullptr, "/tmp/"},
    };
    std::string saved[3];
    const char* vars[3] = {"TEMP", "TMP", "TMPDIR"};
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(vars[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
    }
    for (const Case& c : cases) {
        const char* vals[3] = {c.temp, c.tmp, c.tmpdir};
        for (int i = 0; i < 3; ++i)
            vals[i] ? ::setenv(vars[i], vals[i], 1) : ::unsetenv(vars[i]);
        EXPECT_EQ(tempDirectory(), c.expect);
    }
    for (int i = 0; i < 3; ++i) had[i] ? ::setenv(vars[i], saved[i].c_str(), 1) : ::unsetenv(vars[i]);
}

// A child process is ended by a signal while it saves (its work file open
// and partly written, a snapshot listed): the work file and the snapshot are
// gone, the old file is whole, and the child ended by that signal.  A signal
// that was ignored before the handlers were installed stays ignored.
TEST(WorkFile, ASignalDuringASaveLeavesNoWorkFile) {
    // The ending signals at their defaults, as a program started plainly has
    // them (the children inherit them; one ignored would never end them).
    const SignalDispositions plain({SIGTERM, SIGHUP, SIGINT});
    rt::ScratchDir d;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        rt::writeFile(d.file("data.txt"), "old data\n");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            liveFilesOnEndSignals();
            if (ioOpen(kU, d.file("data.txt"), FileStatus::kReplace) != Io::kOk) ::_exit(3);
            for (int i = 0; i < 2000; ++i)
                if (writeFmt(kU, "('partial record ',I6)", i) != Io::kOk) ::_exit(4);
            rt::writeFile(d.file("tmp01_data.txt"), "snapshot\n");
            liveFileAdd(d.file("tmp01_data.txt"));
            (void)::write(ready[1], "r", 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        // The work file is there while the save runs.
        EXPECT_EQ(names(d.path()).size(), 3u);
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(names(d.path()), std::vector<std::string>{"data.txt"}) << sig;
        EXPECT_EQ(rt::readFile(d.file("data.txt")), "old data\n");
    }
    // Ignored before: stays ignored (a program started with nohup).
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGHUP, SIG_IGN);
        liveFilesOnEndSignals();
        ::raise(SIGHUP);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
}

// Saves that a signal, a kill -9 or a failing system call meets at a chosen
// point: a file with several names rewritten in place, a work file just
// made, a work file that cannot be renamed into place.  The points are
// reached without timing: this program's own pwrite and mkostemp stand in
// for the system's and, once armed, act right after the real call.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "recio_testutil.h"
#include "runtime/livefiles.h"
#include "runtime/recio.h"
#include "runtime/workfile.h"

namespace fs = std::filesystem;

namespace {

// What the stand-ins do once armed.
enum class Act { kNone, kSignal, kFail };
struct Fault {
    Act act = Act::kNone;
    ino_t inode = 0;        // pwrite: acts on the first write into this file
    bool otherFile = false;  // pwrite: ... or into any file but this one
    int value = 0;           // the signal raised, or the error returned
    int after = 0;           // pwrite: writes aimed at let through first
};
Fault gPwrite, gMkostemp, gRename;

bool aims(const Fault& f, int fd) {
    struct stat st {};
    if (f.act == Act::kNone || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_ino == f.inode) != f.otherFile;
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
    if (aims(gPwrite, fd) && gPwrite.after > 0) {
        --gPwrite.after;
        return ::syscall(SYS_pwrite64, fd, buf, n, off);
    }
    if (aims(gPwrite, fd) && gPwrite.act == Act::kFail) {
        gPwrite.act = Act::kNone;
        errno = gPwrite.value;
        return -1;
    }
    const bool signal = aims(gPwrite, fd);
    const ssize_t r = ::syscall(SYS_pwrite64, fd, buf, n, off);
    if (signal) {
        gPwrite.act = Act::kNone;
        ::raise(gPwrite.value);  // the file now holds the start of the new contents
    }
    return r;
}

extern "C" int mkostemp(char* templ, int flags) {
    const int fd = ::mkostemps(templ, 0, flags);
    if (gMkostemp.act == Act::kSignal) {
        gMkostemp.act = Act::kNone;
        ::raise(gMkostemp.value);  // made, not yet listed
    }
    return fd;
}

extern "C" int rename(const char* from, const char* to) noexcept {
    if (gRename.act == Act::kFail) {
        gRename.act = Act::kNone;
        errno = gRename.value;
        return -1;
    }
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// Numbered lines, TAG in each, at least BYTES long.
std::string contents(char tag, std::size_t bytes) {
    std::string s;
    for (int i = 1; s.size() < bytes; ++i) s += std::string(1, tag) + " line " + std::to_string(i) + "\n";
    return s;
}

// Saves TEXT to NAME through a work file; the commit's error (-1: not made).
int save(const std::string& name, const std::string& text) {
    WorkFile w;
    int err = 0;
    const int fd = workFileCreate(name, w, err);
    if (fd < 0) return -1;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!ok) {
        workFileDiscard(w);
        return -1;
    }
    return workFileCommit(w);
}

// What a file holds, in a word: "old", "new", or where it parts from both.
std::string holds(const std::string& name, const std::string& old, const std::string& neu) {
    const std::string got = rt::readFile(name);
    if (got == old) return "old";
    if (got == neu) return "new";
    auto same = [&](const std::string& s) {
        return std::mismatch(got.begin(), got.begin() + std::min(got.size(), s.size()), s.begin()).first -
               got.begin();
    };
    return "torn: " + std::to_string(got.size()) + " bytes, like the new up to byte " +
           std::to_string(same(neu)) + ", like the old up to byte " + std::to_string(same(old));
}

ino_t inodeOf(const std::string& name) {
    struct stat st {};
    ::stat(name.c_str(), &st);
    return st.st_ino;
}

// Runs BODY in a child with the ending signals' handlers installed; how the
// child ended.
template <class F>
int inChild(F body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // the ending signals at their defaults, whatever this program
        // started with (one ignored would stay ignored)
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) std::signal(sig, SIG_DFL);
        liveFilesOnEndSignals();
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

// A file with a second name is rewritten in place.  A signal that comes
// after the first block of the new contents was written waits until the
// copy is done: both names show the new contents whole and nothing is left
// beside them.  A kill -9 there leaves the old contents whole in the kept
// copy, and the next save refuses to go on past it.  A write that fails
// halfway puts the old contents back.  Sizes: a Monte Carlo file's, and
// larger than one block many times over.
TEST(WorkFileInPlace, NoSignalOrFailureTearsAFileWithTwoNames) {
    struct Case {
        const char* what;
        Act act;
        int value;
        bool otherFile;  // acts while the old contents are being kept
        int after;       // blocks written first
    };
    const Case cases[] = {
        {"SIGTERM", Act::kSignal, SIGTERM, false, 0},
        {"SIGHUP", Act::kSignal, SIGHUP, false, 0},
        {"SIGINT", Act::kSignal, SIGINT, false, 0},
        {"kill -9", Act::kSignal, SIGKILL, false, 0},
        {"write error halfway through the copy", Act::kFail, EIO, false, 1},
        {"full disk keeping the old contents", Act::kFail, ENOSPC, true, 0},
    };
    for (std::size_t bytes : {std::size_t(150000), std::size_t(3000000)}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + ", " + std::to_string(bytes) + " bytes";
            rt::ScratchDir d;
            fs::create_directory(d.file("other"));
            const std::string real = d.file("mc.res"), second = d.file("other/second.res");
            const std::string old = contents('o', bytes), neu = contents('n', bytes + 7000);
            rt::writeFile(real, old);
            fs::create_hard_link(real, second);
            const Fault f{c.act, inodeOf(real), c.otherFile, c.value, c.after};
            if (c.act == Act::kSignal) {
                const int status = inChild([&] {
                    gPwrite = f;
                    (void)save(second, neu);
                });
                ASSERT_TRUE(WIFSIGNALED(status)) << what;
                EXPECT_EQ(WTERMSIG(status), c.value) << what;
            } else {
                gPwrite = f;
                EXPECT_EQ(save(second, neu), c.value) << what;
                gPwrite = Fault{};
            }
            const bool saved = c.act == Act::kSignal && c.value != SIGKILL;
            const std::string kept = d.file("other/.second.res.old");  // where the user finds it
            if (c.value == SIGKILL) {
                // The kept copy holds the old contents whole; the file is
                // torn.  The next save keeps both and says so.
                EXPECT_EQ(holds(kept, old, neu), "old") << what;
                const std::string torn = rt::readFile(real);
                EXPECT_EQ(save(second, "later save\n"), EEXIST) << what;
                EXPECT_TRUE(rt::readFile(real) == torn) << what;
                EXPECT_EQ(holds(kept, old, neu), "old") << what;
                continue;
            }
            EXPECT_EQ(holds(real, old, neu), saved ? "new" : "old") << what;
            EXPECT_EQ(holds(second, old, neu), saved ? "new" : "old") << what;
            EXPECT_EQ(inodeOf(real), inodeOf(second)) << what;
            EXPECT_EQ(names(d.path()), (std::vector<std::string>{"mc.res", "other"})) << what;
            EXPECT_EQ(names(d.file("other")), std::vector<std::string>{"second.res"}) << what;
            EXPECT_EQ(liveFileCount(), 0) << what;
        }
    }
}

// A signal right after the work file was made, before it is listed, still
// deletes it.
TEST(WorkFileFaults, ASignalAsTheWorkFileIsMadeLeavesNothing) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        rt::ScratchDir d;
        rt::writeFile(d.file("data.txt"), "old data\n");
        const int status = inChild([&] {
            gMkostemp = Fault{Act::kSignal, 0, false, sig, 0};
            (void)save(d.file("data.txt"), "new data\n");
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(names(d.path()), std::vector<std::string>{"data.txt"}) << sig;
        EXPECT_EQ(rt::readFile(d.file("data.txt")), "old data\n") << sig;
    }
}

// The finished work file cannot be renamed over the file (the name now a
// folder, the work file deleted by someone else, the rename refused by the
// file system): the save says it failed (the routine's error, the record
// file's close status), whatever stands at the name stays as it was, and
// the work file is gone.
TEST(WorkFileFaults, ARenameThatFailsIsAFailedSave) {
    enum class Spoil { kTargetNowAFolder, kWorkFileGone, kRenameRefused };
    for (Spoil how : {Spoil::kTargetNowAFolder, Spoil::kWorkFileGone, Spoil::kRenameRefused}) {
        for (bool records : {false, true}) {
            const char* kinds[] = {"folder", "gone", "refused"};
            const std::string what = std::string(kinds[int(how)]) +
                                     (records ? ", record file" : ", work file routine");
            rt::ScratchDir d;
            const std::string name = d.file("out.dat");
            rt::writeFile(name, "old\n");
            auto spoil = [&] {
                if (how == Spoil::kTargetNowAFolder) {
                    fs::remove(name);
                    fs::create_directory(name);
                    rt::writeFile(name + "/inside", "kept\n");
                } else if (how == Spoil::kWorkFileGone) {
                    for (const std::string& n : names(d.path()))
                        if (n.front() == '.') fs::remove(d.file(n));
                } else {
                    gRename = Fault{Act::kFail, 0, false, ENOSPC, 0};
                }
            };
            bool failed = false;
            if (records) {
                ASSERT_EQ(ioOpen(42, name, FileStatus::kReplace), Io::kOk) << what;
                ASSERT_EQ(writeFmt(42, "('new ',I3)", 1), Io::kOk) << what;
                spoil();
                failed = ioClose(42, CloseMode::kKeep) != Io::kOk;
            } else {
                WorkFile w;
                int err = 0;
                const int fd = workFileCreate(name, w, err);
                ASSERT_GE(fd, 0) << what;
                EXPECT_EQ(::write(fd, "new\n", 4), 4);
                ::close(fd);
                spoil();
                failed = workFileCommit(w) != 0;
            }
            gRename = Fault{};
            EXPECT_TRUE(failed) << what;
            if (how == Spoil::kTargetNowAFolder) {
                EXPECT_TRUE(fs::is_directory(name)) << what;
                EXPECT_EQ(rt::readFile(name + "/inside"), "kept\n") << what;
            } else {
                EXPECT_EQ(rt::readFile(name), "old\n") << what;
            }
            EXPECT_EQ(names(d.path()), std::vector<std::string>{"out.dat"}) << what;
            EXPECT_EQ(liveFileCount(), 0) << what;
        }
    }
}

// A plot file name that is a pipe: the plot output never waits for a reader
// and never ends the program when the reader stops; it refuses the pipe with
// a message, as the other writers do.  A device is still written directly,
// and a broken pipe met by a write is an ordinary write error.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "hcfixture.h"
#include "runtime/nowaitopen.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zplotfile.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zstate.h"

namespace {

// What a forked run of the plot output reports through its exit code.
enum Outcome : int {
    kRefused = 1,    // the open failed (status -1)
    kSaid = 2,       // the failure text names the file and says why
    kNotPipe = 4,    // ... that it is not a regular file
    kWritten = 8,    // the open succeeded and every write did
};

// Opens NAME for the plot in a child process (with a time limit of 10 s, so
// that an open or write that waits is seen), writes about 1 MB and closes;
// the child's exit status.  SIGPIPE keeps its usual disposition there.
int plotInChild(const std::string& name) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ::alarm(10);
        IPATHBF.buf = name;
        ZPlotFileOpen(2);
        int out = 0;
        if (gZPlotIo.status == -1) {
            out |= kRefused;
            const std::string f = ZPlotFileFailure();
            if (f.find(name) != std::string::npos) out |= kSaid;
            if (f.find("not a regular file") != std::string::npos) out |= kNotPipe;
        } else {
            const std::string chunk(8192, 'x');
            for (int i = 0; i < 128; ++i) ZPlotFileWrite(2, chunk);
            ZPlotFileClose(2);
            if (gZPlotIo.status == 0) out |= kWritten;
        }
        ::_exit(out);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TEST(PlotFilePipes, APipeIsRefusedWithAMessageWhateverItsReader) {
    TempDirEnv env;
    const std::string fifo = (env.dir() / "plot.ps").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        int readBytes;  // -1: no reader; otherwise the reader takes this many bytes and stops
    };
    for (const Case c : {Case{"no reader", -1}, Case{"a reader that stops at once", 0},
                         Case{"a reader that stops after 100 bytes", 100}}) {
        SCOPED_TRACE(c.what);
        pid_t reader = -1;
        if (c.readBytes >= 0) {
            reader = ::fork();
            if (reader == 0) {
                ::alarm(10);
                const int fd = ::open(fifo.c_str(), O_RDONLY);
                char buf[100];
                int got = 0;
                while (got < c.readBytes) {
                    const ssize_t r = ::read(fd, buf, std::size_t(c.readBytes - got));
                    if (r <= 0) break;
                    got += int(r);
                }
                ::_exit(0);
            }
            ::usleep(100 * 1000);  // the reader waits in its open
        }
        const int status = plotInChild(fifo);
        if (reader > 0) {
            // A reader still waiting for a writer is let go.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            ::waitpid(reader, nullptr, 0);
        }
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), kRefused | kSaid | kNotPipe);
        }
        struct stat st {};
        ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));  // the name left as it was
    }
    // A character device is written directly, as before.
    const int dev = plotInChild("/dev/null");
    ASSERT_TRUE(WIFEXITED(dev));
    EXPECT_EQ(WEXITSTATUS(dev), kWritten);
}

// With broken pipes ignored (the program's start does so), a write into a
// pipe whose reader is gone is a write error with its system code, and the
// program goes on.
TEST(PlotFilePipes, ABrokenPipeIsAWriteError) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ignoreBrokenPipes();
        int p[2];
        if (::pipe(p) != 0) ::_exit(1);
        int handle = -1, err = 0;
        ZSysFileOpen("/proc/self/fd/" + std::to_string(p[1]), 1, handle, err);
        if (handle < 0) ::_exit(2);
        ::close(p[0]);
        int done = 0;
        ZSysFileWriteChars(handle, "plot", 4, done, err);
        ZSysFileClose(handle);
        ::_exit(done == 0 && err == EPIPE ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

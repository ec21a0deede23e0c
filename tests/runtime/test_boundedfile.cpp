// Reading a file whole under the regular-file rule: what is refused and why,
// without waiting on a FIFO or reading a device without end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "recio_testutil.h"
#include "runtime/boundedfile.h"

namespace fs = std::filesystem;

TEST(BoundedFile, OnlyRegularFilesWithinTheBoundAreRead) {
    rt::ScratchDir d;
    constexpr long long kMax = 4096;
    rt::writeFile(d.file("small"), "abc\n");
    rt::writeFile(d.file("exact"), std::string(kMax, 'x'));
    rt::writeFile(d.file("empty"), "");
    {  // one byte over the bound, sparse
        rt::writeFile(d.file("over"), "");
        fs::resize_file(d.file("over"), kMax + 1);
    }
    ASSERT_EQ(::mkfifo(d.file("fifo").c_str(), 0600), 0);
    fs::create_directory(d.file("dir"));
    fs::create_symlink(d.file("small"), d.file("link_small"));
    fs::create_symlink(d.file("fifo"), d.file("link_fifo"));
    fs::create_symlink("/dev/zero", d.file("link_zero"));
    struct Case {
        std::string name, problem, text;
    };
    const Case cases[] = {
        {d.file("small"), "", "abc\n"},
        {d.file("exact"), "", std::string(kMax, 'x')},
        {d.file("empty"), "", ""},
        {d.file("link_small"), "", "abc\n"},
        {d.file("over"), "larger than 4 KB", ""},
        {d.file("fifo"), "not a regular file", ""},
        {d.file("link_fifo"), "not a regular file", ""},
        {d.file("dir"), "not a regular file", ""},
        {"/dev/zero", "not a regular file", ""},
        {d.file("link_zero"), "not a regular file", ""},
        {d.file("missing"), "not found", ""},
        {d.file("small/below"), "not found", ""},
        {"", "not found", ""},
    };
    for (const Case& c : cases) {
        std::string text = "stale";
        EXPECT_EQ(readRegularFile(c.name, kMax, text), c.problem) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(regularFileProblem(c.name, kMax), c.problem) << c.name;
    }
}

TEST(BoundedFile, TheBoundIsWordedForTheMessage) {
    EXPECT_EQ(sizeBoundText(1 << 20), "larger than 1 MB");
    EXPECT_EQ(sizeBoundText(64 << 20), "larger than 64 MB");
    EXPECT_EQ(sizeBoundText(4096), "larger than 4 KB");
    EXPECT_EQ(sizeBoundText(1000), "larger than 1000 bytes");
}

// The descriptor handed out reads the file checked, and blocks as a normal
// one would (the flag used to open without waiting is cleared).
TEST(BoundedFile, TheOpenedDescriptorIsTheFileChecked) {
    rt::ScratchDir d;
    rt::writeFile(d.file("a"), "one");
    std::string problem;
    const int fd = openRegularFile(d.file("a"), 100, problem);
    ASSERT_GE(fd, 0) << problem;
    EXPECT_TRUE(problem.empty());
    char buf[8] = {};
    EXPECT_EQ(::read(fd, buf, sizeof buf), 3);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    ASSERT_EQ(::mkfifo(d.file("f").c_str(), 0600), 0);
    EXPECT_EQ(openRegularFile(d.file("f"), 100, problem), -1);
    EXPECT_EQ(problem, "not a regular file");
}

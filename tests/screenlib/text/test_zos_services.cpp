// Operating-system services on a temporary tree: listings checked against
// Python's fnmatch (without regard to case), directories, environment,
// programs with and without the shell, wildcard deletes, byte-stream files.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zstate.h"
#include "tests/shellquote.h"

namespace fs = std::filesystem;

namespace {

// Runs the operating-system services on real files, processes and environment variables, inside a
// fixture that gives each test its own empty directory. SetUp resets the library state before
// anything else; TearDown goes back to the old working directory before it deletes the tree. Tests
// call a service and then read its outcome with ZLibErrorQuery, where 1 gives the library error
// and 3 the system code or exit status; the byte-stream calls return theirs through arguments
// instead. The filter set by ZOsDirFilter stays in force for later listings, so the order of calls
// within a test matters.
struct ZOsTest : ::testing::Test {
    fs::path dir;
    fs::path old_cwd;
    void SetUp() override {
        ZStateReset();
        old_cwd = fs::current_path();
        dir = fs::temp_directory_path() /
              ("zos_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left under the same process id and test name would show up in listings, so the
        // directory is emptied before use.
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        fs::current_path(old_cwd);
        fs::remove_all(dir);
    }
    void touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
    // Returns the names ZOsDirList stores, without trailing blanks. The array is handed over as
    // one run of 40-character elements, and count goes in as the room and comes back as the number
    // of names. A room of 0 still allocates one element, because names[0] must exist.
    std::vector<std::string> list(const std::string& d, const std::string& pattern,
                                  int room = 100) {
        std::vector<FText<40>> names(std::size_t(room > 0 ? room : 1));
        ZTextArray arr(names[0].data(), 40, int(names.size()));
        int count = room;
        ZOsDirList(d, pattern, arr, count);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(names[std::size_t(i)].trimmed());
        return out;
    }
};

// Gives back what a Python script prints. The shell started by popen would split or expand the
// script, so shq makes it a single argument. If the program cannot be started the result is empty,
// and the caller's getline check then fails.
std::string pythonOut(const std::string& script) {
    std::string cmd = "/usr/bin/python3 -c " + shq(script);
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    return out;
}

}  // namespace

TEST_F(ZOsTest, ListingMatchesPythonFnmatchWithoutCase) {
    for (const char* n :
         {"a.SPI", "b.spi", "Readme", "x.spi.bak", "data1.txt", "DATA2.TXT", "noext", ".hidden",
          "Mixed.Spi", "z1.dat", "Z22.DAT", "qq.spX", "e", "AbC.d"})
        touch(n);
    // Sub.spi matches "*.spi" just as the files do, so for that pattern the kind filter alone
    // decides whether it is listed.
    fs::create_directory(dir / "Sub.spi");
    fs::create_directory(dir / "dir2");
    const std::vector<std::string> patterns = {
        "*.spi", "*.SPI",  "d*",      "?ata*.txt", "*",  "*a*", "x.*.bak", "noext",
        "*E*",   "z?.dat", "z??.dat", "*.sp?",     "**", "?",   "a*c.D",   "nomatch*"};
    for (const char* kinds : {"F", "D", "FD"}) {
        ZOsDirFilter(kinds);
        std::string want_files =
            std::string(kinds).find('F') != std::string::npos ? "True" : "False";
        std::string want_dirs =
            std::string(kinds).find('D') != std::string::npos ? "True" : "False";
        // The script prints one line per pattern in the order given, an empty one when nothing
        // matches, so line n of its output belongs to pattern n. os.listdir leaves out "." and
        // "..", which the service does list as directories, so they are added by hand.
        std::string script =
            "import os, fnmatch\n"
            "d = os.environ[\"ZOS_TEST_DIR\"]\n"
            "pats = " +
            [&] {
                // Patterns go into the Python list without escaping, so a new one must not contain
                // a double quote or a backslash. Python accepts the comma after the last element.
                std::string s = "[";
                for (auto& p : patterns) s += "\"" + p + "\",";
                return s + "]";
            }() +
            "\n"
            "for p in pats:\n"
            "    names = os.listdir(d) + [\".\", \"..\"]\n"
            "    keep = [n for n in names if fnmatch.fnmatchcase(n.lower(), p.lower()) and\n"
            "            ((os.path.isdir(os.path.join(d, n)) and " +
            want_dirs +
            ") or\n"
            "             (not os.path.isdir(os.path.join(d, n)) and " +
            want_files +
            "))]\n"
            "    keep.sort(key=lambda n: n.upper())\n"
            "    print(\",\".join(keep))\n";
        ::setenv("ZOS_TEST_DIR", dir.c_str(), 1);
        // The child process inherits ZOS_TEST_DIR, so the variable has to be set before this call.
        std::istringstream ref(pythonOut(script));
        for (const std::string& p : patterns) {
            std::string line;
            ASSERT_TRUE(std::getline(ref, line)) << "python gave too few lines";
            std::string ours;
            for (const std::string& n : list(dir.string(), p))
                ours += (ours.empty() ? "" : ",") + n;
            EXPECT_EQ(ours, line) << "pattern " << p << " kinds " << kinds;
            // An empty result is no error either: "nomatch*" must also leave 0.
            EXPECT_EQ(ZLibErrorQuery(1), 0) << p;
        }
    }
}

TEST_F(ZOsTest, ListingEdges) {
    // Files are created from f112.dat down to f101.dat, so a listing in creation order would fail.
    // All numbers have three digits, which makes text order and number order agree.
    for (int i = 12; i >= 1; --i) touch("f" + std::to_string(100 + i) + ".dat");
    touch("other.txt");
    // More matches than room: the first names in sorted order, error 40.
    std::vector<std::string> got = list(dir.string(), "*.DAT", 10);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got.front(), "f101.dat");
    EXPECT_EQ(got.back(), "f110.dat");
    EXPECT_EQ(ZLibErrorQuery(1), 40);
    // A blank pattern lists everything; "*.*" also lists names without a dot.
    touch("plain");
    // 14 is the twelve f files, other.txt and plain. No filter has been set since the reset, and
    // "." and ".." are not counted, so files alone are the default.
    EXPECT_EQ(list(dir.string(), "").size(), 14u);
    EXPECT_EQ(list(dir.string(), "*.*").size(), 14u);
    // The directory may end with the separator; the pattern may carry a directory part.
    EXPECT_EQ(list(dir.string() + "/", "other.TXT"), std::vector<std::string>{"other.txt"});
    // The pattern below starts with the directory's own name, which resolves only from its parent.
    fs::current_path(dir.parent_path());
    EXPECT_EQ(list("", dir.filename().string() + "/OTHER.*"),
              std::vector<std::string>{"other.txt"});
    // Nothing matching: no error.  A directory that does not exist: error 13.
    EXPECT_TRUE(list(dir.string(), "*.none").empty());
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    EXPECT_TRUE(list((dir / "missing").string(), "*").empty());
    EXPECT_EQ(ZLibErrorQuery(1), 13);
    EXPECT_EQ(ZLibErrorQuery(3), ENOENT);
    // With directories, "." and ".." are listed like other directories.
    ZOsDirFilter("d");
    EXPECT_EQ(list(dir.string(), "*"), (std::vector<std::string>{".", ".."}));
    // A name longer than the element is left out, never cut.
    ZOsDirFilter("F");
    touch(std::string(45, 'L') + ".dat");
    // The name has 49 characters for an element of 40. Error 13 tells this empty result apart from
    // a pattern that matches nothing, which leaves 0.
    got = list(dir.string(), "L*");
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(ZLibErrorQuery(1), 13);
    // The room given never exceeds the array.
    FText<40> two[2];
    // count claims room for 1000 names, but the array has two elements, so two come back with
    // error 40. A count of 0 stays 0.
    int count = 1000;
    ZOsDirList(dir.string(), "f*", two, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ZLibErrorQuery(1), 40);
    count = 0;
    ZOsDirList(dir.string(), "f*", two, count);
    EXPECT_EQ(count, 0);
}

// Directory paths longer than a work text are listed, entered and cleaned
// like the file names the program opens: only a path the system cannot take
// (PATH_MAX) is refused.
TEST_F(ZOsTest, LongDirectoryPathsAreListedEnteredAndCleaned) {
    for (int want : {256, 300, 1200}) {
        SCOPED_TRACE(want);
        // Length is built from 60-letter directories because the system also limits each single
        // name. The path may overshoot the wanted length by up to 60 characters.
        fs::path deep = dir;
        while (int(deep.string().size()) < want) deep /= std::string(60, 'd');
        fs::create_directories(deep);
        std::ofstream(deep / "a.spi") << "x";
        std::ofstream(deep / "B.SPI") << "x";
        ZLibErrorQuery(3);
        // Sorting ignores case: by byte value B.SPI would come before a.spi.
        EXPECT_EQ(list(deep.string(), "*.spi"), (std::vector<std::string>{"a.spi", "B.SPI"}));
        EXPECT_EQ(list("", deep.string() + "/*.spi"), (std::vector<std::string>{"a.spi", "B.SPI"}));
        EXPECT_EQ(ZLibErrorQuery(1), 0);
        ZOsDirChange(deep.string());
        EXPECT_EQ(ZLibErrorQuery(1), 0);
        EXPECT_EQ(fs::current_path(), deep);
        // Steps out of the deep directory, which is removed at the end of this round.
        fs::current_path(dir);
        ZOsDeleteFiles(deep.string() + "/a.*");
        EXPECT_EQ(ZLibErrorQuery(1), 0);
        EXPECT_FALSE(fs::exists(deep / "a.spi"));
        // Removing the first 60-letter directory takes the whole chain with it, so the next length
        // starts from an empty tree.
        fs::remove_all(dir / std::string(60, 'd'));
    }
    // Past what the system takes: refused, nothing listed.
    const std::string huge = dir.string() + "/" + std::string(PATH_MAX, 'x');
    EXPECT_TRUE(list(huge, "*").empty());
    EXPECT_EQ(ZLibErrorQuery(1), 13);
    EXPECT_EQ(ZLibErrorQuery(3), ENAMETOOLONG);
}

TEST_F(ZOsTest, CurrentDirectoryAndEnvironment) {
    // Blanks around the path are ignored, as they are in padded text.
    ZOsDirChange("  " + dir.string() + "   ");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    FText<255> cur;
    ZOsDirCurrent(cur);
    // The system reports the working directory with symbolic links resolved, so the expected path
    // is resolved too.
    EXPECT_EQ(fs::path(cur.trimmed()), fs::canonical(dir));
    ZOsDirChange((dir / "nowhere").string());
    EXPECT_EQ(ZLibErrorQuery(1), 13);
    EXPECT_EQ(ZLibErrorQuery(3), ENOENT);
    // A path that does not fit is not cut: the old "abc" is replaced by blanks and error 13 is
    // left.
    FText<3> tiny("abc");
    ZOsDirCurrent(tiny);
    EXPECT_TRUE(tiny.isBlank());
    EXPECT_EQ(ZLibErrorQuery(1), 13);

    setenv("ZOS_TEST_VAR", "value 1", 1);
    unsetenv("ZOS_TEST_UNSET");
    FText<10> v("junk");
    // The variable's name ends at the first blank, so " rest" plays no part. The seven characters
    // of the value are padded to ten.
    ZOsVariable("ZOS_TEST_VAR rest", v);
    EXPECT_EQ(v.view(), "value 1   ");
    // v still holds the value from the call above, so a blank result shows that an unset variable
    // clears it, without an error.
    ZOsVariable("ZOS_TEST_UNSET", v);
    EXPECT_TRUE(v.isBlank());
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    FText<5> small("junk");
    // Seven characters do not fit in five: the result is blank with error 65, not "value".
    ZOsVariable("ZOS_TEST_VAR", small);
    EXPECT_TRUE(small.isBlank());
    EXPECT_EQ(ZLibErrorQuery(1), 65);
}

TEST_F(ZOsTest, ProgramsWithoutAndWithTheShell) {
    ZOsRunProgram("/bin/true");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    // A blank command starts nothing and is no error.
    ZOsRunProgram("   ");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    // A program that fails is reported as failed, with its exit status.
    ZOsRunProgram("/bin/false");
    EXPECT_EQ(ZLibErrorQuery(1), 13);
    EXPECT_EQ(ZLibErrorQuery(3), 1);
    ZOsRunProgram("zos-no-such-program-here");
    EXPECT_EQ(ZLibErrorQuery(1), 13);
    EXPECT_EQ(ZLibErrorQuery(3), ENOENT);
    // No shell: metacharacters are plain characters; a quoted word keeps its blanks.
    std::string d = dir.string();
    // The line is split at blanks into touch and two paths, the second joined by its quotes. A
    // shell would have ended the command at the semicolon.
    ZOsRunProgram("touch " + d + "/x;y \"" + d + "/a b\"");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    EXPECT_TRUE(fs::exists(dir / "x;y"));
    EXPECT_TRUE(fs::exists(dir / "a b"));
    // The shell: status of the command; quoted names survive.
    ZOsShellCommand("exit 0");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    ZOsShellCommand("exit 3");
    EXPECT_EQ(ZLibErrorQuery(1), 13);
    EXPECT_EQ(ZLibErrorQuery(3), 3);
    // The name holds a blank, both kinds of quote, a backquoted word and a command substitution,
    // and must still reach touch as one unchanged word.
    std::string odd = d + "/it's $(x) `y` \"z\".plt";
    ZOsShellCommand("touch " + ZOsShellQuote(odd));
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    EXPECT_TRUE(fs::exists(odd));
    // $$ is the shell's own process id, so the shell dies from signal 9. That is reported as 128 +
    // 9 = 137, the way shells report a signal.
    ZOsShellCommand("kill -9 $$");
    EXPECT_EQ(ZLibErrorQuery(1), 13);
    EXPECT_EQ(ZLibErrorQuery(3), 128 + 9);
}

TEST_F(ZOsTest, DeleteFiles) {
    // Exact.plt and exact.plt differ only in case, so the file system has to tell them apart.
    for (const char* n : {"qvx01.plt", "QVX02.PLT", "keep.txt", "Exact.plt", "exact.plt"}) touch(n);
    fs::create_directory(dir / "qvxdir.plt");
    std::string d = dir.string() + "/";
    // A wildcard matches without regard to case, so QVX02.PLT goes too, while the directory
    // qvxdir.plt matches and is kept.
    ZOsDeleteFiles(d + "qvx*.plt");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    EXPECT_FALSE(fs::exists(dir / "qvx01.plt"));
    EXPECT_FALSE(fs::exists(dir / "QVX02.PLT"));
    EXPECT_TRUE(fs::exists(dir / "qvxdir.plt"));
    EXPECT_TRUE(fs::exists(dir / "keep.txt"));
    // An exact name deletes that file only, as typed.
    ZOsDeleteFiles(d + "exact.plt");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    EXPECT_FALSE(fs::exists(dir / "exact.plt"));
    EXPECT_TRUE(fs::exists(dir / "Exact.plt"));
    // Nothing matching: error 13 with code 2.
    ZOsDeleteFiles(d + "*.none");
    EXPECT_EQ(ZLibErrorQuery(1), 13);
    EXPECT_EQ(ZLibErrorQuery(3), 2);
    ZOsDeleteFiles(d + "gone.txt");
    EXPECT_EQ(ZLibErrorQuery(1), 13);
    EXPECT_EQ(ZLibErrorQuery(3), 2);
    // An empty name deletes nothing and leaves no error, unlike a name that matches no file.
    ZOsDeleteFiles("");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
}

TEST_F(ZOsTest, ByteStreamFiles) {
    std::string name = (dir / "bytes.bin").string();
    int h = -1, err = -1, done = -1;
    // Mode 1 creates or empties the file for writing, 0 opens it for reading and 2 for both;
    // another mode, such as 7 below, gives EINVAL.
    ZSysFileOpen(name, 1, h, err);
    ASSERT_EQ(err, 0);
    ASSERT_GE(h, 0);
    ZSysFileWriteChars(h, "hello world", 11, done, err);
    EXPECT_EQ(done, 11);
    EXPECT_EQ(err, 0);
    ZSysFileWriteChars(h, "abc", 50, done, err);  // count beyond the buffer: the buffer
    EXPECT_EQ(done, 3);
    ZSysFileClose(h);
    ZSysFileOpen(name, 0, h, err);
    ASSERT_EQ(err, 0);
    FText<8> buf;
    ZSysFileReadChars(h, buf, 8, done, err);
    EXPECT_EQ(done, 8);
    EXPECT_EQ(buf.view(), "hello wo");
    Arr1<unsigned char, 16> raw;
    // Of the 14 bytes written, 8 have been read, so "rldabc" remains: 100 is asked for, 16 would
    // fit and 6 arrive. raw counts from 1.
    ZSysFileRead(h, raw, 100, done, err);  // short at the end, count limited to the buffer
    EXPECT_EQ(done, 6);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(raw(1), 'r');
    ZSysFileWriteChars(h, "x", 1, done, err);  // opened for reading
    EXPECT_EQ(done, 0);
    EXPECT_NE(err, 0);
    ZSysFileClose(h);
    ZSysFileReadChars(h, buf, 4, done, err);  // closed
    EXPECT_EQ(done, 0);
    EXPECT_EQ(err, EBADF);
    ZSysFileWriteChars(1, "not to stdout", 13, done, err);  // never a handle it did not open
    EXPECT_EQ(err, EBADF);
    ZSysFileOpen(name + ".missing", 0, h, err);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(err, ENOENT);
    ZSysFileOpen(name, 7, h, err);
    EXPECT_EQ(err, EINVAL);
    // Create empties an existing file; read-write keeps it.
    ZSysFileOpen(name, 2, h, err);
    ASSERT_EQ(err, 0);
    // Mode 2 starts at the first byte, so "J" replaces the "h" and the other 13 bytes stay.
    ZSysFileWriteChars(h, "J", 1, done, err);
    ZSysFileClose(h);
    std::ifstream in(name);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "Jello worldabc");
    ZSysFileOpen(name, 1, h, err);
    ZSysFileClose(h);
    EXPECT_EQ(fs::file_size(name), 0u);
}

TEST_F(ZOsTest, DelayRunsOnTheHostClock) {
    ScopedHeadlessHost s;
    std::uint32_t t0 = s.host.ticks();
    ZOsDelay(150);
    // A delay of 150 moves the host clock by 1500 ticks, ten for each unit. Zero and negative
    // delays return without moving it.
    EXPECT_EQ(s.host.ticks() - t0, 1500u);
    ZOsDelay(0);
    ZOsDelay(-5);
    EXPECT_EQ(s.host.ticks() - t0, 1500u);
    // Keys typed during a delay stay queued for the next read.
    s.host.typeText("k");
    ZOsDelay(10);
    // The delay has taken the key from the host, so nothing is pending there, yet the poll below
    // still delivers it.
    EXPECT_EQ(s.host.pending(), 0u);
    int key = 0;
    ZKeyPoll(key);
    EXPECT_EQ(key, 'k');
}

TEST_F(ZOsTest, SystemValuesAndCommandLine) {
    EXPECT_EQ(ZSysPlatform(), 4);
    EXPECT_EQ(ZOsSystemValue(6), '/');
    EXPECT_GT(ZOsSystemValue(3), 200);
    FText<255> t;
    // Index -1 asks for the number of arguments, 0 for the path of the program itself, and an
    // index past the last argument gives a blank text.
    int n = ZOsCommandArgs(-1, t);
    EXPECT_GE(n, 0);
    ZOsCommandArgs(0, t);
    EXPECT_EQ(fs::path(t.trimmed()), fs::read_symlink("/proc/self/exe"));
    ZOsCommandArgs(n + 1, t);
    EXPECT_TRUE(t.isBlank());
    int y, mo, d, h, mi, se;
    ZOsDate(y, mo, d);
    ZOsTime(h, mi, se);
    EXPECT_GE(y, 2024);
    EXPECT_TRUE(mo >= 1 && mo <= 12 && d >= 1 && d <= 31);
    // Seconds may reach 60 because of leap seconds.
    EXPECT_TRUE(h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && se >= 0 && se <= 60);
}

// ZSysFileCloseAll gives the start of the byte-stream files: every handle
// still open is closed (its writes kept) and no longer accepted.
TEST_F(ZOsTest, CloseAllReleasesEveryHandle) {
    std::string name = (dir / "all.bin").string();
    int h1 = -1, h2 = -1, err = -1, done = -1;
    ZSysFileOpen(name, 1, h1, err);
    ASSERT_EQ(err, 0);
    ZSysFileWriteChars(h1, "kept", 4, done, err);
    ZSysFileOpen(name, 0, h2, err);
    ASSERT_EQ(err, 0);
    ZSysFileCloseAll();
    for (int h : {h1, h2}) {
        ZSysFileWriteChars(h, "x", 1, done, err);
        EXPECT_EQ(err, EBADF);
    }
    // Four bytes show that "kept" reached the file and that the refused writes added nothing.
    EXPECT_EQ(fs::file_size(name), 4u);
    ZSysFileOpen(name, 0, h1, err);  // opens again as at the start
    EXPECT_EQ(err, 0);
    ZSysFileClose(h1);
}

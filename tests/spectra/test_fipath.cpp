/*
 * Checks how path names are taken apart and how a leading "~" is expanded. The first test runs
 * FIPATH and fileNamePart over a table of names, setting the separator in the shared CFGPTH block
 * for each row and resetting the block at the end. The second compares expandHome with Python's
 * expanduser, run as a child process under the same HOME, and afterwards restores the HOME of this
 * process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "blocks/shellblk.h"
#include "shellkit/fipath.h"
#include "tests/shellquote.h"

TEST(Fipath, DirectoryPartOfPathNames) {
    struct Row {
        const char* sep;
        const char* full;
        const char* path;
        int lpath;
        const char* name;
    };
    // The directory part runs through the last separator or drive colon, and lpath counts its
    // characters: "/home/u/TAV/QOR/" gives 16. In the last row "/" is the separator, so the
    // backslashes are ordinary characters and only "C:" is split off.
    const Row rows[] = {
        {"\\", "C:\\a\\b\\x.dat", "C:\\a\\b\\", 7, "x.dat"},
        {"\\", "C:x.dat", "C:", 2, "x.dat"},
        {"\\", "x.dat", "", 0, "x.dat"},
        {"/", "/home/u/TAV/QOR/run.b   ", "/home/u/TAV/QOR/", 16, "run.b"},
        {"/", "data/", "data/", 5, ""},
        {"/", "", "", 0, ""},
        {" ", "sub/dir/f.b", "sub/dir/", 8, "f.b"},  // separator not yet configured
        {"/", "C:\\not\\a\\dir", "C:", 2, "\\not\\a\\dir"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.full);
        resetCfgpth();
        CFGPTH.PATHSEP = r.sep;
        // Stale values, so that the rows expecting "" and 0 fail if FIPATH leaves its results
        // unset.
        FText<40> path("junk");
        int4 lpath = -1;
        FIPATH(r.full, path, lpath);
        EXPECT_EQ(path, r.path);
        EXPECT_EQ(lpath, r.lpath);
        EXPECT_EQ(fileNamePart(r.full), r.name);
    }
    // a directory part longer than the result's width is cut to it
    CFGPTH.PATHSEP = "/";
    // The length is not cut with the text: "abcdef/" reports 7 while only "abcd" fits, so lpath
    // can exceed the width of the result.
    FText<4> small;
    int4 lpath = 0;
    FIPATH("abcdef/x", small, lpath);
    EXPECT_EQ(small.view(), "abcd");
    EXPECT_EQ(lpath, 7);
    resetCfgpth();
}

namespace {
// The shell's readings of NAMES with HOME set to HOMEVAL: Python's
// expanduser, which follows the same rules ($HOME for "~", the password file
// for ~user).
std::vector<std::string> shellReadings(const std::vector<std::string>& names, const std::string& homeVal) {
    // HOME is set for the child only. Quoting each name keeps the shell from expanding "~" or "*"
    // before Python sees it.
    std::string cmd = "HOME=" + shq(homeVal) +
                      " /usr/bin/python3 -c 'import os,sys; sys.stdout.write(\"\\0\".join(os.path.expanduser(a) "
                      "for a in sys.argv[1:]))'";
    for (const std::string& n : names) cmd += " " + shq(n);
    std::FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    if (p) ::pclose(p);
    std::vector<std::string> v;
    // NUL cannot occur inside an argument, so it separates the names unambiguously. Empty output,
    // as after a failed popen, still yields one empty string, which the caller's size check
    // catches.
    for (std::size_t b = 0;;) {
        const std::size_t e = out.find('\0', b);
        v.push_back(out.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos) break;
        b = e + 1;
    }
    return v;
}
}  // namespace

// A leading "~" read as the shells read it, against Python's reading.
TEST(Fipath, LeadingTildeExpandsAsTheShellsDo) {
    const char* old = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old only tells
    // whether HOME was set at all.
    const std::string saved = old ? old : "";
    const char* const homes[] = {"/home/ana", "/home/ana/", "/", "/data dir/it's"};
    const std::vector<std::string> names = {"~",          "~/spectra/fe512.b", "~/",    "~root",
                                            "~root/x.spi", "~nosuchuser_zq/x", "a/~/b", "x~",
                                            "~~/x",        "/abs/x.b",          "*.b",   "~/*.spi"};
    for (const char* h : homes) {
        const std::vector<std::string> want = shellReadings(names, h);
        ASSERT_EQ(want.size(), names.size());
        ::setenv("HOME", h, 1);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(expandHome(names[i]), want[i]) << "HOME=" << h << " name " << names[i];
    }
    ::setenv("HOME", "/home/ana", 1);
    EXPECT_EQ(expandHome("~/fe.b   "), "/home/ana/fe.b");  // trailing blanks of a field
    if (old)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
}

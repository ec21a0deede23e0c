#include <gtest/gtest.h>

#include <string>

#include "blocks/shellblk.h"
#include "shellkit/fipath.h"

TEST(Fipath, DirectoryPartOfPathNames) {
    struct Row {
        const char* sep;
        const char* full;
        const char* path;
        int lpath;
        const char* name;
    };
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
        FText<40> path("junk");
        int4 lpath = -1;
        FIPATH(r.full, path, lpath);
        EXPECT_EQ(path, r.path);
        EXPECT_EQ(lpath, r.lpath);
        EXPECT_EQ(fileNamePart(r.full), r.name);
    }
    // a directory part longer than the result's width is cut to it
    CFGPTH.PATHSEP = "/";
    FText<4> small;
    int4 lpath = 0;
    FIPATH("abcdef/x", small, lpath);
    EXPECT_EQ(small.view(), "abcd");
    EXPECT_EQ(lpath, 7);
    resetCfgpth();
}

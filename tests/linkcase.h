#pragma once
// Saving through a link: a table of the ways a name can lead to a file, set
// up in a directory of the test's own, and the check that a writer replaced
// the file the name leads to (the link stays what it was, the real file gets
// the new contents and keeps its permissions).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace linkcase {

enum class Kind { kSymlink, kSymlinkOtherDir, kSymlinkChain, kDangling, kHardLink };

struct Case {
    Kind kind;
    const char* what;
};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        {Kind::kSymlink, "symbolic link beside the file"},
        {Kind::kSymlinkOtherDir, "symbolic link to a file in another folder (absolute)"},
        {Kind::kSymlinkChain, "link to a link to the file"},
        {Kind::kDangling, "symbolic link to a file not there yet"},
        {Kind::kHardLink, "second name of the file (hard link)"},
    };
    return c;
}

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Under DIR: the real file (with OLD contents and mode 0640, except for a
// dangling link) and the name to save to.
struct Setup {
    std::filesystem::path real, link;
    Kind kind;
};

inline Setup prepare(const std::filesystem::path& dir, const Case& c, const std::string& ext,
                     const std::string& old = "older contents\n") {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "elsewhere");
    Setup s{dir / ("real" + ext), dir / ("link" + ext), c.kind};
    if (c.kind == Kind::kSymlinkOtherDir) s.real = fs::absolute(dir / "elsewhere" / ("real" + ext));
    if (c.kind != Kind::kDangling) {
        std::ofstream(s.real, std::ios::binary) << old;
        ::chmod(s.real.c_str(), 0640);
    }
    switch (c.kind) {
        case Kind::kSymlink:
        case Kind::kDangling:
            fs::create_symlink(s.real.filename(), s.link);
            break;
        case Kind::kSymlinkOtherDir:
            fs::create_symlink(s.real, s.link);
            break;
        case Kind::kSymlinkChain:
            fs::create_symlink(s.real.filename(), dir / ("mid" + ext));
            fs::create_symlink("mid" + ext, s.link);
            break;
        case Kind::kHardLink:
            fs::create_hard_link(s.real, s.link);
            break;
    }
    return s;
}

// After the save: the link is as it was, the real file holds what the
// writer wrote (returned), with its permissions; no work file is left.
inline std::string check(const Setup& s, const std::string& where) {
    namespace fs = std::filesystem;
    struct stat ls {}, rs {};
    EXPECT_EQ(::lstat(s.link.c_str(), &ls), 0) << where;
    EXPECT_EQ(::stat(s.real.c_str(), &rs), 0) << where;
    if (s.kind == Kind::kHardLink) {
        EXPECT_TRUE(S_ISREG(ls.st_mode)) << where;
        EXPECT_EQ(ls.st_ino, rs.st_ino) << where << ": the two names are one file";
        EXPECT_EQ(rs.st_nlink, 2u) << where;
    } else {
        EXPECT_TRUE(S_ISLNK(ls.st_mode)) << where << ": the link became a plain file";
    }
    if (s.kind != Kind::kDangling) {
        EXPECT_EQ(rs.st_mode & 07777, 0640u) << where;
    }
    for (const fs::path& d : {s.link.parent_path(), s.real.parent_path()})
        for (const auto& e : fs::directory_iterator(d)) {
            const std::string n = e.path().filename().string();
            const bool work = n.size() > 7 && n[0] == '.' && n[n.size() - 7] == '.';
            EXPECT_FALSE(work) << where << ": work file left: " << n;
        }
    const std::string got = slurp(s.real);
    EXPECT_NE(got, "older contents\n") << where << ": the real file kept the old contents";
    EXPECT_EQ(slurp(s.link), got) << where;
    return got;
}

// Removes what prepare made, so the next case starts clean.
inline void clear(const std::filesystem::path& dir, const std::string& ext) {
    namespace fs = std::filesystem;
    for (const char* n : {"real", "link", "mid"}) fs::remove(dir / (n + ext));
    fs::remove_all(dir / "elsewhere");
}

}  // namespace linkcase

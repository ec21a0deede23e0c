#pragma once
// What another user can leave at a name in a shared temporary folder before
// the program makes its own file there: a table of kinds, planted at a name,
// and the check that the program left both the planted thing and whatever
// it leads to exactly as they were.  (The tests run as one user; the kernel
// would not stop the same user, so the program itself must not follow.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace plant {

enum class Kind { kLinkToFile, kLinkChain, kDangling, kHardLink, kFile };

struct Case {
    Kind kind;
    const char* what;
};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        {Kind::kLinkToFile, "link to a file of the victim's"},
        {Kind::kLinkChain, "link to a link to a file of the victim's"},
        {Kind::kDangling, "dangling link to a file not there yet"},
        {Kind::kHardLink, "second name of a file of the victim's"},
        {Kind::kFile, "someone else's file"},
    };
    return c;
}

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A thing of kind C planted at AT; the victim's files lie in VICTIMS (a
// folder of the test's own), each named after AT.
struct Planted {
    std::filesystem::path at, victim, mid;
    Kind kind;
    std::string old;
};

inline Planted plantAt(const std::filesystem::path& at, const std::filesystem::path& victims,
                       const Case& c) {
    namespace fs = std::filesystem;
    fs::create_directories(victims);
    Planted p{at, fs::absolute(victims / ("victim_" + at.filename().string())), {}, c.kind,
              "the victim's own data: " + at.filename().string() + "\n"};
    if (c.kind != Kind::kDangling) std::ofstream(p.victim, std::ios::binary) << p.old;
    switch (c.kind) {
        case Kind::kLinkToFile:
        case Kind::kDangling:
            fs::create_symlink(p.victim, at);
            break;
        case Kind::kLinkChain:
            p.mid = victims / ("mid_" + at.filename().string());
            fs::create_symlink(p.victim, p.mid);
            fs::create_symlink(p.mid, at);
            break;
        case Kind::kHardLink:
            fs::create_hard_link(p.victim, at);
            break;
        case Kind::kFile:
            p.victim = at;  // the planted file is itself what must stay
            std::ofstream(at, std::ios::binary) << p.old;
            break;
    }
    return p;
}

// The planted thing is still there as it was, and what it leads to is
// untouched (a dangling link still leads nowhere).
inline void expectUntouched(const Planted& p, const std::string& where) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto st = fs::symlink_status(p.at, ec);
    ASSERT_TRUE(fs::exists(st)) << where << ": " << p.at << " was removed";
    const bool link = p.kind == Kind::kLinkToFile || p.kind == Kind::kLinkChain ||
                      p.kind == Kind::kDangling;
    EXPECT_EQ(fs::is_symlink(st), link) << where << ": " << p.at;
    if (p.kind == Kind::kDangling) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(p.victim, ec)))
            << where << ": a file was made through the dangling link " << p.at;
    } else {
        EXPECT_EQ(slurp(p.victim), p.old) << where << ": " << p.victim << " was changed";
    }
}

inline void remove(const Planted& p) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove(p.at, ec);
    if (!p.mid.empty()) fs::remove(p.mid, ec);
    if (p.victim != p.at) fs::remove(p.victim, ec);
}

}  // namespace plant

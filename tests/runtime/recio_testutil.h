/*
 * Gives a test a private directory, whole-file reads and writes, and reference output from a real
 * Fortran compiler. A test makes a ScratchDir, skips itself through the macro at the end when
 * gfortran is absent, then passes the directory and a program text to runFortran. That compiles
 * and runs the program through run, and lines splits such output for comparison.
 */
#pragma once
// Helpers of the record-file tests: a scratch directory and running gfortran.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/shellquote.h"

namespace rt {

// A fresh directory under the system temporary directory, removed at the end.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp overwrites the six X's in place, so it needs this writable copy. When it fails,
        // path_ stays empty and the destructor removes nothing.
        std::string t = (std::filesystem::temp_directory_path() / "zorva_recio_XXXXXX").string();
        char* p = ::mkdtemp(t.data());
        if (p) path_ = p;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void writeFile(const std::string& name, const std::string& content) {
    std::ofstream f(name, std::ios::binary);
    f << content;
}
inline std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Runs a shell command, returning its standard output; status in *rc.
inline std::string run(const std::string& cmd, int* rc = nullptr) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        if (rc) *rc = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = ::pclose(p);
    // pclose gives a wait status, not an exit code: exit 2 has to be unpacked to 2, and a shell
    // ended by a signal reports -1, as a failed popen does.
    if (rc) *rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

inline bool haveGfortran() {
    int rc = 0;
    run("command -v gfortran >/dev/null 2>&1", &rc);
    return rc == 0;
}

// Compiles and runs a Fortran program in dir; its standard output, or "" with
// a test failure when it does not compile or run.
inline std::string runFortran(const ScratchDir& dir, const std::string& source) {
    std::string src = dir.file("ref.f90");
    std::string exe = dir.file("ref");
    writeFile(src, source);
    int rc = 0;
    // The cd makes module files the compiler writes land in the scratch directory, and 2>&1 brings
    // its diagnostics into the log.
    std::string log = run("cd " + shq(dir.path()) +
                              " && gfortran -O0 -fno-range-check -ffree-line-length-none -o " +
                              shq(exe) + " " + shq(src) + " 2>&1",
                          &rc);
    if (rc != 0) {
        ADD_FAILURE() << "gfortran failed:\n" << log;
        return {};
    }
    std::string out = run("cd " + shq(dir.path()) + " && " + shq(exe), &rc);
    if (rc != 0) ADD_FAILURE() << "reference program failed";
    return out;
}

// Splits at newlines: "a\n\nb\n" gives a, an empty string and b, since a final newline opens no
// further line. Empty input gives no elements.
inline std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> v;
    std::size_t b = 0;
    while (b < s.size()) {
        std::size_t e = s.find('\n', b);
        if (e == std::string::npos) e = s.size();
        v.push_back(s.substr(b, e - b));
        b = e + 1;
    }
    return v;
}

}  // namespace rt

// GTEST_SKIP returns from the function it stands in, so this has to be expanded in the test body
// itself, before the compiler is needed.
#define ZORVA_NEED_GFORTRAN()                                                                \
    do {                                                                                     \
        if (!rt::haveGfortran())                                                             \
            GTEST_SKIP() << "gfortran is not installed (scripts/deps.sh test installs it); " \
                            "the reference strings cannot be generated";                     \
    } while (0)

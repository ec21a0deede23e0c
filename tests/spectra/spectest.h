#pragma once
// Helpers of the spectra tests: a scratch directory that is also HOME, the
// independent Python reference scripts beside the tests, and raw file access.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tests/shellquote.h"

namespace spectest {

// A fresh directory under the system temp directory, made the current
// directory and HOME for the test's life; removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "zorva-spectra-XXXXXX").string();
        char* p = mkdtemp(tmpl.data());
        if (p == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = p;
        old_ = std::filesystem::current_path();
        if (const char* h = std::getenv("HOME")) oldHome_ = h;
        setenv("HOME", dir_.c_str(), 1);
        std::filesystem::current_path(dir_);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_);
        setenv("HOME", oldHome_.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& path() const { return dir_; }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_, old_;
    std::string oldHome_;
};

inline std::string sourceDir() {
    const char* s = std::getenv("ZORVA_SOURCE_DIR");
    return s ? s : ZORVA_SOURCE_DIR;
}

// Runs a reference script of tests/spectra/ with /usr/bin/python3; true on exit 0.
inline bool runPython(const std::string& script, const std::string& args) {
    std::string cmd = "/usr/bin/python3 " + shq(sourceDir() + "/tests/spectra/" + script) + " " + args;
    return std::system(cmd.c_str()) == 0;
}

inline std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

inline void writeBytes(const std::string& path, const void* p, std::size_t n) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(p), std::streamsize(n));
}

template <class T>
std::vector<T> readArray(const std::string& path) {
    auto b = readBytes(path);
    std::vector<T> v(b.size() / sizeof(T));
    if (!v.empty()) std::memcpy(v.data(), b.data(), v.size() * sizeof(T));
    return v;
}

inline std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace spectest

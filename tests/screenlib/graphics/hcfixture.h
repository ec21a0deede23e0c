#pragma once
// Helpers of the hardcopy tests: a private temporary directory with TEMP,
// TMP and HOME pointed at it, files read back, outside programs run, and
// portable pixmaps read.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grfixture.h"
#include "tests/shellquote.h"

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}

// Runs a command through /bin/sh; returns its exit status, output in OUT.
inline int runCommand(const std::string& cmd, std::string* out = nullptr) {
    std::string full = cmd + " 2>&1";
    FILE* p = ::popen(full.c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    int st = ::pclose(p);
    if (out) *out = text;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}


// Binary PPM (P6) as rows top to bottom.
struct Pixmap {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    // Pixel with y counted upwards from the bottom.
    void at(int x, int y_up, int& r, int& g, int& b) const {
        size_t i = (size_t(h - 1 - y_up) * size_t(w) + size_t(x)) * 3;
        r = rgb[i];
        g = rgb[i + 1];
        b = rgb[i + 2];
    }
    bool dark(int x, int y_up) const {
        int r, g, b;
        at(x, y_up, r, g, b);
        return r + g + b < 300;
    }
};

inline bool readPpm(const fs::path& p, Pixmap& pm) {
    std::ifstream in(p, std::ios::binary);
    std::string magic;
    int maxv = 0;
    in >> magic;
    auto skipComments = [&in] {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string c;
            std::getline(in, c);
            in >> std::ws;
        }
    };
    skipComments();
    in >> pm.w;
    skipComments();
    in >> pm.h;
    skipComments();
    in >> maxv;
    in.get();
    if (magic != "P6" || pm.w <= 0 || pm.h <= 0 || maxv != 255) return false;
    pm.rgb.resize(size_t(pm.w) * size_t(pm.h) * 3);
    in.read(reinterpret_cast<char*>(pm.rgb.data()), std::streamsize(pm.rgb.size()));
    return bool(in);
}

// A private directory; TEMP, TMP and HOME point at it for the test.
class TempDirEnv {
public:
    TempDirEnv() {
        std::string templ = "/tmp/zorva_hcXXXXXX";
        char* d = ::mkdtemp(templ.data());
        dir_ = d ? d : "/tmp";
        for (const char* v : {"TEMP", "TMP", "HOME", "PATH"}) {
            const char* old = std::getenv(v);
            saved_.push_back({v, old ? std::string(old) : std::string(), old != nullptr});
        }
        ::setenv("TEMP", dir_.c_str(), 1);
        ::setenv("TMP", dir_.c_str(), 1);
        ::setenv("HOME", dir_.c_str(), 1);
    }
    ~TempDirEnv() {
        for (auto& s : saved_) {
            if (s.had)
                ::setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                ::unsetenv(s.name.c_str());
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    fs::path dir_;
    std::vector<Saved> saved_;
};

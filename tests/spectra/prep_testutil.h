#pragma once
// Helpers of the instrument-reader, folding and arithmetic tests: a scratch
// directory that is also HOME, the Python reference scripts beside the tests,
// and the taps that record what the preparation dialogues show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shellkit/message.h"
#include "tests/shellquote.h"

namespace preptest {

class Scratch {
public:
    Scratch() {
        std::string t = (std::filesystem::temp_directory_path() / "zorva-prep-XXXXXX").string();
        if (mkdtemp(t.data()) == nullptr) throw std::runtime_error("mkdtemp");
        dir_ = t;
        old_ = std::filesystem::current_path();
        if (const char* h = std::getenv("HOME")) home_ = h;
        setenv("HOME", dir_.c_str(), 1);
        std::filesystem::current_path(dir_);
    }
    ~Scratch() {
        std::filesystem::current_path(old_);
        setenv("HOME", home_.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string file(const std::string& n) const { return (dir_ / n).string(); }
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_, old_;
    std::string home_;
};

inline std::string sourceDir() {
    const char* s = std::getenv("ZORVA_SOURCE_DIR");
    return s ? s : ZORVA_SOURCE_DIR;
}

inline bool runPython(const std::string& script, const std::string& args) {
    std::string cmd = "/usr/bin/python3 " + shq(sourceDir() + "/tests/spectra/" + script) + " " + args;
    return std::system(cmd.c_str()) == 0;
}

// Values of a <file>.expect: the count, then one value a line.
inline std::vector<double> readExpect(const std::string& path) {
    std::ifstream f(path);
    std::vector<double> v;
    std::size_t n = 0;
    f >> n;
    double x;
    while (v.size() < n && f >> x) v.push_back(x);
    return v;
}

// What the preparation dialogues said and asked, and the yes/no answers
// they get.  Keys, field entries and picks are pressed on the headless host.
struct Script {
    std::deque<bool> yesno;  // GETYN answers, no when empty
    std::vector<std::string> messages, errmsgs, questions;
};

inline Script& script() {
    static Script s;
    return s;
}

inline void install() {
    script() = Script{};
    MSGTAP = MessageTap{};
    MSGTAP.message = [](std::string_view t) { script().messages.emplace_back(t); };
    MSGTAP.errmsg = [](std::string_view t) { script().errmsgs.emplace_back(t); };
    MSGTAP.getyn = [](std::string_view q) {
        script().questions.emplace_back(q);
        if (script().yesno.empty()) return false;
        bool a = script().yesno.front();
        script().yesno.pop_front();
        return a;
    };
}

inline void remove() { MSGTAP = MessageTap{}; }

// Keys of the single-ramp dialogue that keep the spectrum as read: no
// earlier calibration, no baseline, not an iron calibration.
inline std::vector<int> keepSawtoothKeys() { return {'N', 'N', 'N'}; }
// Keys of the folding dialogue up to the fold window and the window's keys
// for `choice` (1..6 the rows from the top, 0 Esc).
inline std::vector<int> foldKeys(int choice) {
    std::vector<int> k{'n', 'n', 'n'};
    if (choice < 1) {
        k.push_back(27);
        return k;
    }
    for (int i = 1; i < choice; ++i) k.push_back(129);
    k.push_back(13);
    return k;
}

}  // namespace preptest

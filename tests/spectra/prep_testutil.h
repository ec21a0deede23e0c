#pragma once
// Helpers of the instrument-reader, folding and arithmetic tests: a scratch
// directory that is also HOME, the Python reference scripts beside the tests,
// and scripted answers to the preparation dialogues (PREPHOOK).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shellkit/message.h"
#include "spectra/prephook.h"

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
    std::string cmd = "/usr/bin/python3 '" + sourceDir() + "/tests/spectra/" + script + "' " + args;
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

struct Script {
    std::deque<int> keys;                     // keys for ZKeyRead, Esc when empty
    std::deque<bool> yesno;                   // GETYN answers, no when empty
    std::deque<bool> keyYn;                   // ZKeyYesNo answers, no when empty
    std::deque<int> folds;                    // fold window choices, 0 (Esc) when empty
    std::deque<std::pair<int, int>> ints;     // GETI: value and ending key
    std::deque<std::pair<float, int>> reals;  // GETR
    std::deque<std::string> texts;            // GETS (key Enter)
    std::deque<int> choose;                   // CHUSPC returns
    std::vector<std::string> messages, errmsgs, questions, bells;
    int plots = 0;
    int marks = 0;
    // Mask editor: channels of each part to mask (taken in turn).
    std::deque<std::vector<int>> maskParts;
};

inline Script& script() {
    static Script s;
    return s;
}

inline void install() {
    script() = Script{};
    PREPHOOK = PrepHooks{};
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
    PREPHOOK.keyRead = [](int4& k) {
        if (script().keys.empty()) {
            k = 27;
            return;
        }
        k = script().keys.front();
        script().keys.pop_front();
    };
    PREPHOOK.keyYesNo = [](int4) {
        if (script().keyYn.empty()) return false;
        bool a = script().keyYn.front();
        script().keyYn.pop_front();
        return a;
    };
    PREPHOOK.geti = [](int4, int4, int4& v, int4& key, bool) {
        if (script().ints.empty()) {
            key = 27;
            return;
        }
        v = script().ints.front().first;
        key = script().ints.front().second;
        script().ints.pop_front();
    };
    PREPHOOK.getr = [](int4, int4, real& v, int4& key, bool) {
        if (script().reals.empty()) {
            key = 27;
            return;
        }
        v = script().reals.front().first;
        key = script().reals.front().second;
        script().reals.pop_front();
    };
    PREPHOOK.gets = [](int4, int4, FTextRef t, int4, int4& key, bool) {
        if (script().texts.empty()) {
            key = 27;
            return;
        }
        t = script().texts.front();
        key = 13;
        script().texts.pop_front();
    };
    PREPHOOK.chuspc = [](std::string_view) {
        if (script().choose.empty()) return -1;
        int k = script().choose.front();
        script().choose.pop_front();
        return k;
    };
    PREPHOOK.bell = [](std::string_view s) { script().bells.emplace_back(s); };
    PREPHOOK.shodat = [](const PlotCall&) { ++script().plots; };
    PREPHOOK.foldop = []() {
        if (script().folds.empty()) return 0;
        int c = script().folds.front();
        script().folds.pop_front();
        return c;
    };
    PREPHOOK.mark = [](FView1<real>, FView1<real>, FView1<real>, FView1<real>, FView1<int4>,
                       FView1<bool> mask, std::string_view, std::string_view) {
        ++script().marks;
        if (script().maskParts.empty()) return;
        for (int i : script().maskParts.front()) mask(i) = false;
        script().maskParts.pop_front();
    };
}

inline void remove() {
    PREPHOOK = PrepHooks{};
    MSGTAP = MessageTap{};
}

// Keys of the single-ramp dialogue that keep the spectrum as read: no
// earlier calibration, no baseline, not an iron calibration.
inline void keepSawtooth() {
    for (int k : {'N', 'N', 'N'}) script().keys.push_back(k);
}
// Keys of the folding dialogue up to the fold window, which gets `choice`.
inline void foldWith(int choice) {
    for (int k : {'n', 'n', 'n'}) script().keys.push_back(k);
    script().folds.push_back(choice);
}

}  // namespace preptest

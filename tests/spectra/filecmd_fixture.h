#pragma once
// The File commands on the headless host: the shell's screens and hooks,
// the fixture files of listfile_fixtures.py in the scratch directory, and
// a recorder for the fit-table rebuilds the header editor asks for.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spectest.h"
#include "spectra/files.h"
#include "spectra/prephook.h"
#include "tests/shell/shell_fixture.h"

inline std::vector<int> gMaktabCalls;

class FileCmdTest : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();
        installShellHooks();
        gMaktabCalls.clear();
        PREPHOOK.maktab = [](int4 n) { gMaktabCalls.push_back(n); };
        ASSERT_TRUE(spectest::runPython("listfile_fixtures.py", "'" + dir.string() + "'"));
    }
    void TearDown() override {
        PREPHOOK = PrepHooks{};
        ShellKeys::TearDown();
    }
    void typeLine(const std::string& s) {
        type(s);
        enter();
    }
    // The float32 values a fixture file's .expect holds.
    std::vector<float> expected(const std::string& name) const {
        auto b = spectest::readBytes((dir / (name + ".expect")).string());
        std::vector<float> v(b.size() / 4);
        if (!v.empty()) std::memcpy(v.data(), b.data(), v.size() * 4);
        return v;
    }
    // True when some screen row holds TEXT.
    static bool onScreen(const std::string& text) {
        for (int r = 1; r <= 30; ++r)
            if (row(r).find(text) != std::string::npos) return true;
        return false;
    }
    // Runs FILES(IOPT) on the keys pressed so far.
    static void files(int iopt) {
        int4 o = iopt;
        FILES(o);
    }
    void copy(const std::string& from, const std::string& to) {
        std::filesystem::copy_file(dir / from, dir / to,
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

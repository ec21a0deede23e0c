#pragma once
// The File commands on the headless host: the shell's screens and hooks,
// and the fixture files of listfile_fixtures.py in the scratch directory.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spectest.h"
#include "spectra/files.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shellquote.h"

class FileCmdTest : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();
        installShellHooks();
        ASSERT_TRUE(spectest::runPython("listfile_fixtures.py", shq(dir.string())));
    }
    void TearDown() override {
        ShellKeys::TearDown();
    }
    void typeLine(const std::string& s) {
        type(s);
        enter();
    }
    // Entry K flagged for the fit table and the table itself left empty,
    // so that a rebuild of the table from the flags shows.
    static void flagForTable(int k) {
        SPCLST.INTAB(k) = true;
        FITTAB.NTAB = 0;
        FITTAB.NPTS = 0;
    }
    // The fit table holds entry K alone: it was rebuilt from the flags.
    static bool tableHoldsOnly(int k) {
        return FITTAB.NTAB == 1 && FITTAB.TNAME(1) == SPCLST.SPNAME(k) &&
               FITTAB.TIHDR(1, 1) == SPCLST.IHDR(1, k) && FITTAB.NPTS > 0;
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

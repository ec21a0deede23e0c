/*
 * Supplies a gtest fixture and helpers for tests that read and write parameter files. Before each
 * test the fixture makes a fresh temporary directory, points HOME at it and resets the global
 * blocks; afterwards it closes the units, restores HOME and deletes the directory. Error messages
 * pass through the message tap into one shared list. The set builder writes straight into the
 * global tables, so it belongs after the fixture's resets.
 */
#pragma once
// Fixture of the parameter-file tests: a scratch directory as HOME, the unit
// numbers, captured messages, and the small parameter set that
// tests/fitting/spi_writer.py writes too.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/partab.h"
#include "runtime/recio.h"
#include "blocks/shellblk.h"
#include "shellkit/message.h"

namespace pf {

inline std::vector<std::string> gMessages;
inline void recordMessage(std::string_view t) { gMessages.emplace_back(t); }

// A file that cannot be opened gives an empty string, the same as an empty file; binary mode keeps
// line ends as stored.
inline std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
inline void writeFile(const std::string& name, const std::string& content) {
    std::ofstream f(name, std::ios::binary);
    f << content;
}
// A final newline adds no empty last line, but blank lines inside are kept: "a\n\nb\n" gives "a",
// "", "b".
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
// Runs a command; its exit status.
inline int run(const std::string& cmd) {
    int st = std::system(cmd.c_str());
    // A command ended by a signal has no exit status and gives -1.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}
inline std::string sourceFile(const std::string& rel) {
    return std::string(ZORVA_SOURCE_DIR) + "/" + rel;
}

class ParFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (std::filesystem::temp_directory_path() / "zorva_par_XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs the writable buffer of t.
        char* p = ::mkdtemp(t.data());
        ASSERT_NE(p, nullptr);
        dir_ = p;
        oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", dir_.c_str(), 1);
        resetPartab();
        resetFitctl();
        resetIounit();
        resetProgid();
        resetSwitch();
        resetCfgpth();
        IOUNIT.IUNIT = 3;
        IOUNIT.ITXT = 12;
        PROGID.PROGID = "ZORVA";
        MSGTAP = MessageTap{};
        MSGTAP.errmsg = recordMessage;
        // Cleared last, so that a test sees only messages raised after its setup.
        gMessages.clear();
    }
    void TearDown() override {
        // Units are closed before their directory is removed below.
        ioCloseAll();
        MSGTAP = MessageTap{};
        setenv("HOME", oldHome_.c_str(), 1);
        // With an error code remove_all does not throw, so a failed clean-up does not fail the
        // test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }

    // GETPAR on a file.
    int load(const std::string& path);

    std::string dir_;
    std::string oldHome_;
};

// The set of spi_writer.py (SET) in PARTAB and FITCTL.
inline void setName(FText<kParNameLen>& t, const char* s) { t = s; }

template <int R, int C>
void setEntry(ParTable<R, C>& t, int i, int j, const char* name, real v, int4 kon, real lo, real hi,
              real scale = 1.0f) {
    t.NAME(i, j) = name;
    t.VAL(i, j) = v;
    t.KON(i, j) = kon;
    t.LOW(i, j) = lo;
    t.UPP(i, j) = hi;
    t.SCALE(i, j) = scale;
}

// Assigns only the entries it names; the rest keep what the tables held before. The counts must
// agree with the entries filled: Nglob 3 with three GLOPAR rows, Nsub 2 with two LOCPAR columns.
inline void buildTestSet() {
    auto& p = PARTAB;
    auto& f = FITCTL;
    p.PAROUT = "fitted.spi";
    p.PARTTL(1) = "Two sites, test set";
    p.PARTTL(2) = "second title line";
    p.PARTTL(3) = "";
    p.PARTTL(4) = "last title";
    const char* cn[] = {"Nctl",    "Version # ", "Log",    "MaxGlob", "MaxLoc",
                        "MaxArea", "RepGlob",    "RepLoc", "Passes",  "Perturb",
                        "Model",   "Method",     "Pass"};
    const int4 cv[] = {13, -6, 1, 200, 3000, 50, 5, 100, 2, 0, 3, -2, 0};
    // The tables count from 1 and the C arrays from 0, hence k - 1.
    for (int k = 1; k <= 13; ++k) {
        f.FITCTN(k) = cn[k - 1];
        f(k) = cv[k - 1];
    }
    p.NGLOB = 1;
    const char* gn[] = {"Nint", "Nglob", "Nsub", "Sym", "Grid"};
    const int4 gv[] = {5, 3, 2, 4, 123456789};
    for (int k = 1; k <= 5; ++k) {
        p.GLOINM(k, 1) = gn[k - 1];
        p.GLOINT(k, 1) = gv[k - 1];
    }
    setEntry(p.GLOPAR, 1, 1, "Temp", 4.2f, 0, 1.0f, 300.0f);
    setEntry(p.GLOPAR, 2, 1, "Field", -0.25f, 101, -5.0f, 1.0e7f);
    setEntry(p.GLOPAR, 3, 1, "Width", 0.05f, 102, 1.0e-3f, 2.5e20f);
    const char* l1n[] = {"Nint", "Nlpar", "Nlnpar", "Spin"};
    const int4 l1v[] = {4, 3, 1, 2};
    for (int k = 1; k <= 4; ++k) {
        p.LOCINM(k, 1) = l1n[k - 1];
        p.LOCINT(k, 1) = l1v[k - 1];
    }
    // The one entry whose scale is not the default 1.
    setEntry(p.AFRPAR, 1, 1, "Fraction", 0.6f, 101, 0.0f, 1.0f, 1.5f);
    setEntry(p.LOCPAR, 1, 1, "Centre", 0.35f, 101, -2.0f, 2.0f);
    setEntry(p.LOCPAR, 2, 1, "Split", 123456.7f, 0, 0.0f, 9999999.0f);
    setEntry(p.LOCPAR, 3, 1, "Gamma", 0.1f, 203, -0.5f, 1.0f);
    // Column 2 has three integers, three parameters and no AFRPAR entry, so it takes just the
    // first three names of l1n and leaves out Spin.
    const int4 l2v[] = {3, 3, 0};
    for (int k = 1; k <= 3; ++k) {
        p.LOCINM(k, 2) = l1n[k - 1];
        p.LOCINT(k, 2) = l2v[k - 1];
    }
    setEntry(p.LOCPAR, 1, 2, "Centre", -3.5e-12f, 201, -2.0f, 2.0f);
    setEntry(p.LOCPAR, 2, 2, "Split", 0.0f, 202, 0.0f, 4.0f);
    setEntry(p.LOCPAR, 3, 2, "Gamma", 0.19f, 203, 0.1f, 0.5f);
}

}  // namespace pf

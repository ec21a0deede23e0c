/*
 * Puts the screen library and the shell's shared blocks into a known state on a headless window,
 * so that a test can draw and inspect pixels. The fixture's SetUp clears the process-wide state,
 * starts the library and fills in the plot settings; TearDown resets the library and detaches the
 * host. Tests put computed spectra into the list with fillEntry and copy one into the fit table
 * with fillFit, which reads what fillEntry stored. Messages are collected through a hook, and a
 * framebuffer can be saved as a PNG.
 */
#pragma once
// A started screen library (text and graphics sides) on a headless window,
// the shell's plot settings as the start-up leaves them, and spectra with
// known values in the list and the fit table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "platform/headless.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "shellkit/curcat.h"
#include "shellkit/plotmsg.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"
#include "blocks/spclst.h"
#include "tests/fontdir.h"
#include "tests/shellquote.h"

namespace plotscreen {
inline std::vector<std::string>& messages() {
    static std::vector<std::string> m;
    return m;
}
inline void captureMessage(std::string_view text, bool error) {
    messages().push_back(std::string(error ? "E:" : "M:") + std::string(text));
}

inline std::string sourceDir() {
    const char* s = std::getenv("ZORVA_SOURCE_DIR");
    return s ? s : ZORVA_SOURCE_DIR;
}
inline std::string binaryDir() {
    const char* s = std::getenv("ZORVA_BINARY_DIR");
    return s ? s : ZORVA_BINARY_DIR;
}

// Lorentzian sextet of alpha iron (mm/s), depth d of the outer lines.
inline float sextet(float v, float d) {
    const float pos[6] = {-5.33f, -3.09f, -0.85f, 0.85f, 3.09f, 5.33f};
    const float rel[6] = {3, 2, 1, 1, 2, 3};
    const float g = 0.15f;
    float s = 0;
    for (int k = 0; k < 6; ++k) {
        const float x = (v - pos[k]) / g;
        // Dividing by 3 makes the outer lines d deep and the innermost ones d / 3, apart from the
        // tails of their neighbours. At a distance of g from its centre a line has half its depth,
        // since x is then 1.
        s += d * rel[k] / 3.0f / (1.0f + x * x);
    }
    return s;
}

// Entry k: N channels over -8..8 mm/s, baseline 1e6 counts, normalised values
// with the absorption dips below 0; noise the square root of the counts.
inline void fillEntry(int k, int n, int dattyp = 0, unsigned seed = 5) {
    SpclstBlock& s = SPCLST;
    const float base = 1.0e6f, area = 4.0e4f, step = 16.0f / float(n);
    unsigned r = seed;
    for (int i = 1; i <= n; ++i) {
        // Velocities lie evenly around zero: with n = 256 the step is 0.0625 and v runs from
        // -7.96875 to 7.96875.
        const float v = (float(i) - 0.5f * float(n) - 0.5f) * step;
        // The same seed gives the same noise on every run; the unsigned product wraps by
        // definition. u runs from -0.5 to just below 0.5, so the noise stays within 1,000 counts,
        // the square root of the baseline.
        r = r * 1103515245u + 12345u;
        const float u = float((r >> 8) & 0xffff) / 65536.0f - 0.5f;
        const float counts = base * (1.0f - sextet(v, 0.12f)) + 1000.0f * u * 2.0f;
        // On this scale an outer line of depth 0.12 dips to about -120,000 / 40,000 = -3.
        s.Y(i, k) = (counts - base) / area;
        s.SIG(i, k) = std::sqrt(counts) / area;
        s.VEL(i, k) = v;
        // False for the five channels around the middle, such as 126 to 130 when n is 256.
        s.MASK(i, k) = !(i > n / 2 - 3 && i < n / 2 + 3);
    }
    for (int i = 1; i <= 10; ++i) {
        s.RHDR(i, k) = 0.0f;
        s.IHDR(i, k) = 0;
    }
    s.IHDR(1, k) = n;
    s.IHDR(10, k) = dattyp;
    s.RHDR(3, k) = base;
    s.RHDR(4, k) = area;
    // The channel position at which v is zero, 128.5 for n = 256. With the step in the next line
    // it gives the velocities back as (i - 128.5) * step.
    s.RHDR(6, k) = 0.5f * float(n) + 0.5f;
    s.RHDR(7, k) = step;
    s.SPNAME(k) = "fe_foil_" + std::to_string(n) + ".dat";
    s.SPCOMM(1, k) = "alpha iron, room temperature";
    s.SPCOMM(2, k) = "test spectrum with known values";
    // NSPEC is only raised here, so filling entry 1 again after entry 3 does not hide the later
    // ones.
    if (s.NSPEC < k) s.NSPEC = k;
}

// Fit-table slot t from list entry k, with a model of three sites.
inline void fillFit(int t, int k, int nsub) {
    SpclstBlock& s = SPCLST;
    FittabBlock& f = FITTAB;
    // Entry k must have been filled before, as its stored channel count sets how far the channel
    // loops below run.
    const int n = s.IHDR(1, k);
    for (int i = 1; i <= n; ++i) {
        f.TDATA(i, t) = s.Y(i, k);
        f.TSIG(i, t) = s.SIG(i, k);
        f.TVEL(i, t) = s.VEL(i, k);
        f.TMASK(i, t) = s.MASK(i, k);
    }
    for (int i = 1; i <= 10; ++i) {
        f.TRHDR(i, t) = s.RHDR(i, k);
        f.TIHDR(i, t) = s.IHDR(i, k);
    }
    f.TNAME(t) = s.SPNAME(k);
    for (int j = 1; j <= 6; ++j) f.TCOMM(j, t) = s.SPCOMM(j, k);
    PARTAB.NSUB() = nsub;
    const float area = s.RHDR(4, k);
    for (int lev = 0; lev <= kTheoLevels; ++lev) {
        for (int i = 1; i <= n; ++i) {
            const float v = s.VEL(i, k);
            float total = 0;
            for (int site = 1; site <= nsub; ++site) {
                // Sites lie 0.4 mm/s apart, at -0.2, 0.2 and 0.6 for level 0. Each further level
                // moves them by 0.01, so curves of different levels can be told apart.
                const float shift = 0.4f * float(site - 1) - 0.2f + 0.01f * float(lev);
                const float part = -1.0e6f * sextet(v - shift, 0.12f / float(nsub)) / area;
                MODSPC.THEO(i, t, site, lev) = part;
                total += part;
            }
            // Index 0 holds the sum of sites 1 to nsub, so it must be stored after the site loop.
            MODSPC.THEO(i, t, 0, lev) = total;
        }
    }
    s.ITAB = t;
}

// Writes the framebuffer as PNG (through /usr/bin/python3 and zlib).
inline bool writePng(const Framebuffer& fb, const std::string& path) {
    const std::string raw = path + ".rgb";
    {
        std::ofstream o(raw, std::ios::binary);
        for (std::uint32_t p : fb.px) {
            const char c[3] = {char((p >> 16) & 0xff), char((p >> 8) & 0xff), char(p & 0xff)};
            o.write(c, 3);
        }
    }
    // PNG wants a filter byte in front of each row, here 0 for no filter. The header values 8 and
    // 2 mean 8 bits per channel and plain RGB, which matches the three bytes per pixel written
    // above.
    const std::string py =
        "import sys,zlib,struct\n"
        "w,h=int(sys.argv[1]),int(sys.argv[2]);d=open(sys.argv[3],'rb').read()\n"
        "rows=b''.join(b'\\x00'+d[y*w*3:(y+1)*w*3] for y in range(h))\n"
        "def ch(t,b):return "
        "struct.pack('>I',len(b))+t+b+struct.pack('>I',zlib.crc32(t+b)&0xffffffff)\n"
        "open(sys.argv[4],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+ch(b'IHDR',struct.pack('>IIBBBBB',"
        "w,h,8,2,0,0,0))"
        "+ch(b'IDAT',zlib.compress(rows))+ch(b'IEND',b''))\n";
    const std::string script = path + ".py";
    {
        std::ofstream o(script);
        o << py;
    }
    const std::string cmd = "/usr/bin/python3 " + shq(script) + " " + std::to_string(fb.width) + " " +
                            std::to_string(fb.height) + " " + shq(raw) + " " + shq(path);
    const int rc = std::system(cmd.c_str());
    std::remove(raw.c_str());
    std::remove(script.c_str());
    return rc == 0;
}

// The screen library started over a headless window in graphics mode, the
// palette and plot settings of the program's start-up.
class PlotScreen : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* e : {"ZSCINIT", "ZSCTERM", "ZSCDEBUG", "ZSCCHDIR", "ZSCFMDIR", "ZSCHEDIR"})
            unsetenv(e);
        oldCwd = fs::current_path();
        // The process number keeps test programs that run side by side apart; a directory left
        // under the same name is removed first.
        dir = fs::temp_directory_path() / ("zorva_plot_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        setenv("HOME", dir.c_str(), 1);
        setHost(&host);
        ZGrStateReset();
        ZGrLeaveTextSide();
        resetGrKept();
        ZGrScreenReset();
        ZGrCharCacheClear();
        ZStateReset();
        ZLibInit("");
        ZGrInit("G");
        // Must be set before the character set is chosen below, so that the font is looked for in
        // the source tree's data.
        gZConfig.chardir = fontDirField(sourceDir() + "/data/");
        // What the program's graphics start-up sets.
        ZGrCharSet("complexg.chr");
        ZGrCharJustify("L");
        ZGrCharSize(0.7f, 0.7f);
        ZGrFillStyle(4, 1, 1);
        ZGrPaletteRgb(0, 191, 191, 191);
        ZGrPaletteRgb(224, 0, 0, 0);
        ZGrPaletteRgb(192, 180, 180, 180);
        ZGrPaletteRgb(31, 255, 0, 0);
        ZGrPaletteRgb(159, 0, 0, 255);
        ZGrArea(0, 0, 1, 1);
        ZGrAreaClear();

        // These blocks are global and may still hold values from an earlier test, so they are
        // reset before the settings go in.
        resetSwitch();
        resetPltlay();
        resetPltfnt();
        resetCurcat();
        resetTxtscr();
        resetSpclst();
        resetFittab();
        resetModspc();
        resetPartab();
        SwitchBlock& sw = SWITCH;
        sw.GRAPHICS = true;
        sw.XSCALE = 2;
        sw.YSCALE = 2;
        sw.ERRORBARS = true;
        sw.TITLE = true;
        sw.AUTOX = true;
        sw.AUTOY = true;
        sw.NOTZOOMED = true;
        sw.DIFFSPEC = true;
        sw.PLOTSUBS = true;
        PltlayBlock& p = PLTLAY;
        p.BOX_LLX = 0.0f;
        p.BOX_LLY = 0.106f;
        p.BOX_URX = 0.83f;
        p.BOX_URY = 0.96667f;
        p.XTMARG = 0.04f;
        p.YTMARG = 0.03f;
        for (int i = 1; i <= 4; ++i) {
            p.AXUNITS(i) = i <= 2 ? 0.0f : 1.0f;
            p.AXAREA(i) = i <= 2 ? 0.0f : 1.0f;
        }
        PltfntBlock& f = PLTFNT;
        f.FONTS(1) = "simplexr.chr";
        f.FONTS(2) = "simplexg.chr";
        f.FONTS(3) = "duplexr.chr";
        f.FONTS(4) = "complexg.chr";
        f.IFONT = 4;
        f.CHJUST = "L";
        f.CHWID = f.CHHGT = 0.7f;
        TXTSCR.ROWS = 30;
        TXTSCR.COLUMNS = 80;
        messages().clear();
        plotSetMessageHook(captureMessage);
    }
    void TearDown() override {
        // The library is reset while the host is still attached, and the host is detached before
        // this fixture, which owns it, goes away. The working directory is changed back before the
        // temporary one is removed.
        plotSetMessageHook(nullptr);
        ZGrStateReset();
        ZGrLeaveTextSide();
        resetGrKept();
        ZStateReset();
        setHost(nullptr);
        std::filesystem::current_path(oldCwd);
        std::filesystem::remove_all(dir);
    }
    Framebuffer& fb() { return host.framebuffer(); }
    std::vector<std::uint32_t> pixels() { return fb().px; }
    // Pixels of the framebuffer that differ from A, a copy of its own (the
    // framebuffer itself passed would differ from nothing); a framebuffer of
    // another size differs in every pixel one of them lacks.
    int differing(std::vector<std::uint32_t> a) {
        const std::vector<std::uint32_t>& now = fb().px;
        const std::size_t common = std::min(a.size(), now.size());
        // Pixels that only one of the two has are counted here, so the loop need only compare the
        // common part: 100 pixels against 120 start at 20.
        int n = int(std::max(a.size(), now.size()) - common);
        for (std::size_t i = 0; i < common; ++i) n += a[i] != now[i];
        return n;
    }
    HeadlessHost host;
    std::filesystem::path dir, oldCwd;
};
}  // namespace plotscreen

// A resize of the graphics window, or Alt+R, while the program waits for a
// key anywhere: the screen that waits is drawn again at the new size (never
// black, never the damaged picture), what it showed is shown again, and the
// keys typed afterwards go where they went before.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "fitting/qsdplt.h"
#include "fitting/scaplt.h"
#include "spectra/ascifr.h"
#include "spectra/falt.h"
#include "spectra/fixbl.h"
#include "spectra/lsub.h"
#include "spectra/nlapp.h"
#include "spectra/ssub.h"
#include "screenlib/text/zstate.h"
#include "shellkit/geti.h"
#include "shellkit/menubar.h"
#include "shellkit/options41.h"
#include "shellkit/repplt.h"
#include "shellkit/screens.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#include "shellkit/zoom.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/graphics/zgrstate.h"
#include "blocks/pltlay.h"
#include "plotscreen.h"
#include "shell/topmnu.h"
#include "shell_fixture.h"
#include "tests/shellquote.h"

namespace {

constexpr std::uint32_t kJunk = 0x123456u;

struct Waiter {
    const char* name;
    std::function<void()> run;
    const char* shown;                 // a text the waiting screen shows
    std::vector<int> finish;           // keys that end the wait
    std::function<bool()> finishedWell;  // what those keys did
};

bool gAnswer = false;
int gPicked = 0;

const std::vector<std::string_view> kBarItems = {"Load", "Fit", "Quit"};
const std::vector<std::string_view> kDropItems = {"~Open file", "~Save file", "~Remove"};

std::vector<Waiter> waiters() {
    return {
        {"menu bar", [] { gPicked = MENU("Main", kBarItems, 3, 1, false); }, "Load", {'f'},
         [] { return gPicked == 2; }},
        {"drop-down",
         [] {
             MENU("Main", kBarItems, 3, 1, true);
             gPicked = SUBMNU(12, 2, kDropItems, 3, 1, " ");
         },
         "Save file", {'s'}, [] { return gPicked == 2; }},
        {"Options window", [] { OPTIONS41(); }, "OFF", {27}, [] { return true; }},
        {"file picker", [] { gPicked = CHUSPC("Pick a spectrum"); }, "Pick a spectrum", {13},
         [] { return gPicked == 1; }},
        {"name field",
         [] {
             static FText<20> name;
             name = "abc";
             int key = 0;
             GETS(40, 1, name, 20, key, false);
             gAnswer = name.trimmed() == "abc" && key == 13;
         },
         "abc", {13}, [] { return gAnswer; }},
        {"question", [] { gAnswer = GETYN("Calibrate with this file?"); }, "Calibrate with this file?",
         {'y'}, [] { return gAnswer; }},
        {"post-fit menu", [] { PFMENU(); }, "Post-fit", {'r'}, [] { return true; }},
        {"Paused menu", [] { REPMNU(0, 0.0f); }, "Paused:", {'c'},
         [] { return FITSTA.FITSTA == 0; }},
    };
}

}  // namespace

class ResizeWaitTest : public ShellKeys {
protected:
    void mainScreen() {
        ZStateReset();
        resetAll();
        clearMessages();
        startScreens(true);
        plotscreen::fillEntry(1, 512);
        SPCLST.SPNAME(1) = "one.b";
        SPCLST.NSPEC = 1;
        SPCLST.ICUR = 1;
        SHOACT(false);
        SHOLST();
    }
    std::vector<std::string> rows() {
        std::vector<std::string> v;
        for (int r = 1; r <= TXTSCR.ROWS; ++r) v.push_back(trimmed(row(r, 1, TXTSCR.COLUMNS)));
        return v;
    }
    double share(std::uint32_t rgb) {
        const Framebuffer& fb = host().framebuffer();
        std::size_t n = 0;
        for (std::uint32_t p : fb.px) n += (p & 0xFFFFFFu) == rgb;
        return fb.px.empty() ? 1.0 : double(n) / double(fb.px.size());
    }
    void resize(int w, int h) {
        HostEvent r;
        r.kind = HostEvent::Resize;
        r.x = w;
        r.y = h;
        host().push(r);
    }
    // Alt+R typed, the picture damaged as the program takes it: only a
    // picture drawn again replaces the damage.
    void altRDamaging() {
        key('R', 0, kModAlt);
        host().on_take = [this](const HostEvent& ev) {
            if (ev.kind != HostEvent::KeyDown || ev.vk != 'R') return;
            for (std::uint32_t& p : host().framebuffer().px) p = kJunk;
        };
    }
    // How many pixels of SHOWN differ from the main screen drawn afresh.
    // Both are copies of their own: the fresh drawing overwrites the
    // framebuffer that SHOWN may have been read from.
    std::size_t differingFromFresh(std::vector<std::uint32_t> shown) {
        redrawMainScreen();
        const std::vector<std::uint32_t> fresh = host().framebuffer().px;
        if (shown.size() != fresh.size()) return std::max(shown.size(), fresh.size());
        std::size_t n = 0;
        for (std::size_t i = 0; i < fresh.size(); ++i) n += shown[i] != fresh[i];
        return n;
    }
    static bool contains(const std::vector<std::string>& rows, const std::string& text) {
        for (const std::string& r : rows)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
};

// A resize (smaller, larger) at each waiting place: the window is drawn
// (background, not black), the text shown before the resize is shown again,
// and the window has the new size.
TEST_F(ResizeWaitTest, ResizeWhileWaitingDrawsTheWaitingScreenAgain) {
    for (const Waiter& w : waiters()) {
        mainScreen();
        EXPECT_TRUE(runDry(w.run)) << w.name;
        const std::vector<std::string> before = rows();
        std::string all;
        for (const std::string& r : before) all += r + "\n";
        ASSERT_TRUE(contains(before, w.shown)) << w.name << "\n" << all;
        for (auto [wd, ht] : {std::pair{1000, 600}, std::pair{1240, 860}}) {
            SCOPED_TRACE(std::string(w.name) + " " + std::to_string(wd) + "x" + std::to_string(ht));
            mainScreen();
            resize(wd, ht);
            EXPECT_TRUE(runDry(w.run));
            const Framebuffer& fb = host().framebuffer();
            EXPECT_LE(fb.width, wd);
            EXPECT_GT(fb.width, wd - 80);
            EXPECT_LT(share(0), 0.2) << "black window";
            EXPECT_GT(share(0xBFBFBFu), 0.3) << "the background is drawn";
            // The waiting screen's text, its top row as it was (the plot's
            // and the list's own text follow the new size).
            EXPECT_TRUE(contains(rows(), w.shown)) << "the text shown while waiting";
            EXPECT_EQ(rows().front(), before.front());
        }
    }
}

// Alt+R at each waiting place draws the screen again: a picture damaged
// while the program waits is replaced, the text stays.
TEST_F(ResizeWaitTest, AltRWhileWaitingDrawsTheWaitingScreenAgain) {
    for (const Waiter& w : waiters()) {
        SCOPED_TRACE(w.name);
        mainScreen();
        EXPECT_TRUE(runDry(w.run));
        const std::vector<std::string> before = rows();
        mainScreen();
        altRDamaging();
        EXPECT_TRUE(runDry(w.run));
        host().on_take = nullptr;
        EXPECT_LT(share(kJunk), 0.02) << "the damaged picture stays";
        EXPECT_GT(share(0xBFBFBFu), 0.3);
        EXPECT_EQ(rows(), before);  // the same size: the same text
    }
}

// A box drawn as lines over the graphics display in a pop-up window (the
// Options window's frame) is drawn again with the window after a resize and
// after Alt+R: the window's columns hold its top and bottom lines, runs of
// one colour across nearly the whole box, as before.
TEST_F(ResizeWaitTest, FramesOfOpenWindowsAreDrawnAgain) {
    // Rows of the framebuffer with a run of one colour other than the
    // background over 80 % of the Options box's columns (26..53), among its
    // rows (10..19).
    auto frameRows = [this] {
        const Framebuffer& fb = host().framebuffer();
        const int cw = gHostHandles.cell_w, x0 = 25 * cw, x1 = std::min(53 * cw, fb.width);
        const int ch = gHostHandles.cell_h, y0 = 9 * ch, y1 = std::min(19 * ch, fb.height);
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            int run = 0, best = 0;
            std::uint32_t last = 0;
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t p = fb.px[std::size_t(y) * std::size_t(fb.width) + std::size_t(x)] & 0xFFFFFFu;
                run = (p == last && p != 0xBFBFBFu) ? run + 1 : 1;
                last = p;
                best = std::max(best, run);
            }
            n += best > (x1 - x0) * 4 / 5;
        }
        return n;
    };
    mainScreen();
    EXPECT_TRUE(runDry([] { OPTIONS41(); }));
    const int before = frameRows();
    ASSERT_GE(before, 2) << "the box's top and bottom lines";
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "resize" : "Alt+R");
        mainScreen();
        if (pass == 0)
            resize(1000, 600);
        else
            key('R', 0, kModAlt);
        EXPECT_TRUE(runDry([] { OPTIONS41(); }));
        EXPECT_GE(frameRows(), 2);
    }
}

// The keys typed after a resize and an Alt+R go to the screen that waited,
// as without them.
TEST_F(ResizeWaitTest, KeysAfterAResizeGoWhereTheyWentBefore) {
    for (const Waiter& w : waiters()) {
        SCOPED_TRACE(w.name);
        mainScreen();
        gAnswer = false;
        gPicked = 0;
        resize(1000, 600);
        key('R', 0, kModAlt);
        resize(1280, 900);
        for (int k : w.finish) press({k});
        EXPECT_FALSE(runDry(w.run)) << "the wait ended on its keys";
        EXPECT_TRUE(w.finishedWell());
    }
}

// A resize in the middle of a zoom drag (mouse or keys): the drag goes on
// over the picture drawn again at the new size and ends in the same zoom as
// without the resize; the window is not black; the keys after the resize go
// to the zoom, not to the menus.
TEST_F(ResizeWaitTest, ZoomDragGoesOnAfterAResize) {
    for (bool keys : {false, true}) {
        std::vector<real> limits[2];
        for (bool withResize : {false, true}) {
            SCOPED_TRACE(std::string(keys ? "keys" : "mouse") + (withResize ? " resized" : ""));
            mainScreen();
            SWITCH.NOTZOOMED = true;
            const bool yAuto = SWITCH.AUTOY;
            const int w = host().framebuffer().width, h = host().framebuffer().height;
            int endX = 0, endY = 0;
            if (keys) {
                ZGrLocatorDevice("K");
                for (int i = 0; i < 3; ++i) host().pressKey(VK::Next);
                host().pressKey(VK::Return, 13);
                if (withResize) resize(1000, 600);
                for (int i = 0; i < 8; ++i) host().pressKey(VK::Right, 0, kModShift);
                for (int i = 0; i < 6; ++i) host().pressKey(VK::Next);
                host().pressKey(VK::Return, 13);
            } else {
                ZGrLocatorDevice(" ");
                host().moveMouse(w / 4, h / 4);
                host().click(w / 4, h / 4);
                host().moveMouse(w / 3, h / 3);
                // The box's end corner: the middle of the window, at the new
                // size a point inside the 1000 x 600 asked for (the window
                // keeps its cell size: 990 x 600, more columns).
                endX = w / 2;
                endY = h / 2;
                if (withResize) {
                    resize(1000, 600);
                    endX = 500;
                    endY = 300;
                }
                host().moveMouse(endX, endY);
                host().click(endX, endY);
            }
            ZOOM();
            EXPECT_FALSE(SWITCH.NOTZOOMED) << "the zoom was made";
            EXPECT_EQ(SWITCH.AUTOY, yAuto);
            EXPECT_LT(share(0), 0.2) << "black window";
            EXPECT_GT(share(0xBFBFBFu), 0.3);
            limits[withResize] = {PLTLAY.ZOOMXMIN, PLTLAY.ZOOMXMAX, PLTLAY.ZOOMYMIN,
                                  PLTLAY.ZOOMYMAX};
            if (!keys) {
                // The end corner lies where the press was sent, within a
                // pixel of the plot at the window's size.
                const Framebuffer& fb = host().framebuffer();
                if (withResize) {
                    ASSERT_GT(fb.width, endX + 100);
                }
                ZGrArea(PLTLAY.AXAREA(1), PLTLAY.AXAREA(2), PLTLAY.AXAREA(3), PLTLAY.AXAREA(4));
                ZGrUserUnits(PLTLAY.AXUNITS(1), PLTLAY.AXUNITS(2), PLTLAY.AXUNITS(3),
                             PLTLAY.AXUNITS(4));
                real ux = 0, uy = 0;
                ZGrDeviceToUnits(real(endX), real(fb.height - endY), ux, uy);
                const real px = (PLTLAY.AXUNITS(3) - PLTLAY.AXUNITS(1)) / IGRSTAT.CLIPDW;
                const real py = (PLTLAY.AXUNITS(4) - PLTLAY.AXUNITS(2)) / IGRSTAT.CLIPDH;
                EXPECT_NEAR(PLTLAY.ZOOMXMAX, ux, std::fabs(px) * 1.01f);
                EXPECT_NEAR(PLTLAY.ZOOMYMIN, uy, std::fabs(py) * 1.01f);
            }
        }
        // The corner taken before the resize is the same in the plot's units
        // (the box's other corner and the key steps are pixels of the new
        // size: they differ).
        for (int i : {0, 3}) {
            const real span = i < 2 ? limits[0][1] - limits[0][0] : limits[0][3] - limits[0][2];
            EXPECT_NEAR(limits[1][std::size_t(i)], limits[0][std::size_t(i)],
                        std::fabs(span) * 0.02f)
                << i;
        }
    }
}

// ---- Screens with a picture of their own

namespace {

// A raw spectrum over a triangular sweep: two mirrored dips on a level
// baseline with a slope.
void fillRaw(FView1<real> raw, int n) {
    for (int i = 1; i <= n; ++i) {
        const double d1 = (i - n * 0.3) / 6.0, d2 = (i - n * 0.7) / 6.0;
        raw(i) = real(1.0e5 + 20.0 * i - 3.0e4 / (1.0 + d1 * d1) - 3.0e4 / (1.0 + d2 * d2));
    }
}

struct Prep {
    Arr1<real, kMaxRaw> raw, out, sig, x;
    int4 nout = 0, status = 0, n = 512;
    real fp = 0, zero = 0, step = 0;
    void fresh() {
        fillRaw(FView1<real>(raw), n);
        for (int i = 1; i <= n; ++i) {
            sig(i) = 0.0f;
            x(i) = real(i);
        }
        fp = 0;
        zero = step = 0;
    }
};
Prep gPrep;

void distModel(int model) {
    resetPartab();
    FITCTL.MODEL() = model;
    PARTAB.NSUB() = 2;
    PARTAB.LOCPAR.VAL(2, 1) = 1.0f;
    PARTAB.LOCPAR.VAL(3, 1) = 0.3f;
    PARTAB.AFRPAR.VAL(1, 1) = 0.6f;
    PARTAB.LOCPAR.VAL(2, 2) = 2.2f;
    PARTAB.LOCPAR.VAL(3, 2) = 0.5f;
    PARTAB.AFRPAR.VAL(1, 2) = 0.4f;
}

struct PictureScreen {
    const char* name;
    std::vector<int> keys;  // keys that bring the screen to the wait tested
    std::function<void()> run;
    // The share of pixels as the screen draws them when it starts at the
    // new size (a centred pop-up keeps its cells after a resize).
    double same = 0.995;
    bool overMain = false;  // drawn over the main screen's plot and list
    // A screen that polls for keys (it draws on while none comes) is seen
    // as it takes a pointer move queued after the keys, then ended by these.
    std::vector<int> finish = {};
    bool polls() const { return !finish.empty(); }
};

std::vector<PictureScreen> pictureScreens() {
    auto falt = [] {
        gPrep.fresh();
        FALT("raw.dat", gPrep.n, FView1<real>(gPrep.raw), gPrep.nout, FView1<real>(gPrep.out),
             gPrep.fp, gPrep.zero, gPrep.step, gPrep.status);
    };
    return {
        {"fold question", {}, falt},
        {"fold window", {'n', 'n', 'n'}, falt, 0.98},
        {"sawtooth question", {},
         [] {
             gPrep.fresh();
             FIXSAWTH("saw.dat", FView1<real>(gPrep.raw), FView1<real>(gPrep.out), gPrep.n,
                      gPrep.fp, gPrep.zero, gPrep.step, gPrep.status);
         }},
        {"baseline question", {},
         [] {
             gPrep.fresh();
             FIXBL("raw.dat", 2, gPrep.n, FView1<real>(gPrep.raw), FView1<real>(gPrep.sig),
                   FView1<real>(gPrep.x), gPrep.status);
         }},
        {"QSD plot", {},
         [] {
             distModel(6);
             QSDPLT();
         }},
        {"HFD plot", {},
         [] {
             distModel(7);
             HFDPLT();
         }},
        {"QSD plot's Options window", {'o'},
         [] {
             distModel(6);
             QSDPLT();
         }},
        {"ASCII reader's fold question", {},
         [] {
             gPrep.fresh();
             {
                 std::ofstream f("raw4.txt");
                 for (int i = 1; i <= gPrep.n; ++i) f << gPrep.raw(i) << "\n";
             }
             static Arr1<real, 1024> y;
             static Arr1<FText<kCommLen>, kCommLines> comm;
             static Arr1<int4, kHdrLen> ih;
             static Arr1<real, kHdrLen> rh;
             ASCIFR("raw4.txt", gPrep.n, FView1<real>(y), kCommLines, CommView(comm), kHdrLen,
                    FView1<int4>(ih), kHdrLen, FView1<real>(rh), gPrep.status);
         }},
        {"line subtraction's store question", {13, 13, 13, 13, 27}, [] { LSUB(); }, 0.993, true},
        // The line being adjusted (the subtraction polls for its keys).
        {"line subtraction's line", {13, 13, 13, 13}, [] { LSUB(); }, 0.999, true, {27, 27}},
        // The calibration's residual plot: the velocity errors at the six
        // lines of iron found a little off their places.
        {"calibration residuals", {},
         [] {
             Arr1<real, 12> L;
             for (int i = 1; i <= 6; ++i) L(i) = 256.0f + feVel(i) / 0.04f + 0.3f * real(i % 3 - 1);
             static Arr1<real, kMaxChan> y;
             real fp = 0, zero = 0, step = 0;
             NLAPP(1, 512, FView1<real>(y.data(), 512), 6, FView1<const real>(L.data(), 12), fp,
                   zero, step, true);
         }},
        // The fit paused over its plot: the fit's data, model, residual and
        // sites as the fit report draws them.
        {"Paused menu over the fit's plot", {},
         [] {
             plotscreen::fillFit(1, 1, 2);
             REPPLT(false);
             SIMPLT(0, false);
             REPMNU(0, 0.0f);
         }},
        // The difference of two spectra while its scale is adjusted.
        {"spectrum subtraction", {},
         [] {
             plotscreen::fillEntry(2, 512, 0, 9);
             SPCLST.SPNAME(2) = "two.b";
             SPCLST.NSPEC = 2;
             SSUB(1, 2);
         },
         0.995, false, {27, 27}},
        // The Monte Carlo plot's matrix of scatter plots and histograms.
        {"Monte Carlo plot", {},
         [] {
             if (!std::filesystem::exists("monte.out") &&
                 std::system(("/usr/bin/python3 " +
                              shq(plotscreen::sourceDir() + "/tests/shell/ref_monte.py") +
                              " monte.out 200 500 4 7 > monte.ref")
                                 .c_str()) != 0)
                 ADD_FAILURE() << "the Monte Carlo file was not written";
             CFGPTH.MONTE = "monte.out";
             SCAPLT();
         }},
    };
}

}  // namespace

class ResizePictureTest : public ResizeWaitTest {
protected:
    void SetUp() override {
        ResizeWaitTest::SetUp();
        resetFitctl();
    }
    struct Seen {
        std::vector<std::uint32_t> px;  // a copy of its own, colours only
        std::vector<std::string> rows;
    };
    // The screen run on its keys, with what WHILEWAITING queues (a resize,
    // Alt+R) after them, so that it comes while the screen waits; Alt+R
    // damages the picture as it is taken.  What the screen shows at its
    // wait: when the keys are used up, or, for a screen that polls, as it
    // takes the pointer move queued after those.
    Seen atWait(const PictureScreen& s, const std::function<void()>& whileWaiting) {
        for (int k : s.keys) pressCode(k);
        if (whileWaiting) whileWaiting();
        Seen seen;
        bool taken = false;
        host().on_take = [&](const HostEvent& ev) {
            if (ev.kind == HostEvent::KeyDown && ev.vk == 'R' && (ev.mods & kModAlt))
                for (std::uint32_t& p : host().framebuffer().px) p = kJunk;
            if (s.polls() && ev.kind == HostEvent::MouseMove && !taken) {
                taken = true;
                seen.px = host().framebuffer().px;
                seen.rows = rows();
            }
        };
        if (s.polls()) {
            HostEvent m;
            m.kind = HostEvent::MouseMove;
            m.x = m.y = 5;
            host().push(m);
            for (int k : s.finish) pressCode(k);
        }
        const bool starved = runDry(s.run);
        host().on_take = nullptr;
        EXPECT_TRUE(starved) << "the run ended waiting for keys";
        if (s.polls()) {
            EXPECT_TRUE(taken) << "the screen polled";
        } else {
            seen.px = host().framebuffer().px;
            seen.rows = rows();
        }
        for (std::uint32_t& p : seen.px) p &= 0xFFFFFFu;
        return seen;
    }
    // The screen run at w x h: resized first (on the main screen) or while
    // the screen waits.
    std::vector<std::uint32_t> shot(const PictureScreen& s, int w, int h, bool whileWaiting) {
        mainScreen();
        if (!whileWaiting) {
            resize(w, h);
            EXPECT_TRUE(runDry([] { ZKeyRead(); }));
        }
        // (nothing of the main screen left beside the screen's own picture)
        if (!s.overMain) CLRALL();
        return atWait(s, [&] {
                   if (whileWaiting) resize(w, h);
               }).px;
    }
    // (copies of their own: neither is the framebuffer drawn on meanwhile)
    static double sameShare(std::vector<std::uint32_t> a, std::vector<std::uint32_t> b) {
        if (a.size() != b.size() || a.empty()) return 0.0;
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] == b[i];
        return double(n) / double(a.size());
    }
};

// A resize while the screen waits: the window shows what the same screen
// draws when it starts at the new size (not the old picture scaled).
TEST_F(ResizePictureTest, ResizeDrawsThePictureAtTheNewSize) {
    for (const PictureScreen& s : pictureScreens()) {
        for (auto [w, h] : {std::pair{1000, 600}, std::pair{1240, 860}}) {
            SCOPED_TRACE(std::string(s.name) + " " + std::to_string(w) + "x" + std::to_string(h));
            const auto fresh = shot(s, w, h, false);
            const auto resized = shot(s, w, h, true);
            EXPECT_GT(sameShare(fresh, resized), s.same);
            EXPECT_LT(share(0), 0.2) << "black window";
        }
    }
}

// Alt+R while the screen waits draws its picture again: a picture damaged
// meanwhile is replaced by the same picture, the text stays.
TEST_F(ResizePictureTest, AltRDrawsThePictureAgain) {
    for (const PictureScreen& s : pictureScreens()) {
        SCOPED_TRACE(s.name);
        mainScreen();
        if (!s.overMain) CLRALL();
        const Seen drawn = atWait(s, nullptr);
        mainScreen();
        if (!s.overMain) CLRALL();
        const Seen again = atWait(s, [this] { key('R', 0, kModAlt); });
        std::size_t junk = 0;
        for (std::uint32_t p : again.px) junk += p == kJunk;
        EXPECT_LT(double(junk), 0.02 * double(again.px.size())) << "the damaged picture stays";
        EXPECT_EQ(again.rows, drawn.rows);
        EXPECT_GT(sameShare(drawn.px, again.px), 0.995);
    }
}

// Lines drawn over the picture outside the text cells of a window -- the
// line under the menu bar, a drop-down's outline, the file picker's box --
// are drawn again after a resize and after Alt+R while the menu waits: in
// the cells they covered, the longest run of one colour other than the
// background spans nearly the whole line or box, as before.
TEST_F(ResizeWaitTest, LinesOfTheWaitingMenusAreDrawnAgain) {
    // Lines (pixel rows or columns) of the cell box c1..c2 x r1..r2 along
    // which one colour other than the background runs over FRAC of the box.
    auto lines = [this](int c1, int r1, int c2, int r2, bool vertical, double frac) {
        const Framebuffer& fb = host().framebuffer();
        const int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
        const int x0 = (c1 - 1) * cw, x1 = std::min(c2 * cw, fb.width);
        const int y0 = (r1 - 1) * ch, y1 = std::min(r2 * ch, fb.height);
        auto px = [&](int x, int y) {
            return fb.px[std::size_t(y) * std::size_t(fb.width) + std::size_t(x)] & 0xFFFFFFu;
        };
        const int along = vertical ? y1 - y0 : x1 - x0;
        int n = 0;
        for (int a = vertical ? x0 : y0; a < (vertical ? x1 : y1); ++a) {
            int run = 0, best = 0;
            std::uint32_t last = 0xBFBFBFu;
            for (int b = vertical ? y0 : x0; b < (vertical ? y1 : x1); ++b) {
                const std::uint32_t p = vertical ? px(a, b) : px(b, a);
                run = (p == last && p != 0xBFBFBFu) ? run + 1 : 1;
                last = p;
                best = std::max(best, p == 0xBFBFBFu ? 0 : run);
            }
            n += best >= int(along * frac);
        }
        return n;
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        std::function<int()> count;  // the lines found
        int want;
    };
    const int columns = [&] {
        mainScreen();
        return int(TXTSCR.COLUMNS);
    }();
    const std::vector<Case> cases = {
        // The bar's line runs across the window under row 1.
        {"main menu bar", [] { TOPMNU(); },
         [&] { return lines(1, 1, int(TXTSCR.COLUMNS), 2, false, 0.95); }, 1},
        {"post-fit menu", [] { PFMENU(); },
         [&] { return lines(1, 1, int(TXTSCR.COLUMNS), 2, false, 0.95); }, 1},
        {"Paused menu", [] { REPMNU(0, 0.0f); },
         [&] { return lines(1, 1, int(TXTSCR.COLUMNS), 2, false, 0.95); }, 1},
        // The drop-down's outline: its two sides down the three items.
        {"drop-down",
         [] {
             MENU("Main", kBarItems, 3, 1, true);
             SUBMNU(12, 2, kDropItems, 3, 1, " ");
         },
         [&] { return lines(11, 2, 26, 4, true, 0.9); }, 2},
        // The bar's line goes on through the drop-down window's top row of
        // cells, beside its items (columns 12..22): in its margin columns
        // 11 and 23.
        {"drop-down under the bar",
         [] {
             MENU("Main", kBarItems, 3, 1, true);
             SUBMNU(12, 2, kDropItems, 3, 1, " ");
         },
         [&] {
             return std::min(lines(1, 1, 11, 2, false, 0.95), 1) +
                    std::min(lines(23, 1, int(TXTSCR.COLUMNS), 2, false, 0.95), 1);
         },
         2},
        // The file picker's box (one entry: three rows high from row 6),
        // its left side (column 4) and its right side (column 77).
        {"file picker", [] { CHUSPC("Pick a spectrum"); },
         [&] {
             return std::min(lines(3, 6, 5, 8, true, 0.9), 1) +
                    std::min(lines(76, 6, std::min(columns, 78), 8, true, 0.9), 1);
         },
         2},
    };
    for (const Case& c : cases) {
        mainScreen();
        EXPECT_TRUE(runDry(c.run)) << c.name;
        ASSERT_GE(c.count(), c.want) << c.name << ": the lines before a resize";
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(std::string(c.name) + (pass == 0   ? " smaller"
                                                : pass == 1 ? " larger"
                                                            : " Alt+R"));
            mainScreen();
            if (pass == 2) {
                altRDamaging();
            } else {
                resize(pass == 0 ? 1000 : 1240, pass == 0 ? 600 : 860);
            }
            EXPECT_TRUE(runDry(c.run));
            host().on_take = nullptr;
            EXPECT_GE(c.count(), c.want);
        }
    }
}

// Alt+R while a screen waits, then a key that the screen takes (a move in a
// menu, a character typed into a field): the text screen -- characters,
// attributes, colours -- and the cursor are as after the same key without
// the Alt+R.
TEST_F(ResizeWaitTest, AKeyAfterAltRActsAsWithoutIt) {
    const std::map<std::string, std::vector<int>> probes = {
        {"menu bar", {130}},     {"drop-down", {129}},    {"Options window", {129}},
        {"file picker", {129}},  {"name field", {'x'}},   {"question", {}},
        {"post-fit menu", {130}}, {"Paused menu", {130}},
    };
    for (const Waiter& w : waiters()) {
        SCOPED_TRACE(w.name);
        const std::vector<int>& probe = probes.at(w.name);
        ZScreenBuf screen[2];
        int cursor[2][2] = {};
        for (int altR = 0; altR < 2; ++altR) {
            mainScreen();
            if (altR) key('R', 0, kModAlt);
            for (int k : probe) press({k});
            EXPECT_TRUE(runDry(w.run));
            screen[altR] = gZScr;
            cursor[altR][0] = gZTx.cur_col;
            cursor[altR][1] = gZTx.cur_row;
        }
        for (int r = 1; r <= TXTSCR.ROWS; ++r)
            for (int c = 1; c <= TXTSCR.COLUMNS; ++c) {
                EXPECT_EQ(screen[1].ch(c, r), screen[0].ch(c, r)) << c << "," << r;
                EXPECT_EQ(screen[1].attr(c, r), screen[0].attr(c, r)) << c << "," << r;
                EXPECT_EQ(screen[1].colour(c, r), screen[0].colour(c, r)) << c << "," << r;
            }
        EXPECT_EQ(screen[1].cur_colour, screen[0].cur_colour);
        EXPECT_EQ(screen[1].cur_attr, screen[0].cur_attr);
        EXPECT_EQ(cursor[1][0], cursor[0][0]);
        EXPECT_EQ(cursor[1][1], cursor[0][1]);
    }
}


// A waiting place closed after a resize or Alt+R leaves the screen as the
// program draws it afresh at the present size: what a box had covered is
// not put back from before the redraw, the picture is not covered by the
// blank cells of a question's colours, and cells of a grid grown by the
// resize show nothing left from before.
TEST_F(ResizeWaitTest, AWaitClosedAfterARedrawLeavesTheScreenAsDrawnAfresh) {
    for (const Waiter& w : waiters()) {
        // the places that leave nothing of their own on the screen
        const std::string name = w.name;
        if (name != "Options window" && name != "file picker" && name != "question") continue;
        for (bool altR : {false, true}) {
            SCOPED_TRACE(name + (altR ? ", Alt+R" : ", resize"));
            mainScreen();
            if (altR) {
                altRDamaging();
            } else {
                resize(1000, 600);
            }
            for (int k : w.finish) press({k});
            EXPECT_FALSE(runDry(w.run));
            host().on_take = nullptr;
            const std::vector<std::uint32_t> closed = host().framebuffer().px;
            const std::vector<std::string> text = rows();
            EXPECT_EQ(differingFromFresh(closed), 0u) << "pixels that a fresh drawing does not show";
            EXPECT_EQ(rows(), text);
        }
    }
}

// Marks drawn in exclusive-or mode over the plot (an arrow over a marked
// point, the marker that waits for a key) are drawn again by the redraw of
// a resize or Alt+R, so that drawing them a second time still takes them
// away: the screen is then the plot as drawn afresh, with no mark left.
TEST_F(ResizeWaitTest, MarksDrawnInExclusiveOrAreTakenAwayAfterARedraw) {
    for (bool altR : {false, true}) {
        SCOPED_TRACE(altR ? "Alt+R" : "resize");
        mainScreen();
        ARROW(250.0f, 0.95f, 0.01f);
        if (altR) {
            altRDamaging();
        } else {
            resize(1000, 600);
        }
        press({'x'});
        EXPECT_EQ(MRKKEY(300.0f, 0.97f, 0.01f), 'x');
        host().on_take = nullptr;
        ARROW(250.0f, 0.95f, 0.01f);  // taken away
        EXPECT_EQ(differingFromFresh(host().framebuffer().px), 0u)
            << "pixels of a mark left on the plot";
    }
}

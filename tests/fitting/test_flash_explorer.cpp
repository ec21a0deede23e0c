// The Flash explorer on the headless host: a synthetic doublet as list
// entry 1, explored through Analysis/Flash with scripted keys.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <vector>

#include "fitting/calser.h"
#include "fitting/flasher.h"
#include "fitting/makvec.h"
#include "physics/physmsg.h"
#include "spectra/analyze.h"
#include "blocks/parvec.h"
#include "fit_fixture.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/text/zstate.h"
#include "shellkit/message.h"
#include "shellkit/sholst.h"
#include "shellkit/shodat.h"
#include "spectra/maktab.h"

namespace {
// A headless host that hands out its scripted keys a stage at a time.
class StagedHost : public HeadlessHost {
public:
    std::deque<std::vector<int>> stages;
    std::function<void(int)> pressCode;
    bool waitEvent(HostEvent& ev, int timeout_ms) override {
        if (timeout_ms < 0 && pending() == 0 && !stages.empty()) {
            const std::vector<int> keys = stages.front();
            stages.pop_front();
            for (int c : keys) pressCode(c);
        }
        return HeadlessHost::waitEvent(ev, timeout_ms);
    }
};

class FlashTest : public FitTest {
protected:
    StagedHost staged;
    void SetUp() override {
        FitTest::SetUp();
        staged.pressCode = [this](int c) { stagedPress(c); };
        prepare();
    }
    void TearDown() override {
        FitTest::TearDown();
        setHost(&hh.host);
    }
    // A library key code pressed on the staged host.
    void stagedPress(int c) {
        if (c >= 32 && c <= 126) {
            staged.typeText(std::string(1, static_cast<char>(c)));
            return;
        }
        switch (c) {
            case 13: staged.pressKey(VK::Return, 13); return;
            case 27: staged.pressKey(VK::Escape, 27); return;
            case 128: staged.pressKey(VK::Up); return;
            case 129: staged.pressKey(VK::Down); return;
            case 130: staged.pressKey(VK::Right); return;
            case 131: staged.pressKey(VK::Left); return;
            case 132: staged.pressKey(VK::Prior); return;
            case 133: staged.pressKey(VK::Next); return;
            case 136: staged.pressKey(VK::Up, 0, kModCtrl); return;
            case 137: staged.pressKey(VK::Down, 0, kModCtrl); return;
            default: ADD_FAILURE() << "no key for code " << c;
        }
    }
    // Fresh blocks and screens; a doublet (isomer shift 0.25) as list entry
    // 1, the parameter set loaded, the list and the entry on the screen.
    void prepare() {
        ZStateReset();
        resetAll();
        freshTables();
        setHost(&staged);
        staged.stages.clear();
        startScreens(true);
        FITCTL.MODEL() = 3;
        addSpectrum(1, 256, 128.5f, 0.06f, 0.01f);
        addSite(1, {0.3f, 1.2f, 0.3f, 0.3f}, 2.0f);
        PARTAB.BASPAR.VAL(1, 1) = 0.0f;  // normalised units: absorption below 0
        synthesise(false);
        bounds(1, 1, -0.5f, 1.0f);
        PARTAB.LOCPAR.VAL(1, 1) = 0.25f;
        slotAsListEntry(1, 1, "iron foil");
        SPCLST.IHDR(10, 1) = 1;  // a spectrum in normalised units
        SPCLST.RHDR(3, 1) = 1.0e6f;  // counts base
        SPCLST.RHDR(4, 1) = 4.0e4f;  // area
        SPCLST.NSPEC = 1;
        SPCLST.ICUR = 1;
        SWITCH.HAVEPAR = true;
        SPCLST.INTAB(1) = true;  // the entry alone in the fit table, as Flash leaves it
        FITTAB.NTAB = 0;
        ZGrArea(0.0f, 0.0f, 1.0f, 1.0f);
        ZGrAreaClear();
        ZScreenClear();
        SHOLST();
        SHOACT(false);
    }
    std::vector<std::uint32_t> pixels() { return staged.framebuffer().px; }
    // Runs Analysis/Flash on the keys A, the typed text NUM, the keys B.  Keys
    // typed while a curve is computed are dropped, so the keys reach the
    // program in stages: each stage when it waits for a key with none left,
    // a new stage after each computing key.  True when the keys ran out
    // inside Flash.
    bool flash(std::initializer_list<int> a, const char* num = nullptr,
               std::initializer_list<int> b = {}) {
        staged.stages.clear();
        staged.stages.emplace_back();
        auto keys = [&](std::initializer_list<int> l) {
            for (int c : l) {
                staged.stages.back().push_back(c);
                if (c == ' ' || c == 's' || c == 'S') staged.stages.emplace_back();
            }
        };
        keys(a);
        if (num)
            for (const char* p = num; *p; ++p) staged.stages.back().push_back(*p);
        keys(b);
        return runDry([] { ANALYZE(1); });
    }
    static int invertedAt(int row) {
        for (int c = 1; c <= 80; ++c)
            if (gZScr.colour(c, row) == kColInvert) return c;
        return 0;
    }
    static double centre(int k) {
        double w = 0, s = 0, top = -1e30;
        for (int i = 1; i <= 256; ++i) top = std::max(top, double(SPCLST.Y(i, k)));
        for (int i = 1; i <= 256; ++i) {
            const double a = top - SPCLST.Y(i, k);
            w += a;
            s += a * SPCLST.VEL(i, k);
        }
        return s / w;
    }
    // Index in PARVEC of site 1's first local parameter.
    static int shiftEntry() {
        for (int k = 1; k <= PARVEC.PVNUM; ++k)
            if (PARVEC.PVKIND(k) == kPvLocal && PARVEC.PVID(k) == 101) return k;
        return 0;
    }
};

TEST_F(FlashTest, EntryComputesTheModelAndEscLeavesTheScreenAsItWas) {
    const auto before = pixels();
    // Enter Flash, then Esc and yes: the screen comes back pixel for pixel.
    EXPECT_FALSE(flash({27, 'y'}));
    EXPECT_FALSE(SWITCH.FLASHON);
    EXPECT_EQ(SPCLST.NSPEC, 1);  // the computed curve is not counted
    ASSERT_EQ(FLSTAT.FLLAST, 2);
    EXPECT_EQ(SPCLST.IHDR(10, 2), 3 + 100);
    // The model at the start values reproduces the synthetic data up to the
    // changed isomer shift: the centre lies 0.05 below the data's.
    EXPECT_NEAR(centre(1) - centre(2), 0.05, 0.005);
    EXPECT_EQ(pixels(), before);
    EXPECT_FLOAT_EQ(PARTAB.LOCPAR.VAL(1, 1), 0.25f);
}

TEST_F(FlashTest, SteppingAValueMovesTheModelAndIsWrittenBackOnExit) {
    const auto before = pixels();
    // Select site 1's isomer shift, type 0.45, compute one curve, leave.
    EXPECT_TRUE(flash({129}, "0.45", {13, ' '}));
    const int k = shiftEntry();
    ASSERT_EQ(FLSTAT.FLSEL, k);
    EXPECT_FLOAT_EQ(PARVEC.PVVAL(k), 0.45f);
    EXPECT_EQ(FLSTAT.FLCUR, 2);
    const std::string name(trimRight(SPCLST.SPNAME(2).view()));
    ASSERT_EQ(name.substr(0, 3), "p1=");
    EXPECT_FLOAT_EQ(std::stof(name.substr(3)), 0.45f);
    // The doublet moved by the step: centre 0.45 against the data's 0.3.
    EXPECT_NEAR(centre(2) - centre(1), 0.15, 0.01);
    // Still inside Flash: nothing written back yet.
    EXPECT_FLOAT_EQ(PARTAB.LOCPAR.VAL(1, 1), 0.25f);

    prepare();
    EXPECT_FALSE(flash({129}, "0.45", {13, ' ', 27, 'y'}));
    EXPECT_FLOAT_EQ(PARTAB.LOCPAR.VAL(1, 1), 0.45f);
    EXPECT_EQ(pixels(), before);
}

TEST_F(FlashTest, CancelledExitKeepsFlashRunningAndTablesUntouched) {
    EXPECT_TRUE(flash({129}, "0.45", {13, ' ', 27, 'n'}));
    EXPECT_TRUE(SWITCH.FLASHON);
    EXPECT_FLOAT_EQ(PARTAB.LOCPAR.VAL(1, 1), 0.25f);
}

TEST_F(FlashTest, ModelCurveIsReplacedNotAccumulated) {
    // One computation, and the same computation twice: the second curve
    // erases the first (exclusive-or), so the screens agree.
    EXPECT_TRUE(flash({129}, "0.45", {13, ' '}));
    const auto once = pixels();
    prepare();
    EXPECT_TRUE(flash({129}, "0.45", {13, ' ', ' '}));
    EXPECT_EQ(pixels(), once);
    // A different value draws a different picture.
    prepare();
    EXPECT_TRUE(flash({129}, "0.6", {13, ' '}));
    EXPECT_NE(pixels(), once);
}

TEST_F(FlashTest, StepsOutsideTheVectorOrColumnsOrNumbersAreRefused) {
    // Up on the first entry, Left on the value column: nothing moves.
    EXPECT_TRUE(flash({128, 131}));
    EXPECT_EQ(FLSTAT.FLSEL, 1);
    EXPECT_EQ(FLSTAT.FLTOP, 1);

    // Down past the last entry stays on the last.
    prepare();
    EXPECT_TRUE(flash({133, 133, 133, 129, 129, 129, 129, 129, 129, 129, 129, 129, 129, 129,
                       129, 129, 129, 129, 130, 130, 130}));
    EXPECT_EQ(FLSTAT.FLSEL, PARVEC.PVNUM);
    EXPECT_EQ(invertedAt(TXTSCR.ROWS), 45);  // Right stops at the upper bound

    // A typed non-number leaves the value as it was.
    for (const char* bad : {"nan", "inf", "-inf", "1e99"}) {
        prepare();
        EXPECT_TRUE(flash({129}, bad, {13}));
        EXPECT_FLOAT_EQ(PARVEC.PVVAL(shiftEntry()), 0.25f) << bad;
    }
}

TEST_F(FlashTest, SeriesRunsOverTheBoundsAndKeepAddsAListEntry) {
    EXPECT_TRUE(flash({129, 's'}));
    ASSERT_EQ(FLSTAT.FLLAST, 12);
    const int k = shiftEntry();
    for (int s = 2; s <= 12; ++s)
        EXPECT_NEAR(FLSTAT.FLPVAL(s), -0.5f + 1.5f * real(s - 2) / 10.0f, 1e-5f) << s;
    // The first curve is shown and the entry holds the lower bound.
    EXPECT_EQ(FLSTAT.FLCUR, 2);
    EXPECT_FLOAT_EQ(PARVEC.PVVAL(k), -0.5f);
    // Centres follow the stepped shift (0.15 per curve).
    EXPECT_NEAR(centre(3) - centre(2), 0.15, 0.01);

    prepare();
    EXPECT_FALSE(flash({129, 's', 'k', 'k', 27, 'y'}));
    EXPECT_EQ(SPCLST.NSPEC, 3);
    for (int i = 1; i <= 256; ++i) ASSERT_EQ(SPCLST.Y(i, 2), SPCLST.Y(i, 3)) << i;
}

TEST_F(FlashTest, SiteCurvesAndResidualFollowTheirSwitches) {
    // Each switch adds its curve to the plot; with both off the screen is
    // the frame, the data and the model alone.
    std::vector<std::vector<std::uint32_t>> shots;
    for (int c = 0; c < 3; ++c) {
        prepare();
        SWITCH.PLOTSUBS = c == 1;
        SWITCH.DIFFSPEC = c == 2;
        EXPECT_TRUE(flash({}));
        shots.push_back(pixels());
    }
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_NE(shots[0], shots[2]);
    EXPECT_NE(shots[1], shots[2]);
}

TEST_F(FlashTest, TheFrameClockIsTheHostsSoRedrawsRepeat) {
    // The plot frame shows the date and time of the host's calendar clock,
    // which the headless host holds still: a redraw gives the same pixels
    // however long the test took (a real clock turning to the next minute
    // between a picture and its redraw used to fail the comparisons here
    // on a loaded machine), and another time gives another picture.
    ASSERT_TRUE(SWITCH.DATETIME);
    const auto before = pixels();
    SHOACT(false);
    EXPECT_EQ(pixels(), before);
    staged.fixed_time += 3600 + 60;
    SHOACT(false);
    EXPECT_NE(pixels(), before);
}

TEST_F(FlashTest, AFullListKeepsItsEntries) {
    // No slot is free for a curve: Flash computes nothing and ends at once.
    for (int k = 2; k <= kMaxSpec; ++k) SPCLST.SPNAME(k) = "entry " + std::to_string(k);
    SPCLST.NSPEC = kMaxSpec;
    EXPECT_FALSE(flash({}));
    EXPECT_FALSE(SWITCH.FLASHON);
    EXPECT_EQ(SPCLST.SPNAME(kMaxSpec), "entry 128");
    // An invalid model ends Flash at once too, with the screen as it was.
    prepare();
    const auto before = pixels();
    FITCTL.MODEL() = 999;
    EXPECT_FALSE(flash({}));
    EXPECT_FALSE(SWITCH.FLASHON);
    EXPECT_EQ(SPCLST.NSPEC, 1);
    EXPECT_EQ(pixels(), before);
    // CALSER itself stores nothing into a full list.
    for (int k = 2; k <= kMaxSpec; ++k) SPCLST.SPNAME(k) = "entry " + std::to_string(k);
    SPCLST.NSPEC = kMaxSpec;
    FText<10> name("x");
    int level = 99999, ierr = 0;
    CALSER(3, name, 1.0f, 0.0f, 2.0f, 0, 0, 1, level, ierr);
    EXPECT_EQ(FLSTAT.FLLAST, kMaxSpec);
    EXPECT_EQ(SPCLST.SPNAME(kMaxSpec), "entry 128");
}

TEST_F(FlashTest, ClearAndBrowsingMoveTheShownCurve) {
    // A series of 11, Ctrl+Down steps to the second curve and sets the
    // varied entry to its value; Clear shows the last counted entry.
    EXPECT_TRUE(flash({129, 's', 137}));
    EXPECT_EQ(FLSTAT.FLCUR, 3);
    EXPECT_NEAR(PARVEC.PVVAL(shiftEntry()), -0.35f, 1e-5f);
    prepare();
    EXPECT_TRUE(flash({129, 's', 'c'}));
    EXPECT_EQ(FLSTAT.FLCUR, 1);
    EXPECT_EQ(FLSTAT.FLLAST, 1);
    // Keep after Clear: no curve is shown, nothing is added (the cleared
    // series' first curve used to become an entry).
    prepare();
    static std::vector<std::string> shown;
    shown.clear();
    MSGTAP.errmsg = [](std::string_view t) { shown.emplace_back(t); };
    EXPECT_FALSE(flash({129, 's', 'c', 'k', 27, 'y'}));
    MSGTAP = MessageTap{};
    EXPECT_EQ(SPCLST.NSPEC, 1);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "No theoretical spectrum is shown to keep."),
              shown.end());
}
}  // namespace

namespace {
class CalserTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        MAKTAB(-1);
        MAKVEC();
        // A baseline of 0.01 in the plotted scale of this entry: -(0.01 x area x 100 / base).
        for (int k = 1; k <= PARVEC.PVNUM; ++k)
            if (PARVEC.PVKIND(k) == kPvBase) PARVEC.PVVAL(k) = -0.04f;
    }
    // CALSER on site 1's isomer shift; returns IERR.
    int series(int nser, real val, real lo, real hi, int& level) {
        const int k = shiftEntry();
        int ierr = 0;
        CALSER(nser, PARVEC.PVNAME(k), val, lo, hi, PARVEC.PVKIND(k), PARVEC.PVID(k), k, level,
               ierr);
        return ierr;
    }
};

TEST_F(CalserTest, SeriesValuesAndSlots) {
    struct Case {
        int nser;
        real val, lo, hi;
        std::vector<real> values;
    };
    const Case cases[] = {
        {1, 0.4f, -0.5f, 1.0f, {0.4f}},
        {3, 0.4f, 0.6f, 0.0f, {0.6f, 0.3f, 0.0f}},  // downwards
        {3, 0.4f, 0.3f, 0.3f, {0.3f, 0.3f, 0.3f}},  // equal bounds
        {0, 0.4f, 0.0f, 1.0f, {}},
    };
    for (const Case& c : cases) {
        int level = 0;
        ASSERT_EQ(series(c.nser, c.val, c.lo, c.hi, level), 0);
        ASSERT_EQ(FLSTAT.FLLAST, 1 + int(c.values.size())) << c.nser;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_NEAR(FLSTAT.FLPVAL(int(i) + 2), c.values[i], 1e-6f);
            EXPECT_EQ(FLSTAT.FLPIDX(int(i) + 2), shiftEntry());
        }
        EXPECT_EQ(level, c.nser >= 2 ? kPvLocal : 0);
        EXPECT_EQ(SPCLST.NSPEC, 1);
    }
    // Equal bounds: identical curves.
    for (int i = 1; i <= 256; ++i) ASSERT_EQ(SPCLST.Y(i, 2), SPCLST.Y(i, 3));
}

TEST_F(CalserTest, TheTrueValueReproducesTheDataAndCodesComeBack) {
    PARTAB.AFRPAR.KON(1, 1) = 0;  // a fixed area fraction stays fixed
    PARTAB.BASPAR.KON(1, 1) = 0;  // a fixed baseline comes back free
    int level = 0;
    ASSERT_EQ(series(1, 0.3f, 0.0f, 1.0f, level), 0);
    for (int i = 1; i <= 256; ++i)
        ASSERT_NEAR(SPCLST.Y(i, 2), FITTAB.TDATA(i, 1) + 0.01f, 1e-6f) << i;
    EXPECT_EQ(SPCLST.IHDR(10, 2), 103);
    EXPECT_EQ(PARTAB.AFRPAR.KON(1, 1), 0);
    EXPECT_EQ(PARTAB.BASPAR.KON(1, 1), 101);
    // A free area fraction gets its own code back.
    PARTAB.AFRPAR.KON(1, 1) = 101;
    ASSERT_EQ(series(1, 0.3f, 0.0f, 1.0f, level), 0);
    EXPECT_EQ(PARTAB.AFRPAR.KON(1, 1), 101);
}

// A series whose site spectrum is not a number stores no curve: the series
// stops with the site evaluation's message (model and site named), the list
// and the fit status word as they were.  Values that are not numbers, and
// bounds that make one, for one curve and for a series (a value out of the
// window, infinite, is a flat spectrum and is stored).
std::vector<std::string> gPhys;
void recordPhys(const char* text) { gPhys.emplace_back(text); }

TEST_F(CalserTest, ACurveThatIsNotANumberIsNotStored) {
    const real nan = std::numeric_limits<real>::quiet_NaN();
    const real inf = std::numeric_limits<real>::infinity();
    struct Case {
        int nser;
        real val, lo, hi;
    };
    const Case cases[] = {{1, nan, 0.0f, 1.0f}, {3, 0.3f, nan, 1.0f}, {3, 0.3f, 0.0f, inf},
                          {3, 0.3f, -inf, inf}, {2, 0.3f, inf, 0.0f}};
    physSetMessageHandler(recordPhys);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nser << ' ' << c.val << ' ' << c.lo << ' ' << c.hi);
        gPhys.clear();
        physRearmMessages();
        FITSTA.FITSTA = kFsLimit;  // what an earlier fit left
        const int nspec = SPCLST.NSPEC;
        int level = 0;
        EXPECT_NE(series(c.nser, c.val, c.lo, c.hi, level), 0);
        EXPECT_EQ(FLSTAT.FLLAST, nspec);  // no curve after the list's own entries
        EXPECT_EQ(SPCLST.NSPEC, nspec);
        EXPECT_EQ(FITSTA.FITSTA, kFsLimit);
        bool named = false;
        for (const std::string& m : gPhys) named = named || m.find("site 1") != std::string::npos;
        EXPECT_TRUE(named);
        // The next good series computes the site again and stores its curve.
        ASSERT_EQ(series(1, 0.3f, 0.0f, 1.0f, level), 0);
        ASSERT_EQ(FLSTAT.FLLAST, nspec + 1);
        for (int i = 1; i <= 256; ++i) ASSERT_TRUE(std::isfinite(SPCLST.Y(i, nspec + 1))) << i;
    }
    physSetMessageHandler(nullptr);
}
}  // namespace

// A resize or Alt+R while the explorer waits for a value draws its screen
// again: after Alt+R (the picture damaged as the key is taken) the picture
// as it was; after a resize, what the explorer draws when it starts at the
// new size (not the old picture scaled, not the main screen).
TEST_F(FlashTest, AltRAndAResizeDrawTheExplorerAgain) {
    constexpr std::uint32_t kJunk = 0x123456u;
    constexpr int kAltR = -1, kResize = -2;
    const int w = 1000, h = 600;
    // The explorer run until it waits with its keys used up; STAGE (Alt+R
    // or the resize) handed out at its first wait; the picture then, a copy
    // with colours only.
    auto seen = [&](std::vector<int> stage, bool resizedFirst) {
        prepare();
        staged.pressCode = [&](int c) {
            if (c == kAltR) {
                staged.pressKey('R', 0, kModAlt);
            } else if (c == kResize) {
                HostEvent r;
                r.kind = HostEvent::Resize;
                r.x = w;
                r.y = h;
                staged.push(r);
            } else {
                stagedPress(c);
            }
        };
        if (resizedFirst) {
            staged.pressCode(kResize);
            EXPECT_TRUE(runDry([] { ZKeyRead(); }));
        }
        staged.on_take = [&](const HostEvent& ev) {
            if (ev.kind == HostEvent::KeyDown && ev.vk == 'R')
                for (std::uint32_t& p : staged.framebuffer().px) p = kJunk;
        };
        staged.stages.clear();
        staged.stages.push_back(stage);
        EXPECT_TRUE(runDry([] { ANALYZE(1); }));
        staged.on_take = nullptr;
        std::vector<std::uint32_t> px = pixels();
        for (std::uint32_t& p : px) p &= 0xFFFFFFu;
        return px;
    };
    auto sameShare = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        if (a.size() != b.size() || a.empty()) return 0.0;
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] == b[i];
        return double(n) / double(a.size());
    };
    const std::vector<std::uint32_t> plain = seen({}, false);
    const std::vector<std::uint32_t> altR = seen({kAltR}, false);
    EXPECT_GT(sameShare(plain, altR), 0.995) << "Alt+R";
    const std::vector<std::uint32_t> fresh = seen({}, true);
    const std::vector<std::uint32_t> resized = seen({kResize}, false);
    // (the explorer's windows and its input row keep the rows they were
    // opened in, where a fresh start puts them under the new bottom row: the
    // lowest rows differ, 3 % of the pixels; the main screen drawn instead
    // of the explorer's picture differs in 10 %)
    EXPECT_GT(sameShare(fresh, resized), 0.95) << "resize";
}

// A resize of the window or Alt+R while a fit runs (its report polls for
// keys): the fit's plot and panel are drawn again at the window's size and
// the fit goes on to the same result; with the window hidden only the last
// pass draws its data.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "screenlib/text/zkey.h"
#include "shellkit/plotmsg.h"
#include "screenlib/text/zstate.h"

namespace {
constexpr std::uint32_t kJunk = 0x123456u;

struct FitOutcome {
    std::vector<real> values;
    real rchmin = 0;
    int evaluations = 0, status = 0;
};
}  // namespace

class FitResize : public FitTest {
protected:
    void SetUp() override {
        FitTest::SetUp();
        ZStateReset();
        startScreens(true);  // the fit's plot in the graphics window
        host().throw_when_starved = false;
    }
    FitOutcome fit(const std::function<void()>& before) {
        freshTables();
        doublet();
        FITCTL.METHOD() = 2;
        before();
        DOFIT(3);
        FitOutcome o;
        for (int i = 1; i <= 4; ++i) o.values.push_back(PARTAB.LOCPAR.VAL(i, 1));
        o.values.push_back(PARTAB.AFRPAR.VAL(1, 1));
        o.rchmin = PARWRK.RCHMIN;
        o.evaluations = PARWRK.NEVGL;
        o.status = FITSTA.FITSTA;
        return o;
    }
    void resize(int w, int h) {
        HostEvent r;
        r.kind = HostEvent::Resize;
        r.x = w;
        r.y = h;
        host().push(r);
    }
    std::vector<std::uint32_t> pixels() {
        std::vector<std::uint32_t> px = host().framebuffer().px;
        for (std::uint32_t& p : px) p &= 0xFFFFFFu;
        return px;
    }
    // (copies of their own: neither is the framebuffer drawn on meanwhile)
    static double sameShare(std::vector<std::uint32_t> a, std::vector<std::uint32_t> b) {
        if (a.size() != b.size() || a.empty()) return 0.0;
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] == b[i];
        return double(n) / double(a.size());
    }
    std::vector<std::string> rows() {
        std::vector<std::string> v;
        for (int r = 2; r <= TXTSCR.ROWS; ++r) v.push_back(row(r, 1, TXTSCR.COLUMNS));
        return v;
    }
};

TEST_F(FitResize, ResizeAndAltRDuringAFitRedrawAndLeaveTheResult) {
    const FitOutcome plain = fit([] {});
    ASSERT_EQ(plain.status, 0);
    for (auto [w, h] : {std::pair{1000, 600}, std::pair{1240, 860}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // The picture at the fit's first report (a pointer move it polls
        // marks the moment): the fit started at the new size ...
        std::vector<std::uint32_t> fresh, resizedShot;
        std::vector<std::string> freshRows, resizedRows;
        auto marker = [this] {
            HostEvent m;
            m.kind = HostEvent::MouseMove;
            m.x = m.y = 5;
            host().push(m);
        };
        const FitOutcome atSize = fit([&] {
            resize(w, h);
            ZKeyPoll();
            marker();
            host().on_take = [&](const HostEvent& ev) {
                if (ev.kind != HostEvent::MouseMove || !fresh.empty()) return;
                fresh = pixels();
                freshRows = rows();
            };
        });
        // ... and the window resized while the fit's first report polls
        // (after an Alt+R the poll takes), the picture damaged just before
        // (a picture scaled from the old one would show it).
        const FitOutcome resized = fit([&, w = w, h = h] {
            host().pressKey('R', 0, kModAlt);
            host().on_take = [&, w, h](const HostEvent& ev) {
                if (ev.kind == HostEvent::KeyDown && ev.vk == 'R') {
                    resize(w, h);
                    marker();
                } else if (ev.kind == HostEvent::Resize) {
                    for (std::uint32_t& p : host().framebuffer().px) p = kJunk;
                } else if (ev.kind == HostEvent::MouseMove && resizedShot.empty()) {
                    resizedShot = pixels();
                    resizedRows = rows();
                }
            };
        });
        host().on_take = nullptr;
        for (const FitOutcome& o : {atSize, resized}) {
            EXPECT_EQ(o.values, plain.values);
            EXPECT_EQ(o.rchmin, plain.rchmin);
            EXPECT_EQ(o.evaluations, plain.evaluations);
            EXPECT_EQ(o.status, plain.status);
        }
        EXPECT_GT(host().framebuffer().width, w - 80);
        ASSERT_FALSE(fresh.empty());
        ASSERT_FALSE(resizedShot.empty());
        EXPECT_GT(sameShare(fresh, resizedShot), 0.995) << "the plot drawn at the new size";
        EXPECT_EQ(resizedRows, freshRows) << "the panel where the new size puts it";
    }
    // Alt+R while the fit polls: a picture damaged meanwhile is replaced.
    const FitOutcome redrawn = fit([&] {
        host().pressKey('R', 0, kModAlt);
        host().on_take = [this](const HostEvent& ev) {
            if (ev.kind != HostEvent::KeyDown || ev.vk != 'R') return;
            for (std::uint32_t& p : host().framebuffer().px) p = kJunk;
        };
    });
    host().on_take = nullptr;
    EXPECT_EQ(redrawn.values, plain.values);
    EXPECT_EQ(redrawn.rchmin, plain.rchmin);
    std::size_t junk = 0;
    for (std::uint32_t p : pixels()) junk += p == kJunk;
    EXPECT_LT(double(junk) / double(pixels().size()), 0.02) << "the damaged picture stays";
}

// With the window hidden a fit draws no pass's data, but the picture it
// leaves is the one the last pass left: that pass's data (the Monte Carlo
// spectrum of the last pass, as the same fit draws it with the window shown)
// and then the plot's "Calculating...".  Counted through the plot messages,
// which every data plot of a fit says once.
namespace {
std::vector<std::vector<real>> gPlotted;  // the data of each plot said
void notePlot(std::string_view text, bool) {
    if (text != "Calculating...") return;
    gPlotted.emplace_back(&FITTAB.TDATA(1, 1), &FITTAB.TDATA(1, 1) + 256);
}
}  // namespace

TEST_F(FitResize, AHiddenWindowDrawsOnlyTheLastPassData) {
    struct Case {
        int passes;
        bool monte;
    };
    for (const Case c : {Case{0, false}, Case{3, false}, Case{12, true}}) {
        SCOPED_TRACE(std::to_string(c.passes) + (c.monte ? " Monte Carlo passes" : " passes"));
        std::vector<real> lastShown;
        for (const bool shown : {true, false}) {
            freshTables();
            doublet();
            CFGPTH.MONTE = "monte.out";
            FITCTL.METHOD() = 2;
            FITCTL(kFcEvalGlo) = 3;
            FITCTL(kFcPasses) = c.passes;
            FITCTL(kFcMonte) = c.monte ? 1 : 0;
            if (!shown) host().hideWindow();
            gPlotted.clear();
            plotSetMessageHook(notePlot);
            DOFIT(3);
            plotSetMessageHook(nullptr);
            host().showWindow();
            ASSERT_EQ(FITSTA.FITSTA, 0);
            ASSERT_FALSE(gPlotted.empty());
            if (shown) {
                EXPECT_EQ(gPlotted.size(), std::size_t(c.passes + 1));
                lastShown = gPlotted.back();
            } else {
                EXPECT_EQ(gPlotted.size(), 1u);
                EXPECT_TRUE(gPlotted.back() == lastShown);
            }
        }
    }
}

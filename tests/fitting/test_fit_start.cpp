// What a fit writes back where it takes no step or evaluates nothing: a
// limit of 0 or below keeps the start values (put into the bounds by every
// bounded method, as they were for method -2) evaluated there and says the
// limit stopped it; a small limit ends at a point it evaluated, no higher
// than the start; a fit in which no evaluation gives a number changes
// nothing and says why; an aborted fit keeps a point it evaluated.
// Whatever the fit writes, its reported chi-squared is that of the written
// values.  And how a fit ends against its bounds and its limit (FitBounds).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitting/calopt.h"
#include "valley.h"
#include "shellkit/message.h"

namespace {
std::vector<std::string> gShown;

std::string slurp(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<unsigned char> partabBytes() {
    std::vector<unsigned char> b(sizeof(PARTAB));
    std::memcpy(b.data(), static_cast<const void*>(&PARTAB), sizeof(PARTAB));
    return b;
}

// Where a drawn start value lies against its bounds.
enum class Place { kInside, kOnLower, kOnUpper, kBelow, kAbove };
}  // namespace

class FitStart : public FitTest {
protected:
    void SetUp() override {
        FitTest::SetUp();
        gShown.clear();
        MSGTAP = MessageTap{};
        MSGTAP.message = [](std::string_view t) { gShown.emplace_back(t); };
        MSGTAP.errmsg = [](std::string_view t) { gShown.emplace_back(t); };
    }
    void TearDown() override {
        MSGTAP = MessageTap{};
        FitTest::TearDown();
    }
    static bool shown(const std::string& part) {
        for (const auto& m : gShown)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
    static std::string title() { return std::string(PARTAB.PARTTL(3).view()); }

    // A model-3 doublet (centre, splitting, width; the second width tied to
    // the first) on one spectrum, or on two where the second has a free
    // global area (the global-area level inside every local evaluation).
    void problem(bool nested) {
        freshTables();
        FITCTL.MODEL() = 3;
        addSpectrum(1, 256, 128.5f, 0.06f, 0.01f);
        if (nested) addSpectrum(2, 256, 120.5f, 0.05f, 0.01f);
        addSite(1, {0.3f, 1.2f, 0.3f, 0.3f}, 2.0f);
        PARTAB.BASPAR.VAL(1, 1) = 1.0f;
        if (nested) {
            PARTAB.BASPAR.VAL(1, 2) = 1.0f;
            setPar(PARTAB.GARPAR, 1, 2, 0.8f, 0.3f, 1.5f, 201, 1.0f, "garea");
        }
        synthesise();
        bounds(1, 1, -0.5f, 1.0f);
        bounds(2, 1, 0.5f, 2.0f);
        bounds(3, 1, 0.15f, 0.8f);
        bounds(4, 1, 0.15f, 0.8f);
        PARTAB.LOCPAR.KON(4, 1) = 103;
        PARTAB.LOCPAR.VAL(1, 1) = 0.25f;
        PARTAB.LOCPAR.VAL(2, 1) = 1.3f;
        if (nested) PARTAB.GARPAR.VAL(1, 2) = 1.0f;
        PARTAB.BASPAR.VAL(1, 1) = 0.95f;
        if (nested) PARTAB.BASPAR.VAL(1, 2) = 0.95f;
    }

    // The free nonlinear entries of the problem: value, bounds.
    struct Entry {
        real* val;
        real lo, hi;
        bool local;  // a local parameter (else the global area)
    };
    static std::vector<Entry> entries(bool nested) {
        std::vector<Entry> e;
        for (int i = 1; i <= 3; ++i)
            e.push_back(
                {&PARTAB.LOCPAR.VAL(i, 1), PARTAB.LOCPAR.LOW(i, 1), PARTAB.LOCPAR.UPP(i, 1), true});
        if (nested)
            e.push_back({&PARTAB.GARPAR.VAL(1, 2), PARTAB.GARPAR.LOW(1, 2), PARTAB.GARPAR.UPP(1, 2),
                         false});
        return e;
    }
};

TEST_F(FitStart, AFitWithoutStepsOrWithFewKeepsAPointItEvaluated) {
    // Drawn: the method, one or two spectra (with the global-area level),
    // the level whose limit is drawn, the limit (0, below 0, 1 or 2), Monte
    // Carlo or annealing passes, and for every free nonlinear entry its start
    // inside, on a bound, or outside it by a hair to a million spans.
    std::mt19937 rng(4242);
    const int methods[] = {1, 2, -2, 3, 5};
    const int limits[] = {0, -1, -100000, 1, 2};
    const double outside[] = {1.0e-6, 0.1, 1.0, 10.0, 1.0e6};
    int kept = 0, small = 0;
    for (int draw = 0; draw < 120; ++draw) {
        const int method = methods[rng() % 5];
        const bool nested = rng() % 2 == 0;
        const bool areaLevel = nested && rng() % 3 == 0;  // the limit on the global-area level
        const int limit = limits[rng() % 5];
        const int passes = rng() % 6 == 0 ? 2 : 0;
        const bool monte = passes > 0 && rng() % 2 == 0;
        problem(nested);
        FITCTL.METHOD() = method;
        FITCTL(kFcEvalLoc) = areaLevel ? 4000 : limit;
        FITCTL(kFcEvalArea) = areaLevel ? limit : 10;
        FITCTL(kFcPasses) = passes;
        FITCTL(kFcMonte) = monte ? 1 : 0;
        CFGPTH.MONTE = "monte.out";
        std::ostringstream what;
        what << "draw " << draw << " method " << method << (nested ? " two spectra" : " one")
             << (areaLevel ? " global-area limit " : " local limit ") << limit << " passes "
             << passes << (monte ? " Monte Carlo" : "");
        std::vector<Entry> e = entries(nested);
        std::vector<real> start, expect;
        for (const Entry& en : e) {
            const real span = en.hi - en.lo;
            real v = en.lo + span * real(0.1 + 0.8 * std::uniform_real_distribution<>(0, 1)(rng));
            switch (static_cast<Place>(rng() % 5)) {
                case Place::kInside:
                    break;
                case Place::kOnLower:
                    v = en.lo;
                    break;
                case Place::kOnUpper:
                    v = en.hi;
                    break;
                case Place::kBelow:
                    v = real(en.lo - span * outside[rng() % 5]);
                    break;
                case Place::kAbove:
                    v = real(en.hi + span * outside[rng() % 5]);
                    break;
            }
            *en.val = v;
            start.push_back(v);
            expect.push_back(method == -2 ? v : std::clamp(v, en.lo, en.hi));
            what << ' ' << v;
        }
        SCOPED_TRACE(what.str());
        gShown.clear();
        DOFIT(3);
        ASSERT_LT(FITSTA.FITSTA, 2) << (gShown.empty() ? "(no message)" : gShown.front());
        // Whatever was written was evaluated: the chi-squared reported is
        // that of the written values.
        const double said = reportedChi2();
        const double own = chi2OfTables();
        EXPECT_NEAR(said, own, 1.0e-3 * own + 1.0e-3);
        e = entries(nested);
        if (method != -2)
            for (const Entry& en : e) {
                EXPECT_GE(*en.val, en.lo);
                EXPECT_LE(*en.val, en.hi);
            }
        const bool labelled = title().find("LIMIT REACHED") != std::string::npos;
        EXPECT_EQ(labelled, FITSTA.FITSTA == kFsLimit);
        EXPECT_EQ(labelled, shown("evaluation limit stopped the fit"));
        if (limit > 0) {
            // A few steps: no higher than the start, evaluated alone (where
            // the local level has the limit: an inner level's few steps
            // change the outer level's path).
            ++small;
            if (areaLevel) continue;
            problem(nested);
            FITCTL.METHOD() = method;
            FITCTL(kFcEvalLoc) = areaLevel ? 4000 : 0;
            FITCTL(kFcEvalArea) = areaLevel ? 0 : 10;
            std::vector<Entry> s = entries(nested);
            for (std::size_t i = 0; i < s.size(); ++i) *s[i].val = start[i];
            DOFIT(3);
            ASSERT_EQ(FITSTA.FITSTA, kFsLimit);
            EXPECT_LE(said, reportedChi2() * (1.0 + 1.0e-5) + 1.0e-3);
            continue;
        }
        ++kept;
        // No step allowed on that level: its entries keep their start (put
        // into the bounds but for method -2), and the limit is said.
        EXPECT_EQ(FITSTA.FITSTA, kFsLimit);
        EXPECT_TRUE(labelled) << title();
        EXPECT_NE(slurp("fitout.spi").find("LIMIT REACHED"), std::string::npos);
        if (passes > 0 && !monte) continue;  // the annealing passes start elsewhere
        for (std::size_t i = 0; i < e.size(); ++i) {
            if (e[i].local == areaLevel) continue;  // the other level moves
            EXPECT_EQ(*e[i].val, expect[i]) << i;
        }
    }
    EXPECT_GT(kept, 40);
    EXPECT_GT(small, 20);
}

namespace {
// A level objective that never gives a number (a model that cannot be
// evaluated anywhere): it counts its calls and keeps no best value.
int gCalls = 0;
void nowhere5(int M, int, FView1<real>, int& NF, FView1<real> R, FView1<int4>, FView1<real>,
              void*) {
    ++gCalls;
    for (int i = 1; i <= M; ++i) R(i) = std::numeric_limits<real>::quiet_NaN();
    NF = 0;
}
void nowhere1(FView1<real>, int, FView1<const real>, FView1<const real>, real& F) {
    ++gCalls;
    F = kRealMax;
}
void nowhere2(int M, int, real*, real* FVEC, int& IFLAG) {
    ++gCalls;
    for (int i = 0; i < M; ++i) FVEC[i] = std::numeric_limits<real>::quiet_NaN();
    IFLAG = -1;
}
}  // namespace

TEST_F(FitStart, ALevelThatEvaluatedNothingOffersNoValueAndTheFitChangesNothing) {
    // A level whose every evaluation fails has no result: the level above
    // must not keep it as a point it evaluated.  Every method, limits from
    // none to many, starts inside and outside the box: the level's value
    // is the largest real (never below any value the level above keeps),
    // its residuals are not those of a fit, and its end point is its start
    // (put into the box but for method -2).
    std::mt19937 rng(9);
    for (int draw = 0; draw < 60; ++draw) {
        const int method = std::array<int, 5>{1, 2, -2, 3, 5}[rng() % 5];
        const int limit = std::array<int, 5>{0, -4, 1, 5, 200}[rng() % 5];
        Arr1<real, 2> x, lo, hi, xw;
        Arr1<real, 8> fvec;
        lo.fill(-1.0f);
        hi.fill(2.0f);
        for (int i = 1; i <= 2; ++i)
            x(i) = std::array<real, 5>{0.5f, -1.0f, 2.0f, -30.0f, 1.0e6f}[rng() % 5];
        SCOPED_TRACE(::testing::Message() << "method " << method << " limit " << limit << " start "
                                          << x(1) << ' ' << x(2));
        fvec.fill(0.0f);
        real f = 0.0f;
        int ierr = 0;
        gCalls = 0;
        FITSTA.FITSTA = 0;
        CALOPT(2, FView1<const real>(x), FView1<const real>(lo), FView1<const real>(hi), 8, limit,
               3, method, nowhere1, nowhere2, nullptr, nullptr, nowhere5, FView1<real>(xw), f,
               FView1<real>(fvec), ierr);
        EXPECT_GT(gCalls, 0);
        EXPECT_GE(f, 1.7e38f);
        EXPECT_GE(PARWRK.BSTGA, 1.7e38f);
        double chi = 0.0;
        for (int i = 1; i <= 8; ++i) chi += double(fvec(i)) * fvec(i);
        EXPECT_GT(chi, 1.0e30);
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(xw(i), method == -2 ? x(i) : std::clamp(x(i), lo(i), hi(i))) << i;
        }
    }
    // The whole fit: a channel of 1e30 overflows chi-squared at every
    // point; every method, every kind of limit, one or two spectra, starts
    // inside or outside the bounds.  The fit ends failed with a message and
    // leaves the tables and the parameter file as they were.
    for (int draw = 0; draw < 30; ++draw) {
        const int method = std::array<int, 5>{1, 2, -2, 3, 5}[rng() % 5];
        const bool nested = rng() % 2 == 0;
        const int limit = std::array<int, 5>{0, -3, 1, 2, 4000}[rng() % 5];
        const bool out = rng() % 2 == 0;
        SCOPED_TRACE(::testing::Message()
                     << "method " << method << " limit " << limit
                     << (nested ? " two spectra" : " one") << (out ? " start outside" : ""));
        problem(nested);
        FITCTL.METHOD() = method;
        FITCTL(kFcEvalLoc) = limit;
        if (out) PARTAB.LOCPAR.VAL(3, 1) = 0.05f;
        FITTAB.TMEAS(30, 1) = 1e30f;
        FITTAB.TDATA(30, 1) = 1e30f;
        std::ofstream("fitout.spi") << "the previous result\n";
        const auto before = partabBytes();
        gShown.clear();
        DOFIT(3);
        EXPECT_EQ(FITSTA.FITSTA, kFsError);
        EXPECT_TRUE(shown("No evaluation of the fit gave a number"))
            << (gShown.empty() ? "(no message)" : gShown.front());
        EXPECT_EQ(std::memcmp(before.data(), partabBytes().data(), before.size()), 0);
        EXPECT_EQ(slurp("fitout.spi"), "the previous result\n");
    }
}

// The ends a physicist reads against the bounds and the limit: a fit whose
// minimum lies on bounds (the width's lower, the splitting's upper) ends on
// them at that minimum with no label, whatever the method; method -2,
// which keeps no bounds, ends at the minimum without them.  A fit stopped
// by its limit away from the minimum says LIMIT REACHED; one stopped at it
// does not.
class FitBounds : public FitStart {
protected:
    // The doublet (width 0.3, splitting 1.2 in the data) with the width
    // held above 0.36 and the splitting below 1.1: the minimum in the box
    // lies on both bounds.  Noise of realisation SEED.
    void onBounds(int method, int seed) {
        freshTables();
        RMARIN_SEED(1802 + seed, 9373);
        doublet();
        bounds(2, 1, 0.5f, kSplitHi);
        bounds(3, 1, kWidthLo, 0.8f);
        bounds(4, 1, kWidthLo, 0.8f);
        PARTAB.LOCPAR.VAL(2, 1) = 0.9f;
        PARTAB.LOCPAR.VAL(3, 1) = 0.55f;
        PARTAB.LOCPAR.VAL(4, 1) = 0.55f;
        FITCTL.METHOD() = method;
    }
    // The lowest chi-squared of the box (the splitting and width held on
    // their bounds, the rest fitted) or, for method -2, of no bounds.
    double reference(int method, int seed) {
        onBounds(5, seed);
        if (method == -2) {
            bounds(2, 1, 0.5f, 2.0f);
            bounds(3, 1, 0.15f, 0.8f);
            bounds(4, 1, 0.15f, 0.8f);
        } else {
            PARTAB.LOCPAR.KON(2, 1) = 0;
            PARTAB.LOCPAR.VAL(2, 1) = kSplitHi;
            PARTAB.LOCPAR.KON(3, 1) = 0;
            PARTAB.LOCPAR.VAL(3, 1) = kWidthLo;
            PARTAB.LOCPAR.VAL(4, 1) = kWidthLo;
        }
        DOFIT(3);
        EXPECT_EQ(FITSTA.FITSTA, 0);
        return reportedChi2();
    }
    static bool label() {
        return title().find("LIMIT REACHED") != std::string::npos ||
               title().find("NOT CONVERGED") != std::string::npos;
    }
    static constexpr real kSplitHi = 1.1f;
    static constexpr real kWidthLo = 0.36f;
};

TEST_F(FitBounds, AMinimumOnBoundsEndsOnThemWithoutALabel) {
    // Drawn: the realisation, the method, the start in the basin of the
    // minimum (the centre within 0.15 of the data's, the splitting above
    // 0.8: from further off a doublet can end with one line on both of the
    // data's, another minimum) and the width anywhere, on its bounds too.
    std::mt19937 rng(31);
    std::vector<double> best[2];  // per realisation: with bounds, without
    for (int seed = 0; seed < 4; ++seed) {
        best[0].push_back(reference(5, seed));
        best[1].push_back(reference(-2, seed));
    }
    for (int draw = 0; draw < 40; ++draw) {
        const int seed = int(rng() % 4);
        const int method = std::array<int, 5>{1, 2, -2, 3, 5}[rng() % 5];
        onBounds(method, seed);
        const auto in = [&](real lo, real hi) {
            const unsigned k = rng() % 6;
            return k == 0   ? lo
                   : k == 1 ? hi
                            : real(lo + (hi - lo) * std::uniform_real_distribution<>(0, 1)(rng));
        };
        PARTAB.LOCPAR.VAL(1, 1) = in(0.15f, 0.45f);
        PARTAB.LOCPAR.VAL(2, 1) = in(0.8f, kSplitHi);
        PARTAB.LOCPAR.VAL(3, 1) = PARTAB.LOCPAR.VAL(4, 1) = in(kWidthLo, 0.8f);
        SCOPED_TRACE(::testing::Message()
                     << "realisation " << seed << " method " << method << " start "
                     << PARTAB.LOCPAR.VAL(1, 1) << ' ' << PARTAB.LOCPAR.VAL(2, 1) << ' '
                     << PARTAB.LOCPAR.VAL(3, 1));
        gShown.clear();
        DOFIT(3);
        EXPECT_EQ(FITSTA.FITSTA, 0);
        EXPECT_FALSE(label()) << title();
        EXPECT_FALSE(shown("Warning")) << gShown.front();
        const double above = reportedChi2() - best[method == -2 ? 1 : 0][std::size_t(seed)];
        EXPECT_LT(std::fabs(above), 0.05) << above;
        EXPECT_NEAR(reportedChi2(), chi2OfTables(), 1.0e-3 * reportedChi2());
        const real split = PARTAB.LOCPAR.VAL(2, 1), width = PARTAB.LOCPAR.VAL(3, 1);
        if (method == -2) {
            // no bounds: past them, at the minimum of the data
            EXPECT_GT(split, kSplitHi + 0.05f);
            EXPECT_LT(width, kWidthLo - 0.01f);
        } else {
            EXPECT_LE(split, kSplitHi);
            EXPECT_GE(width, kWidthLo);
            EXPECT_NEAR(split, kSplitHi, 1.0e-3f);
            EXPECT_NEAR(width, kWidthLo, 1.0e-3f);
        }
    }
}

TEST_F(FitBounds, TheLimitIsSaidAwayFromABoundMinimumAndNotAtIt) {
    // A ladder of local limits per method on the problem above: a result
    // more than 1 above the box's minimum says the limit stopped it
    // (status, title, message), one within 0.05 of it says nothing.
    int atMinimum = 0, away = 0;
    for (int method : {1, 2, -2, 3, 5}) {
        const double best = reference(method, 0);
        for (int limit : {2, 3, 4, 6, 8, 11, 15, 20, 27, 36, 48, 64, 85}) {
            SCOPED_TRACE(::testing::Message() << "method " << method << " limit " << limit);
            onBounds(method, 0);
            FITCTL(kFcEvalLoc) = limit;
            gShown.clear();
            DOFIT(3);
            const double above = reportedChi2() - best;
            const bool limited = title().find("LIMIT REACHED") != std::string::npos;
            EXPECT_EQ(limited, FITSTA.FITSTA == kFsLimit);
            EXPECT_EQ(limited, shown("evaluation limit stopped the fit"));
            if (method != -2) {
                EXPECT_LE(PARTAB.LOCPAR.VAL(2, 1), kSplitHi);
                EXPECT_GE(PARTAB.LOCPAR.VAL(3, 1), kWidthLo);
            }
            if (above < 0.05) {
                ++atMinimum;
                EXPECT_FALSE(label()) << above << ' ' << title();
            } else if (above > 1.0) {
                ++away;
                EXPECT_TRUE(limited) << above << ' ' << title();
            }
        }
    }
    EXPECT_GT(atMinimum, 10);
    EXPECT_GT(away, 10);
}

TEST_F(FitStart, AnAbortedFitKeepsAPointItEvaluated) {
    // The fit aborted from the in-fit menu at the first report (after the
    // first local evaluation), with a local limit of none, one or many:
    // every method, starts inside and outside the bounds, one or two
    // spectra.  What is written was evaluated, lies in the box for a bounded
    // method, and the status says the fit was aborted.
    std::mt19937 rng(5);
    for (int draw = 0; draw < 30; ++draw) {
        const int method = std::array<int, 5>{1, 2, -2, 3, 5}[draw % 5];
        const bool nested = rng() % 2 == 0;
        const bool out = draw % 2 == 0;
        problem(nested);
        FITCTL.METHOD() = method;
        FITCTL(kFcRepLoc) = 1;
        FITCTL(kFcEvalLoc) = std::array<int, 3>{0, 1, 4000}[draw / 10];
        if (out) PARTAB.LOCPAR.VAL(2, 1) = 2.6f;
        SCOPED_TRACE(::testing::Message()
                     << "method " << method << " limit " << FITCTL(kFcEvalLoc)
                     << (nested ? " two spectra" : " one") << (out ? " start outside" : ""));
        press({'x', 'a', 'y'});
        gShown.clear();
        DOFIT(3);
        EXPECT_EQ(FITSTA.FITSTA, kFsAbort);
        EXPECT_NEAR(reportedChi2(), chi2OfTables(), 1.0e-3 * reportedChi2());
        const real start[3] = {0.25f, out ? (method == -2 ? 2.6f : 2.0f) : 1.3f, 0.3f};
        for (int i = 1; i <= 3; ++i) {
            if (method != -2) {
                EXPECT_GE(PARTAB.LOCPAR.VAL(i, 1), PARTAB.LOCPAR.LOW(i, 1)) << i;
                EXPECT_LE(PARTAB.LOCPAR.VAL(i, 1), PARTAB.LOCPAR.UPP(i, 1)) << i;
            }
            // no step allowed: the start, evaluated, then the abort
            if (FITCTL(kFcEvalLoc) == 0) {
                EXPECT_EQ(PARTAB.LOCPAR.VAL(i, 1), start[i - 1]) << i;
            }
        }
    }
}

// The valley of valley.h: gScale, val1, val2, val5 and the rest.
using namespace valley;

TEST_F(FitBounds, AValleyWhoseMinimumLiesOnABoundEndsThere) {
    // Method -2 ends at the valley's own minimum past the bound or says so.
    // The bounded library methods in valleys of every width, from starts
    // along the floor and off it, with room to converge or stopped on the
    // way by the limit: no end lies past the bound, an end without a label
    // lies within a unit of the box's minimum when the fit had room, a
    // labelled end lies more than 0.05 above it, and one the limit stopped
    // on the bound more than a unit above it says so.
    const real starts[][2] = {{-1.2f, 1.0f}, {-1.2f, 1.44f}, {0.0f, 2.0f}, {0.79f, 0.0f}};
    for (real scale : {10.0f, 30.0f, 100.0f, 300.0f})
        for (int method : {3, 5, -2})
            for (const auto& s : starts)
                for (int limit : {8, 20000}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "scale " << scale << " method " << method << " start " << s[0]
                                 << ' ' << s[1] << " limit " << limit);
                    gScale = scale;
                    Arr1<real, 2> x, lo, hi, xw;
                    Arr1<real, kValM> fvec;
                    x(1) = s[0];
                    x(2) = s[1];
                    lo.fill(-3.0f);
                    hi(1) = 0.8f;
                    hi(2) = 3.0f;
                    real f = 0.0f;
                    int ierr = 0;
                    FITSTA.FITSTA = 0;
                    FITCTL(kFcEvalArea) = limit;
                    CALOPT(2, FView1<const real>(x), FView1<const real>(lo), FView1<const real>(hi),
                           kValM, limit, 3, method, val1, val2, nullptr, nullptr, val5,
                           FView1<real>(xw), f, FView1<real>(fvec), ierr);
                    EXPECT_EQ(ierr, 0);
                    if (method == -2) {
                        // no bounds: within a unit of the valley's own minimum
                        const double above = double(PARWRK.BSTGA) - 1000.0;
                        if (caloptLevelEnd(3) != 0) {
                            EXPECT_GT(above, 0.05);
                        } else if (limit > 1000) {
                            EXPECT_LT(above, 1.0);
                        }
                        continue;
                    }
                    const double above = double(PARWRK.BSTGA) - 1000.04;
                    EXPECT_LE(BSTVEC.PBEST(1, 3, 3), 0.8f);
                    EXPECT_LE(xw(1), 0.8f);
                    const int end = caloptLevelEnd(3);
                    if (end != 0) {
                        EXPECT_GT(above, 0.05);
                    } else if (limit > 1000) {
                        EXPECT_LT(above, 1.0);
                    }
                    if (limit < 1000 && BSTVEC.PBEST(1, 3, 3) == 0.8f && above > 1.0) {
                        // stopped on the bound, away from the minimum
                        EXPECT_NE(end & kFitEndLimit, 0);
                    }
                }
}

TEST_F(FitStart, ANestedFitStoppedByItsLimitSaysSoAndOneAtItsMinimumDoesNot) {
    // Two spectra, the global-area level with room inside every local
    // evaluation, a ladder of local limits per method: a result more than 1
    // above the minimum says the limit stopped it, one within 0.05 of it
    // says nothing (the end check's own evaluations run the inner level in
    // full, whatever the outer limit).
    double best = 1.0e30;
    for (int method : {2, 3, 5}) {
        problem(true);
        FITCTL.METHOD() = method;
        FITCTL(kFcEvalArea) = 4000;
        DOFIT(3);
        ASSERT_EQ(FITSTA.FITSTA, 0) << method;
        best = std::min(best, reportedChi2());
    }
    int atMinimum = 0, away = 0;
    for (int method : {1, 2, -2, 3, 5})
        for (int limit : {2, 4, 7, 10, 14, 19, 25, 33, 45, 60, 80}) {
            SCOPED_TRACE(::testing::Message() << "method " << method << " local limit " << limit);
            problem(true);
            FITCTL.METHOD() = method;
            FITCTL(kFcEvalArea) = 4000;
            FITCTL(kFcEvalLoc) = limit;
            gShown.clear();
            DOFIT(3);
            const double above = reportedChi2() - best;
            const bool limited = title().find("LIMIT REACHED") != std::string::npos;
            EXPECT_EQ(limited, FITSTA.FITSTA == kFsLimit);
            EXPECT_EQ(limited, shown("evaluation limit stopped the fit"));
            if (above < 0.05) {
                ++atMinimum;
                EXPECT_FALSE(limited) << above;
                EXPECT_EQ(title().find("NOT CONVERGED"), std::string::npos) << above;
            } else if (above > 1.0) {
                ++away;
                EXPECT_TRUE(limited) << above;
            }
        }
    EXPECT_GT(atMinimum, 5);
    EXPECT_GT(away, 5);
}

TEST_F(FitBounds, AFitStoppedAtTheMinimumBesideItsBoundCarriesNoLabel) {
    // The valley held below x1 = 0.8 with its floor rising five times as
    // steeply away from (1, 1): the limit of one evaluation stops every
    // method at its start on the floor, a distance d inside the bound.
    // Within 0.05 of the box's minimum (d of a few thousandths, a step
    // towards (1, 1) crossing the bound at once) the end carries no label;
    // more than 1 above it, the limit is said.
    gSlope = 5.0f;
    for (real scale : {1.0f, 3.0f})
        for (int method : {1, 2, 3, 5})
            for (real d : {0.0025f, 0.003f, 0.004f, 0.1f, 0.2f}) {
                SCOPED_TRACE(::testing::Message()
                             << "scale " << scale << " method " << method << " inside by " << d);
                gScale = scale;
                Arr1<real, 2> x, lo, hi, xw;
                Arr1<real, kValM> fvec;
                x(1) = 0.8f - d;
                x(2) = x(1) * x(1);
                lo.fill(-3.0f);
                hi(1) = 0.8f;
                hi(2) = 3.0f;
                real f = 0.0f;
                int ierr = 0;
                FITSTA.FITSTA = 0;
                FITCTL(kFcEvalArea) = 1;
                CALOPT(2, FView1<const real>(x), FView1<const real>(lo), FView1<const real>(hi),
                       kValM, 1, 3, method, val1, val2, nullptr, nullptr, val5, FView1<real>(xw), f,
                       FView1<real>(fvec), ierr);
                EXPECT_EQ(ierr, 0);
                const double above = double(PARWRK.BSTGA) - (1000.0 + 25.0 * 0.04);
                if (above < 0.05) {
                    EXPECT_EQ(caloptLevelEnd(3), 0) << above;
                } else if (above > 1.0) {
                    EXPECT_NE(caloptLevelEnd(3) & kFitEndLimit, 0) << above;
                }
            }
    gSlope = 1.0f;
}

TEST_F(FitBounds, AValleyFitStoppedByItsLimitOnTheWaySaysSo) {
    // The narrow valley with its minimum (1, 1) inside the box, a ladder of
    // limits per method: where the method's own rule ends it short and the
    // run that goes on from its end is stopped by the limit, the limit is
    // said: an end without a label lies within a unit of the minimum.
    int said = 0;
    for (real scale : {30.0f, 100.0f, 300.0f})
        for (int method : {-2, 3, 5})
            for (int limit : {10, 15, 20, 30, 40, 60, 80, 120, 160, 240, 320}) {
                SCOPED_TRACE(::testing::Message()
                             << "scale " << scale << " method " << method << " limit " << limit);
                gScale = scale;
                Arr1<real, 2> x, lo, hi, xw;
                Arr1<real, kValM> fvec;
                x(1) = -1.2f;
                x(2) = 1.0f;
                lo.fill(-3.0f);
                hi.fill(3.0f);
                real f = 0.0f;
                int ierr = 0;
                FITSTA.FITSTA = 0;
                FITCTL(kFcEvalArea) = limit;
                CALOPT(2, FView1<const real>(x), FView1<const real>(lo), FView1<const real>(hi),
                       kValM, limit, 3, method, val1, val2, nullptr, nullptr, val5,
                       FView1<real>(xw), f, FView1<real>(fvec), ierr);
                EXPECT_EQ(ierr, 0);
                const double above = double(PARWRK.BSTGA) - 1000.0;
                const int end = caloptLevelEnd(3);
                if (end == 0) {
                    EXPECT_LT(above, 1.0);
                }
                if (end & kFitEndLimit) ++said;
            }
    EXPECT_GT(said, 20);
}

TEST_F(FitBounds, AValleyFitCarriesALabelExactlyWhenItIsNotAtItsMinimum) {
    // The narrow valley of every width, with its minimum inside the box or
    // beyond the bound x1 <= 0.8, drawn starts along the floor and off it
    // and drawn limits from a few evaluations to room to converge: an end
    // without a label lies within a unit of the minimum (method -2, which
    // keeps no bounds, of the valley's own), a labelled one more than 0.05
    // above it.
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<> u(0.0, 1.0);
    const real fixedStarts[][2] = {{-1.2f, 1.0f}, {-1.2f, 1.44f}, {0.0f, 2.0f}, {0.79f, 0.0f}};
    const int fixedLimits[] = {4, 8, 12, 20, 40, 80, 160, 240};
    int labelled = 0, bare = 0;
    for (int bounded : {1, 0})
        for (real scale : {10.0f, 30.0f, 100.0f, 300.0f})
            for (int method : {3, 5, -2})
                for (int draw = 0; draw < 8; ++draw) {
                    real s1, s2;
                    if (draw < 4) {
                        s1 = fixedStarts[draw][0];
                        s2 = fixedStarts[draw][1];
                    } else {
                        s1 = real(-2.0 + 2.79 * u(rng));
                        s2 = real(-1.0 + 4.0 * u(rng));
                    }
                    const int limit = draw % 2 == 0 ? fixedLimits[std::size_t(u(rng) * 8.0) % 8]
                                                    : 4 + int(u(rng) * 200.0);
                    SCOPED_TRACE(::testing::Message()
                                 << "bounded " << bounded << " scale " << scale << " method "
                                 << method << " start " << s1 << ' ' << s2 << " limit " << limit);
                    gScale = scale;
                    Arr1<real, 2> x, lo, hi, xw;
                    Arr1<real, kValM> fvec;
                    x(1) = s1;
                    x(2) = s2;
                    lo.fill(-3.0f);
                    hi(1) = bounded ? 0.8f : 3.0f;
                    hi(2) = 3.0f;
                    real f = 0.0f;
                    int ierr = 0;
                    FITSTA.FITSTA = 0;
                    FITCTL(kFcEvalArea) = limit;
                    CALOPT(2, FView1<const real>(x), FView1<const real>(lo), FView1<const real>(hi),
                           kValM, limit, 3, method, val1, val2, nullptr, nullptr, val5,
                           FView1<real>(xw), f, FView1<real>(fvec), ierr);
                    EXPECT_EQ(ierr, 0);
                    const double floor = bounded && method != -2 ? 1000.04 : 1000.0;
                    const double above = double(PARWRK.BSTGA) - floor;
                    const int end = caloptLevelEnd(3);
                    if (end == 0) {
                        ++bare;
                        EXPECT_LT(above, 1.0);
                    } else {
                        ++labelled;
                        EXPECT_GT(above, 0.05);
                    }
                }
    EXPECT_GT(labelled, 20);
    EXPECT_GT(bare, 20);
}

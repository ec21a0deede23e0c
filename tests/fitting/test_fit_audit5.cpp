// Limits, start values and levels drawn together: every method, one to three
// spectra (the global-area level inside every local evaluation), a global
// parameter the model does not use (the global level over the local one),
// Monte Carlo or annealing passes, an evaluation limit on each level drawn
// from its boundary values, and every free nonlinear entry started inside,
// on a bound, outside it by a hair to 1e30, in a box of no width, or at a
// value that is no number.  Whatever the fit writes was evaluated (its
// chi-squared as reported is that recomputed at the written values), lies in
// the box for a bounded method and no higher than the start; a level allowed
// no step keeps its start and says the limit stopped it; a label, the
// status and the message agree; a refused fit says why and changes nothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"
#include "fitting/calopt.h"
#include "shellkit/message.h"

namespace {
std::vector<std::string> gShown;

std::vector<unsigned char> partabBytes() {
    std::vector<unsigned char> b(sizeof(PARTAB));
    std::memcpy(b.data(), static_cast<const void*>(&PARTAB), sizeof(PARTAB));
    return b;
}

// Where a drawn start value lies against its bounds.
enum Place { kInside, kOnLower, kOnUpper, kBelow, kAbove, kNoWidth, kNaN, kInf, kPlaces };
const char* const kPlaceName[] = {"inside", "on lower", "on upper", "below", "above",
                                  "no width", "NaN", "inf"};

// One draw of the sweep.
struct Draw {
    int method = 1;
    int spectra = 1;      // 2 or 3: a free global area on spectrum 2
    bool glob = false;    // a free global parameter
    int lim[3] = {10, 4000, 10};  // global, local, global-area evaluation limits
    int passes = 0;
    bool monte = false;
    std::vector<int> place;
    std::vector<double> how;  // spans outside, where outside
};
}  // namespace

class FitAudit5 : public FitTest {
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
    // the first) on SPECTRA spectra, the second with a free global area, and
    // a free global parameter where GLOB.
    void problem(int spectra, bool glob) {
        freshTables();
        FITCTL.MODEL() = 3;
        addSpectrum(1, 256, 128.5f, 0.06f, 0.01f);
        if (spectra > 1) addSpectrum(2, 256, 120.5f, 0.05f, 0.01f);
        if (spectra > 2) addSpectrum(3, 256, 136.5f, 0.045f, 0.01f);
        addSite(1, {0.3f, 1.2f, 0.3f, 0.3f}, 2.0f);
        for (int k = 1; k <= spectra; ++k) PARTAB.BASPAR.VAL(1, k) = 1.0f;
        if (spectra > 1) setPar(PARTAB.GARPAR, 1, 2, 0.8f, 0.3f, 1.5f, 201, 1.0f, "garea");
        synthesise();
        bounds(1, 1, -0.5f, 1.0f);
        bounds(2, 1, 0.5f, 2.0f);
        bounds(3, 1, 0.15f, 0.8f);
        bounds(4, 1, 0.15f, 0.8f);
        PARTAB.LOCPAR.KON(4, 1) = 103;
        PARTAB.LOCPAR.VAL(1, 1) = 0.25f;
        PARTAB.LOCPAR.VAL(2, 1) = 1.3f;
        if (spectra > 1) PARTAB.GARPAR.VAL(1, 2) = 1.0f;
        for (int k = 1; k <= spectra; ++k) PARTAB.BASPAR.VAL(1, k) = 0.95f;
        if (glob) {
            PARTAB.GLOINT(2, 1) = 1;
            setPar(PARTAB.GLOPAR, 1, 1, 0.2f, -1.0f, 1.0f, 101, 1.0f, "g1");
        }
    }

    // The free nonlinear entries: value, bounds, level (0 global, 1 local,
    // 2 global area).
    struct Entry {
        real* val;
        real* lo;
        real* hi;
        int level;
    };
    static std::vector<Entry> entries(int spectra, bool glob) {
        std::vector<Entry> e;
        for (int i = 1; i <= 3; ++i)
            e.push_back({&PARTAB.LOCPAR.VAL(i, 1), &PARTAB.LOCPAR.LOW(i, 1),
                         &PARTAB.LOCPAR.UPP(i, 1), 1});
        if (spectra > 1)
            e.push_back({&PARTAB.GARPAR.VAL(1, 2), &PARTAB.GARPAR.LOW(1, 2),
                         &PARTAB.GARPAR.UPP(1, 2), 2});
        if (glob)
            e.push_back({&PARTAB.GLOPAR.VAL(1, 1), &PARTAB.GLOPAR.LOW(1, 1),
                         &PARTAB.GLOPAR.UPP(1, 1), 0});
        return e;
    }

    // Sets up draw D: the problem, the controls and the start values; the
    // starts it wrote.
    std::vector<real> setUp(const Draw& d) {
        problem(d.spectra, d.glob);
        FITCTL.METHOD() = d.method;
        FITCTL(kFcEvalGlo) = d.lim[0];
        FITCTL(kFcEvalLoc) = d.lim[1];
        FITCTL(kFcEvalArea) = d.lim[2];
        FITCTL(kFcPasses) = d.passes;
        FITCTL(kFcMonte) = d.monte ? 1 : 0;
        CFGPTH.MONTE = "monte.out";
        std::vector<Entry> e = entries(d.spectra, d.glob);
        std::vector<real> start;
        for (std::size_t i = 0; i < e.size(); ++i) {
            const real lo = *e[i].lo, hi = *e[i].hi, span = hi - lo;
            real v = real(lo + span * d.how[i]);
            switch (d.place[i]) {
                case kInside:
                    break;
                case kOnLower:
                    v = lo;
                    break;
                case kOnUpper:
                    v = hi;
                    break;
                case kBelow:
                    v = real(lo - span * d.how[i]);
                    break;
                case kAbove:
                    v = real(hi + span * d.how[i]);
                    break;
                case kNoWidth:
                    // a box of no width about an inside value; started in it
                    // or a span beside it
                    *e[i].lo = *e[i].hi = real(lo + 0.5 * span);
                    v = d.how[i] < 1.0 ? *e[i].lo : real(lo + 0.5 * span + span);
                    break;
                case kNaN:
                    v = std::numeric_limits<real>::quiet_NaN();
                    break;
                case kInf:
                    v = d.how[i] < 1.0 ? -std::numeric_limits<real>::infinity()
                                       : std::numeric_limits<real>::infinity();
                    break;
            }
            *e[i].val = v;
            start.push_back(v);
        }
        return start;
    }

    static std::string describe(const Draw& d, int n) {
        std::ostringstream w;
        w << "draw " << n << " method " << d.method << " spectra " << d.spectra
          << (d.glob ? " global parameter" : "") << " limits " << d.lim[0] << ' ' << d.lim[1]
          << ' ' << d.lim[2] << " passes " << d.passes << (d.monte ? " Monte Carlo" : "");
        for (std::size_t i = 0; i < d.place.size(); ++i)
            w << " | " << kPlaceName[d.place[i]] << ' ' << d.how[i];
        return w.str();
    }

    static Draw draw(std::mt19937& rng) {
        static const int methods[] = {1, 2, -2, 3, 5};
        static const int limits[] = {-1, 0, 1, 2, 3, 5, 100, -100000};
        static const double outside[] = {1.0e-6, 0.1, 1.0, 10.0, 1.0e6, 1.0e30};
        Draw d;
        d.method = methods[rng() % 5];
        d.spectra = 1 + int(rng() % 3);
        d.glob = rng() % 2 == 0;
        const int defaults[3] = {10, 4000, 10};
        for (int l = 0; l < 3; ++l)
            d.lim[l] = rng() % 3 == 0 ? limits[rng() % 8] : defaults[l];
        if (rng() % 6 == 0) {
            d.passes = 2;
            d.monte = rng() % 2 == 0;
        }
        const int n = 3 + (d.spectra > 1 ? 1 : 0) + (d.glob ? 1 : 0);
        for (int i = 0; i < n; ++i) {
            // mostly the ordinary places; no number now and then
            int p = int(rng() % 6);
            if (rng() % 25 == 0) p = rng() % 2 == 0 ? kNaN : kInf;
            d.place.push_back(p);
            if (p == kBelow || p == kAbove)
                d.how.push_back(outside[rng() % 6]);
            else
                d.how.push_back(0.1 + 0.8 * std::uniform_real_distribution<>(0, 1)(rng) +
                                (p == kNoWidth && rng() % 2 == 0 ? 1.0 : 0.0));
        }
        return d;
    }

    // Checks one draw; counts what it showed.
    struct Counts {
        int refused = 0, kept = 0, stepped = 0;
    };
    void check(const Draw& d, int n, Counts& c) {
        SCOPED_TRACE(describe(d, n));
        const std::vector<real> start = setUp(d);
        bool noNumber = false;
        for (int p : d.place) noNumber = noNumber || p == kNaN || p == kInf;
        const std::vector<unsigned char> before = partabBytes();
        gShown.clear();
        DOFIT(3);
        if (noNumber) {
            // refused, saying why, nothing changed
            ++c.refused;
            EXPECT_EQ(FITSTA.FITSTA, kFsError);
            EXPECT_TRUE(shown("not a finite number"));
            EXPECT_TRUE(partabBytes() == before);
            return;
        }
        ASSERT_LT(FITSTA.FITSTA, 2) << (gShown.empty() ? "(no message)" : gShown.front());
        std::vector<Entry> e = entries(d.spectra, d.glob);
        std::vector<real> end;
        for (const Entry& en : e) end.push_back(*en.val);
        // What was written was evaluated.
        const double said = reportedChi2();
        const double own = chi2OfTables();
        EXPECT_NEAR(said, own, 1.0e-3 * own + 1.0e-3);
        for (std::size_t i = 0; i < e.size(); ++i) {
            EXPECT_TRUE(std::isfinite(end[i])) << i;
            if (d.place[i] == kNoWidth) {
                // equal bounds hold an entry fixed at its table value
                EXPECT_EQ(end[i], start[i]) << i;
            } else if (d.method != -2) {
                EXPECT_GE(end[i], *e[i].lo) << i;
                EXPECT_LE(end[i], *e[i].hi) << i;
            }
        }
        const bool labelled = title().find("LIMIT REACHED") != std::string::npos;
        EXPECT_EQ(labelled, FITSTA.FITSTA == kFsLimit);
        EXPECT_EQ(labelled, shown("evaluation limit stopped the fit"));
        // The start, evaluated alone: every level allowed no step.
        Draw z = d;
        z.lim[0] = z.lim[1] = z.lim[2] = 0;
        z.passes = 0;
        z.monte = false;
        const std::vector<real> s0 = setUp(z);
        DOFIT(3);
        const double atStart = reportedChi2();
        std::vector<real> kept;
        for (const Entry& en : entries(d.spectra, d.glob)) kept.push_back(*en.val);
        bool anyFree = false;
        for (int p : d.place) anyFree = anyFree || p != kNoWidth;
        if (anyFree) {
            EXPECT_EQ(FITSTA.FITSTA, kFsLimit);
        }
        for (std::size_t i = 0; i < e.size(); ++i) {
            const real lo = *e[i].lo, hi = *e[i].hi;
            const real want = d.method == -2 || lo == hi ? s0[i] : std::clamp(s0[i], lo, hi);
            EXPECT_EQ(kept[i], want) << "entry " << i << " kept at its start";
        }
        if (d.passes == 0 || d.monte) {
            EXPECT_LE(said, atStart * (1.0 + 1.0e-5) + 1.0e-3) << "ended above its start";
        }
        // A level with entries of its own and no step allowed keeps them at
        // their start and says so.
        bool anyKept = false;
        bool levelThere[3] = {false, false, false};
        for (std::size_t i = 0; i < e.size(); ++i)
            levelThere[e[i].level] = levelThere[e[i].level] || d.place[i] != kNoWidth;
        for (int l = 0; l < 3; ++l) {
            if (!levelThere[l] || d.lim[l] > 0) continue;
            anyKept = true;
            if (d.passes > 0 && !d.monte) continue;
            for (std::size_t i = 0; i < e.size(); ++i) {
                if (e[i].level == l) {
                    EXPECT_EQ(end[i], kept[i]) << "level " << l << " entry " << i;
                }
            }
        }
        if (anyKept) {
            ++c.kept;
            EXPECT_TRUE(labelled) << "a level allowed no step: " << title();
        } else {
            ++c.stepped;
        }
    }
};

TEST_F(FitAudit5, LimitsStartsAndLevelsDrawnTogetherKeepEveryEndEvaluated) {
    const char* seed = std::getenv("ZORVA_AUDIT5_SEED");
    std::mt19937 rng(seed ? unsigned(std::atoi(seed)) : 31600u);
    const char* env = std::getenv("ZORVA_AUDIT5_DRAWS");
    const int draws = env ? std::atoi(env) : 150;
    Counts c;
    for (int n = 0; n < draws; ++n) check(draw(rng), n, c);
    std::printf("refused %d, a level kept %d, stepped %d\n", c.refused, c.kept, c.stepped);
}

TEST_F(FitAudit5, DrawnProblemsOfEveryModelStartedOutsideTheirBoxesKeepEveryEndEvaluated) {
    // Drawn problems of tests/fitting/fitacc.py (singlets to sextets and
    // distributions, several spectra with a global area, a global parameter
    // the model does not use), every free nonlinear entry moved on, beside or
    // far outside its bounds, a boundary limit on a drawn level: what the fit
    // writes is the point whose chi-squared it reports (the program's own,
    // recomputed there with no step allowed), in the box for a bounded
    // method, no higher than the start; a level allowed no step keeps it.
    const char* env = std::getenv("ZORVA_AUDIT5_DRAWN");
    const int n = env ? std::atoi(env) : 8;
    std::mt19937 rng(31650);
    static const int methods[] = {1, 2, -2, 3, 5};
    static const int limits[] = {-1, 0, 1, 2, 3, 100};
    static const double outside[] = {0.0, 1.0e-6, 0.5, 1.0e3};
    int fits = 0;
    for (int k = 0; k < n; ++k) {
        const int seed = 31650 + k;
        const std::string name = rng() % 2 == 0 ? "rand+glob" : "rand";
        const fitacc::Setup su = fitacc::load(name, seed);
        ASSERT_TRUE(su.ok) << name << " " << seed;
        const PartabBlock tables = PARTAB;
        const int ctl[3] = {FITCTL(kFcEvalGlo), FITCTL(kFcEvalLoc), FITCTL(kFcEvalArea)};
        for (int m : methods) {
            PARTAB = tables;
            fitacc::restart(su);
            int lim[3] = {ctl[0], ctl[1], ctl[2]};
            const int level = int(rng() % 3);
            lim[level] = limits[rng() % 6];
            FITCTL(kFcEvalGlo) = lim[0];
            FITCTL(kFcEvalLoc) = lim[1];
            FITCTL(kFcEvalArea) = lim[2];
            FITCTL.METHOD() = m;
            std::ostringstream what;
            what << name << " seed " << seed << " method " << m << " limits " << lim[0] << ' '
                 << lim[1] << ' ' << lim[2];
            std::vector<real> start, clamped, lo, hi;
            std::vector<int> lev;
            for (const fitacc::Start& s : su.starts) {
                if (!s.free) continue;
                real& v = s.kind == 1 ? PARTAB.LOCPAR.VAL(s.i, s.s) : PARTAB.GARPAR.VAL(1, s.s);
                const real l = s.kind == 1 ? PARTAB.LOCPAR.LOW(s.i, s.s) : PARTAB.GARPAR.LOW(1, s.s);
                const real h = s.kind == 1 ? PARTAB.LOCPAR.UPP(s.i, s.s) : PARTAB.GARPAR.UPP(1, s.s);
                const double o = outside[rng() % 4] * (h - l);
                v = real(rng() % 2 == 0 ? l - o : h + o);
                what << ' ' << v;
                start.push_back(v);
                clamped.push_back(m == -2 || l == h ? v : std::clamp(v, l, h));
                lo.push_back(l);
                hi.push_back(h);
                lev.push_back(s.kind == 1 ? 1 : 2);
            }
            SCOPED_TRACE(what.str());
            gShown.clear();
            DOFIT(3);
            ASSERT_LT(FITSTA.FITSTA, 2) << (gShown.empty() ? "(no message)" : gShown.front());
            ++fits;
            const double said = PARWRK.BSTGL;
            const bool labelled = title().find("LIMIT REACHED") != std::string::npos;
            EXPECT_EQ(labelled, FITSTA.FITSTA == kFsLimit);
            EXPECT_EQ(labelled, shown("evaluation limit stopped the fit"));
            const std::vector<double> end = fitacc::freeValues(su);
            for (std::size_t i = 0; i < end.size() && m != -2; ++i) {
                EXPECT_GE(end[i], lo[i]) << i;
                EXPECT_LE(end[i], hi[i]) << i;
            }
            // the program's own chi-squared at the written point and at the start
            PARTAB = tables;
            const double atEnd = fitacc::ownChiAtLoaded(su, end);
            PARTAB = tables;
            const double atStart =
                fitacc::ownChiAtLoaded(su, std::vector<double>(clamped.begin(), clamped.end()));
            EXPECT_NEAR(said, atEnd, 1.0e-4 * std::fabs(atEnd) + 1.0e-3) << "written point";
            EXPECT_LE(said, atStart * (1.0 + 1.0e-5) + 1.0e-3) << "ended above its start";
            const bool noStep[3] = {lim[0] <= 0, lim[1] <= 0, lim[2] <= 0};
            for (std::size_t i = 0; i < end.size(); ++i)
                if (noStep[lev[i]]) {
                    EXPECT_EQ(real(end[i]), clamped[i]) << "kept " << i;
                }
            if (noStep[1] || (noStep[2] && std::count(lev.begin(), lev.end(), 2) > 0)) {
                EXPECT_TRUE(labelled) << title();
            }
        }
        FITCTL(kFcEvalGlo) = ctl[0];
        FITCTL(kFcEvalLoc) = ctl[1];
        FITCTL(kFcEvalArea) = ctl[2];
    }
    EXPECT_EQ(fits, 5 * n);
}

// A sextet whose field starts on the lower bound with every other free
// parameter on a bound, fitted by method -2 (no bounds) with a local limit
// of 100, with or without a global level above: the fit ends 6464 above the
// bounded reference minimum in another basin, where a descent (without
// bounds) from its end gains 0.009-0.02, yet it carries LIMIT REACHED.
// The same end without the global level shows it is the end check's label
// at a floor, not the nested level's.
// Without the global level the label comes from the Gauss-Newton step at
// the used-up limit (promiseVerdict, the step itself): its point lies 0.90
// below the end in the program's chi-squared and 0.90 below in the
// reference model's (7008.911 against 7009.812), where the plain descent
// from the end (and FITACC_DEEP's) stops 0.02 lower: the end is not at its
// floor, and the label is right about it.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitAudit5, DISABLED_AnEndAtItsFloorStoppedByTheLimitCarriesNoLabel) {
    const drawn::Case cases[] = {
        {"rand+glob+onb@100", 31503, -2},
        {"rand+onb@100", 31503, -2},
    };
    drawn::checkCases(cases);
}

TEST_F(FitAudit5, EveryMonteCarloPassEndsAtTheMinimumOfItsData) {
    // Monte Carlo passes fit data drawn about the first pass's model; the
    // passes use the generator alone, so that each pass's data are drawn
    // again here from the same seed.  Every method, one to three spectra
    // (the global-area level inside), a global parameter or none, starts
    // inside the box or on a bound: each sample's chi-squared on its data
    // is the one the pass reported, and a descent from the sample on its
    // data (the same method, room to converge) gains less than a unit,
    // unless chi-squared rises on the way there (another basin) or the pass
    // said it stopped short (a global-area limit of 10 stops a few).
    const char* env = std::getenv("ZORVA_AUDIT5_MC");
    const int draws = env ? std::atoi(env) : 40;
    const char* seed = std::getenv("ZORVA_AUDIT5_SEED");
    std::mt19937 rng(seed ? unsigned(std::atoi(seed)) : 31660u);
    static const int methods[] = {1, 2, -2, 3, 5};
    const int passes = 4;
    int samples = 0, short1 = 0, shortSaid = 0, dropped = 0, otherMin = 0;
    for (int n = 0; n < draws; ++n) {
        Draw d;
        d.method = methods[n % 5];
        d.spectra = 1 + int(rng() % 3);
        d.glob = rng() % 2 == 0;
        const int ne = 3 + (d.spectra > 1 ? 1 : 0) + (d.glob ? 1 : 0);
        for (int i = 0; i < ne; ++i) {
            d.place.push_back(int(rng() % 3));
            d.how.push_back(0.1 + 0.8 * std::uniform_real_distribution<>(0, 1)(rng));
        }
        d.passes = passes;
        d.monte = true;
        SCOPED_TRACE(describe(d, n));
        setUp(d);
        const int ij = 100 + n, kl = 200 + n;
        RMARIN_SEED(ij, kl);
        DOFIT(3);
        ASSERT_LT(FITSTA.FITSTA, 2);
        // (a pass 2 above the first in reduced chi-squared is left out of the
        // samples: then the samples no longer tell their passes)
        if (MCSAMP.NS != passes + 1) {
            ++dropped;
            continue;
        }
        const McsampBlock mc = MCSAMP;
        // where each free entry lies in a sample
        std::vector<int> at;
        std::vector<Entry> e = entries(d.spectra, d.glob);
        for (std::size_t i = 0; i < e.size(); ++i) {
            const int cls = e[i].level == 1 ? 2 : e[i].level == 2 ? 3 : 1;
            const int idx = e[i].level == 1   ? PARTAB.LOCPAR.IDX(int(i) + 1, 1)
                            : e[i].level == 2 ? PARTAB.GARPAR.IDX(1, 2)
                                              : PARTAB.GLOPAR.IDX(1, 1);
            int q = 0;
            for (int k = 1; k <= mc.NP; ++k)
                if (mc.CLS(k) == cls && mc.POS(k) == idx) q = k;
            ASSERT_GT(q, 0) << "entry " << i;
            at.push_back(q);
        }
        // each pass's data, drawn again
        RMARIN_SEED(ij, kl);
        std::vector<std::vector<real>> data;
        for (int p = 1; p <= passes; ++p) {
            NUDATA(true);
            std::vector<real> y;
            for (int k = 1; k <= FITTAB.NTAB; ++k)
                for (int i = 1; i <= FITTAB.TIHDR(1, k); ++i) y.push_back(FITTAB.TDATA(i, k));
            data.push_back(y);
        }
        NUDATA(false);
        const int dof = FITTAB.NPTS - OPTVEC(1).NFREE - OPTVEC(2).NFREE - OPTVEC(4).NFREE;
        for (int p = 1; p <= passes; ++p) {
            const auto onData = [&](const Draw& dd) {
                setUp(dd);
                std::size_t j = 0;
                for (int k = 1; k <= FITTAB.NTAB; ++k)
                    for (int i = 1; i <= FITTAB.TIHDR(1, k); ++i)
                        FITTAB.TMEAS(i, k) = FITTAB.TDATA(i, k) = data[p - 1][j++];
                std::vector<Entry> en = entries(dd.spectra, dd.glob);
                for (std::size_t i = 0; i < en.size(); ++i) *en[i].val = mc.VAL(at[i], p + 1);
            };
            // the sample's chi-squared on its data (no step, no bounds)
            Draw z = d;
            z.passes = 0;
            z.monte = false;
            z.method = -2;
            z.lim[0] = z.lim[1] = z.lim[2] = 0;
            onData(z);
            DOFIT(3);
            const double atSample = reportedChi2();
            EXPECT_NEAR(atSample, double(mc.RCHI(p + 1)) * dof, 1.0e-3 * atSample + 1.0e-3)
                << "pass " << p << ": its data drawn again";
            // a descent from the sample on its data
            ++samples;
            Draw g = d;
            g.passes = 0;
            g.monte = false;
            onData(g);
            DOFIT(3);
            const double gain = atSample - reportedChi2();
            // Where the descent gains over a unit: a barrier on the straight
            // way from the sample to the descent's end (chi-squared above the
            // sample's on it) makes the sample another local minimum.
            bool barrier = false;
            if (gain > 1.0) {
                std::vector<real> de;
                for (const Entry& en : entries(d.spectra, d.glob)) de.push_back(*en.val);
                for (int t = 1; t < 20 && !barrier; ++t) {
                    onData(z);
                    std::vector<Entry> en = entries(d.spectra, d.glob);
                    for (std::size_t i = 0; i < en.size(); ++i) {
                        const double v0 = mc.VAL(at[i], p + 1);
                        *en[i].val = real(v0 + t / 20.0 * (de[i] - v0));
                    }
                    DOFIT(3);
                    barrier = reportedChi2() > atSample + 0.05;
                }
            }
            if (barrier) {
                ++otherMin;
                continue;
            }
            // A pass is the fit of its data from the start: fitted so alone,
            // the same end tells the pass's label (the passes stopped short or
            // at the limit are counted in the fit's log).
            bool said = false;
            if (gain > 1.0) {
                Draw o = d;
                o.passes = 0;
                o.monte = false;
                setUp(o);
                std::size_t j = 0;
                for (int k = 1; k <= FITTAB.NTAB; ++k)
                    for (int i = 1; i <= FITTAB.TIHDR(1, k); ++i)
                        FITTAB.TMEAS(i, k) = FITTAB.TDATA(i, k) = data[p - 1][j++];
                DOFIT(3);
                EXPECT_NEAR(reportedChi2(), atSample, 1.0e-4 * atSample) << "the pass alone";
                said = title().find("LIMIT REACHED") != std::string::npos ||
                       title().find("NOT CONVERGED") != std::string::npos;
                ++(said ? shortSaid : short1);
            }
            if (said) continue;
            EXPECT_LT(gain, 1.0) << "pass " << p << " at " << atSample;
        }
    }
    std::printf("Monte Carlo samples %d, short by over a unit %d (%d of them labelled), in another "
                "basin %d, draws with a pass left out %d\n",
                samples, short1 + shortSaid, shortSaid, otherMin, dropped);
    EXPECT_GT(samples, 2 * draws);
}

// A nested fit (a global parameter the model does not use over the local
// level, every parameter started on a bound) with a local limit of 100:
// two doublets on two spectra with a free global area,
// Levenberg-Marquardt.  The local level's end, judged at the global
// level's best point, stood with a width on its upper bound and a
// splitting on its lower one, the splitting's own slope leading into the
// box while the Gauss-Newton step of the other free parameters with it led
// out: held there by the estimate, it was left out of every probe, and the
// fit ended unlabelled, FITSTA 0, where a descent from the end gains 147
// (chi-squared bends down along a line that raises the splitting).
TEST_F(FitAudit5, ANestedEndHeldOnABoundAgainstItsSlopeIsJudged) {
    const drawn::Case cases[] = {
        {"rand+glob+onb@100", 31623, 2},
    };
    drawn::checkCases(cases);
}

// A field distribution (its width free from 0, the shift-field correlation
// free) fitted by method -2 (no bounds) with a local limit of 200: the
// width ends on 0, below a third of the field step, where the model does
// not feel it, the correlation run out to -6.3 and -1.1.  The descent the
// limit stopped, judged beyond the limit, stood (a judging run that
// converged; a descent past the limit that gained nothing), and the probe
// of parameters out of the model's reach looked only at an estimate made
// at the end, which neither path had made: the fits ended unlabelled 86
// and 384 above what a descent from their end reaches (the width moved
// into its box).  So did bounded ones, Levenberg-Marquardt, a width on its
// bound of 0: unlabelled 358 above what a descent reaches, and 293 where the
// local level of a drawn problem was held to 200 evaluations.
TEST_F(FitAudit5, AnUnfeltWidthAtALimitIsJudgedByAnEstimateMadeAtTheEnd) {
    const drawn::Case cases[] = {
        {"fdist+onb@200", 35608, -2},
        {"fdist+onb@200", 35702, -2},
        {"fdist+onb@200", 39605, 2},
        {"rand+hugehi+onb", 23005, 2},
    };
    drawn::checkCases(cases);
}

// Method -2 held to 200 evaluations, a field distribution whose width stands
// on 0 and whose shift and shift-field correlation ran out of their box
// along a valley degenerate to 4e-9: the limit stops the descent, and
// beyond it the judging run gains nothing and the Gauss-Newton verdict and
// the restart probe find no way down, yet a descent from the end reaches
// 8.6 lower (the line width and the shift moving together).  The end must
// say the limit stopped it.
TEST_F(FitAudit5, AnEndTheLimitStopsInADegenerateValleySaysSo) {
    const drawn::Case cases[] = {
        {"fdist+onb@200", 38200, -2},
    };
    drawn::checkCases(cases);
}

// Nested fits with a local limit of 100 (a global parameter the model does
// not use, every parameter started on a bound) that end unlabelled 1.6 and
// 1.9 above what a descent from their end reaches.  The local level, judged
// at the global level's best point, meets its limit; beyond it a judging
// run of 22 to 24 evaluations (each a global-area fit held to 10) gains
// nothing, and the Gauss-Newton verdict finds it at its minimum (at 35708
// its step promises 1.9 and no length of it goes down; the global level
// promises nothing, its parameter unused, and the area level 0.014).  The
// descent that gains moves the local and the area parameters together,
// which no level's verdict sees.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitAudit5, DISABLED_ANestedFitWhoseLevelsStandAtTheLimitApartSaysSo) {
    const drawn::Case cases[] = {
        {"rand+glob+onb@100", 35708, 1},
        {"rand+glob+onb@100", 39623, -2},
    };
    drawn::checkCases(cases);
}

// A nested fit with a local limit of 100 (a global parameter the model does
// not use, every parameter started on a bound), two doublets on one
// spectrum, method 3: the end lies at its floor (a descent from it gains
// 0.029, and 0.029 with FITACC_DEEP) yet says LIMIT REACHED (without the
// global level the limit stops it 70 above it, labelled).  The local
// level's end, judged at the global level's best point, is stopped by the
// limit; beyond it the judging run stands and the restart probe
// (narrowLimitJudge) reaches a point 24 lower, in the reference minimum's
// basin (the two doublets apart; at the end they lie on each other), and
// that labels the end.  So at 39623 (3), the probe reaching 15.6 lower
// (valley degenerate to 5e-4; a descent from the end gains 0.012), and
// without a global level, method -2 at a limit of 200 (fdist 39729,
// degenerate to 4e-16), 29 lower where a descent (FITACC_DEEP and
// FITACC_KICK too) gains 0.005.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitAudit5, DISABLED_ANestedFitStoppedByItsLocalLimitIsLabelledAsWithoutTheGlobalLevel) {
    const drawn::Case cases[] = {
        {"rand+glob+onb@100", 31620, 3},
        {"rand+glob+onb@100", 39623, 3},
        {"fdist+onb@200", 39729, -2},
    };
    drawn::checkCases(cases);
}

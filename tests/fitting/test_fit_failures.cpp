// Fits that cannot run or cannot produce a result: each ends with the fit
// status 4 and a message, and leaves the parameter tables and the output
// parameter file exactly as they were.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include "fit_fixture.h"
#include "physics/physmsg.h"
#include "runtime/status.h"
#include "shellkit/message.h"

namespace {
// All three message routes append here. It sits at namespace scope so that the handlers can be
// lambdas without captures, and it has to be emptied before a fit whose messages are to be judged.
std::vector<std::string> gShown;

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, which still differs from the non-empty text the test writes first, so a deleted
// file is noticed as well.
std::string slurp(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A raw copy of the whole table catches a change in any field. Comparing bytes also matters
// because several cases store NaN, which is unequal to itself under == but matches its own bit
// pattern.
std::vector<unsigned char> partabBytes() {
    std::vector<unsigned char> b(sizeof(PARTAB));
    std::memcpy(b.data(), static_cast<const void*>(&PARTAB), sizeof(PARTAB));
    return b;
}
}  // namespace

class FitFailures : public FitTest {
protected:
    void SetUp() override {
        FitTest::SetUp();
        gShown.clear();
        // Starting from an empty tap drops any hook left set before the two used here are filled
        // in.
        MSGTAP = MessageTap{};
        MSGTAP.message = [](std::string_view t) { gShown.emplace_back(t); };
        MSGTAP.errmsg = [](std::string_view t) { gShown.emplace_back(t); };
        physSetMessageHandler([](const char* t) { gShown.emplace_back(t); });
    }
    void TearDown() override {
        // The handlers come out before the base class tears down, so nothing from this fixture
        // stays installed for later tests.
        MSGTAP = MessageTap{};
        physSetMessageHandler(nullptr);
        FitTest::TearDown();
    }
    // A model-3 doublet on 256 channels with three free local parameters (the
    // second width tied to the first), its area fraction and the baseline.
    void doublet() {
        // Hides the base class's doublet, which it calls. A test that wants another method must
        // set it after this call, or the 2 stored here replaces it.
        FITCTL.METHOD() = 2;
        FitTest::doublet();
        // The titles are part of PARTAB, so with known text in them a title overwritten by a
        // refused fit shows up in the byte comparison.
        PARTAB.PARTTL(3) = "title three";
        PARTAB.PARTTL(4) = "title four";
    }
    // Matches a fragment anywhere in any collected message, so the cases need not give the full
    // wording or say which route carried it.
    static bool shown(const std::string& part) {
        for (const auto& m : gShown)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(FitFailures, RefusedOrFailedFitsChangeNothing) {
    struct Case {
        const char* what;
        // Applied to a freshly built, fittable doublet, so the defect it adds is the only reason
        // for the fit to fail.
        std::function<void()> spoil;
        const char* message;
    };
    // NaN makes every ordered comparison false, so a bare test for lower > upper would let NaN
    // bounds through; the case with such bounds expects the crossed-bounds message all the same.
    const real nan = std::numeric_limits<real>::quiet_NaN();
    const real inf = std::numeric_limits<real>::infinity();
    const Case cases[] = {
        {"method 4", [] { FITCTL.METHOD() = 4; }, "method 4"},
        {"unknown method", [] { FITCTL.METHOD() = 7; }, "Bad Optimization method"},
        {"empty fit table", [] { FITTAB.NTAB = 0; }, "No spectra to fit"},
        {"every channel masked",
         [] {
             for (int i = 1; i <= kMaxChan; ++i) FITTAB.TMASK(i, 1) = false;
             packNoise();
         },
         "Every channel is masked"},
        {"fewer channels than free parameters",
         [] {
             // Channels 1 to 4 stay unmasked against five free parameters (three local, the area
             // fraction and the baseline), so the count is one short.
             for (int i = 5; i <= kMaxChan; ++i) FITTAB.TMASK(i, 1) = false;
             packNoise();
         },
         "Fewer unmasked channels than free parameters"},
        {"a channel that is not a number", [nan] { FITTAB.TMEAS(40, 1) = nan; },
         "not a number"},
        {"a sigma that is not a number", [nan] { FITTAB.TSIG(41, 1) = nan; }, "not a number"},
        {"no evaluation gives a number", [] { FITTAB.TMEAS(30, 1) = 1e30f; },
         "No evaluation of the fit gave a number"},
        {"constraint cycle",
         [] {
             // Entry 3 is tied to entry 4 and entry 4 back to entry 3, so following the ties never
             // ends at a parameter with a value of its own.
             PARTAB.LOCPAR.KON(3, 1) = 104;
             PARTAB.LOCPAR.KON(4, 1) = 103;
         },
         "Invalid local constraint"},
        {"tie to no entry", [] { PARTAB.LOCPAR.KON(2, 1) = 4801; }, "Invalid local constraint"},
        {"bad model", [] { FITCTL.MODEL() = 99; }, "Invalid MODEL"},
        {"crossed bounds",
         [] {
             // With a name set, the message must use it; unnamed entries are reported by index, as
             // p1 or p3 in other cases.
             PARTAB.LOCPAR.NAME(2, 1) = "splitting";
             bounds(2, 1, 2.0f, 0.5f);
         },
         "Lower bound above upper bound of splitting"},
        {"bounds that are not numbers", [nan] { bounds(1, 1, nan, 1.0f); },
         "Lower bound above upper bound of p1"},
        // Table values the fit would compute with that are not finite.
        {"a free start value that is not a number",
         [nan] {
             PARTAB.LOCPAR.NAME(2, 1) = "splitting";
             PARTAB.LOCPAR.VAL(2, 1) = nan;
         },
         "splitting holds a value that is not a finite number"},
        {"an infinite free start value", [inf] { PARTAB.LOCPAR.VAL(3, 1) = inf; },
         "p3 holds a value"},
        {"a fixed value that is not a number",
         [nan] {
             // Code 0 fixes the parameter. It is then not fitted, but its value still enters the
             // model, so it must be finite too.
             PARTAB.LOCPAR.KON(1, 1) = 0;
             PARTAB.LOCPAR.VAL(1, 1) = nan;
         },
         "p1 holds a value"},
        {"an area-fraction weight that is not a number",
         [nan] { PARTAB.AFRPAR.SCALE(1, 1) = nan; }, "area holds a value"},
        {"a baseline start that is infinite",
         [inf] {
             PARTAB.BASPAR.NAME(1, 1) = "base";
             PARTAB.BASPAR.VAL(1, 1) = -inf;
         },
         "base holds a value"},
        {"a global area that is not a number",
         [nan] {
             PARTAB.GARPAR.NAME(1, 1) = "garea";
             PARTAB.GARPAR.VAL(1, 1) = nan;
         },
         "garea holds a value"},
        {"a global parameter that is infinite",
         [inf] {
             PARTAB.GLOINT(2, 1) = 1;
             // The numbers after the indices are value, lower bound, upper bound and constraint
             // code: here the value is infinite inside finite bounds 0 and 1, and code 0 keeps it
             // fixed.
             setPar(PARTAB.GLOPAR, 1, 1, inf, 0.0f, 1.0f, 0, 1.0f, "gpar");
         },
         "gpar holds a value"},
        {"an infinite upper bound", [inf] { bounds(2, 1, 0.5f, inf); }, "p2 holds a value"},
        // Bounds of a tied or fixed parameter go into the written set too.
        {"a lower bound of a tied parameter that is not a number",
         [nan] { bounds(4, 1, nan, 0.8f); }, "p4 holds a value"},
        {"an upper bound of a fixed parameter that is not a number",
         [nan] {
             PARTAB.LOCPAR.KON(1, 1) = 0;
             bounds(1, 1, -0.5f, nan);
         },
         "p1 holds a value"},
        {"a bound of a fixed global parameter that is infinite",
         [inf] {
             PARTAB.GLOINT(2, 1) = 1;
             setPar(PARTAB.GLOPAR, 1, 1, 0.5f, -inf, 1.0f, 0, 1.0f, "gpar");
         },
         "gpar holds a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilding comes first because the spoiled entries of the previous case are still in the
        // global tables.
        freshTables();
        doublet();
        c.spoil();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read back.
        std::ofstream("fitout.spi") << "the previous result\n";
        const std::string fileBefore = slurp("fitout.spi");
        // Taken after the spoiling, so the bad values themselves belong to the expected state.
        const auto before = partabBytes();
        gShown.clear();
        FITSTA.FITSTA = 0;  // as a previous good fit left it
        DOFIT(3);
        EXPECT_EQ(FITSTA.FITSTA, kFsError);
        EXPECT_TRUE(shown(c.message)) << (gShown.empty() ? "(no message)" : gShown.front());
        EXPECT_EQ(std::memcmp(before.data(), partabBytes().data(), before.size()), 0);
        EXPECT_EQ(slurp("fitout.spi"), fileBefore);
        EXPECT_FALSE(SWITCH.FITRUN);
    }
}

TEST_F(FitFailures, ErrorReturnsOfTheDriverSetTheStatus) {
    // PSUBAY's own returns: -1 for the model set-up and the constraints,
    // -708 for a refused fit; each with the status 4 a caller trusts.
    struct Case {
        std::function<void()> spoil;
        int ierr;
    };
    const Case cases[] = {
        {[] { FITCTL.MODEL() = 99; }, -1},
        {[] { PARTAB.LOCPAR.KON(1, 1) = 0 - 5; }, -1},
        {[] { FITCTL.METHOD() = 4; }, St::kFitError},
    };
    for (const Case& c : cases) {
        freshTables();
        doublet();
        c.spoil();
        FITSTA.FITSTA = 0;
        // Starts at 0, which no case expects, so a return that forgot to set it would fail the
        // check.
        int ierr = 0;
        PSUBAY(ierr);
        EXPECT_EQ(ierr, c.ierr);
        EXPECT_EQ(FITSTA.FITSTA, kFsError);
        EXPECT_EQ(PARWRK.NEVGL, 0);
    }
}

TEST_F(FitFailures, EqualBoundsHoldAParameterFixed) {
    // The centre's bounds are equal at its table value: it is held there
    // (not counted free) while the rest of the doublet is fitted.
    for (int method : {1, 2, 3, 5}) {
        SCOPED_TRACE(method);
        freshTables();
        doublet();
        // Must follow doublet(), which sets method 2. Method 4 is left out of the loop because it
        // is refused.
        FITCTL.METHOD() = method;
        PARTAB.LOCPAR.VAL(1, 1) = 0.3f;
        bounds(1, 1, 0.3f, 0.3f);
        DOFIT(3);
        EXPECT_EQ(FITSTA.FITSTA, 0);
        // Of the three free local parameters the held centre drops out, leaving 2; the tied second
        // width is not counted.
        EXPECT_EQ(OPTVEC(2).NFREE, 2);
        // Exact equality is intended: a held parameter must come back with the same bits, while
        // the fitted ones below get tolerances for the noise.
        EXPECT_EQ(PARTAB.LOCPAR.VAL(1, 1), 0.3f);
        EXPECT_NEAR(PARTAB.LOCPAR.VAL(2, 1), 1.2f, 0.02f);
        EXPECT_NEAR(PARTAB.LOCPAR.VAL(3, 1), 0.3f, 0.03f);
        EXPECT_NEAR(reducedChi2(), 1.0, 0.25);
    }
}

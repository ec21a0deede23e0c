#pragma once
// FITENG: what the fit engine keeps from one call to the next besides the
// shared blocks of blocks/fitdata.h: the notices shown once in this fit
// (fitNoticeOnce), how deep the nested optimisations run (CALFUN's and
// SOPTMZ's nesting picks each level's work arrays), how the last simplex
// run ended (soptmzLastEnd) and how each level's last optimisation ended
// (caloptLevelEnd).  resetFiteng gives the start values; the fit
// driver re-arms the notices when a fit starts.
#include <array>
#include <string_view>

#include "fitting/soptmz.h"
#include "runtime/real.h"

struct FitengBlock {
    std::array<std::string_view, 16> SHOWN{};      // notice texts shown (literals)
    int4 NSHOWN = 0;                               // how many of them
    int4 FUNDEPTH = 0;                             // CALFUN calls in progress (0..3)
    int4 SIMPLEXDEPTH = 0;                         // SOPTMZ calls in progress
    SimplexEnd SIMPLEXEND = SimplexEnd::kMinimum;  // how the last SOPTMZ run ended
    // How each level's last optimisation ended (kFitEnd... bits), and at
    // levels 1 and 2 how the inner optimisation behind the level's best
    // point ended (caloptLevelEnd).
    std::array<int4, 3> LEVELEND{};
    std::array<int4, 2> INNERATBEST{};
    // Levels whose next optimisation is judged by the end check as a fit's
    // own result is (an inner level at the best point of the level above,
    // see CALOPT); each flag serves one call.
    std::array<bool, 3> JUDGED{};
    // Evaluations the end check saved since the reset: [0] the central
    // Jacobian not made where the driver's own first Jacobian shows a wide
    // valley (3 N each), [1] the end's residuals taken from
    // Levenberg-Marquardt's last Jacobian at a used-up limit (1 each).
    std::array<int4, 2> SAVED{};
};

extern FitengBlock FITENG;

void resetFiteng();

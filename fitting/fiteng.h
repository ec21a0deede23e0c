#pragma once
// FITENG: what the fit engine keeps from one call to the next besides the
// shared blocks of blocks/fitdata.h: the notices shown once in this fit
// (fitNoticeOnce), and how deep the nested optimisations run (CALFUN's
// nesting picks each level's work arrays).  resetFiteng gives the start
// values; the fit driver re-arms the notices when a fit starts.
#include <array>
#include <string_view>

#include "runtime/real.h"

struct FitengBlock {
    std::array<std::string_view, 16> SHOWN{};  // notice texts shown (literals)
    int4 NSHOWN = 0;                           // how many of them
    int4 FUNDEPTH = 0;                         // CALFUN calls in progress (0..3)
};

extern FitengBlock FITENG;

void resetFiteng();

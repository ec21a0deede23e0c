#include "blocks/fitdata.h"

#include <type_traits>

#include "runtime/block.h"

constinit FitstaBlock FITSTA;
constinit ParwrkBlock PARWRK;
constinit BstvecBlock BSTVEC;
constinit ModspcBlock MODSPC;

// The shapes the optimizer dispatch and the fit display rely on: a class's
// best vector at a level is one column of 672 positions (5 classes, 4
// levels); THEO is (channel, slot, site 0:14, level 0:3).
static_assert(std::is_same_v<decltype(BstvecBlock::PBEST), Arr3<real, 672, 5, 4>>);
static_assert(std::is_same_v<decltype(ModspcBlock::THEO),
                             FArray<real, Ext<1, 1024>, Ext<1, 6>, Ext<0, 14>, Ext<0, 3>>>);
static_assert(std::is_same_v<decltype(ParwrkBlock::PLOC), Arr2<real, 48, 14>>);
static_assert(std::is_same_v<decltype(ParwrkBlock::PGLO), Arr2<real, 64, 1>>);
static_assert(decltype(ParwrkBlock::PFRAC)::count == 14);
static_assert(decltype(ParwrkBlock::PBASE)::count + decltype(ParwrkBlock::PGAREA)::count == 12);
static_assert(std::is_same_v<decltype(FitstaBlock::IREPLT), Arr1<int4, 4>>);

void resetFitsta() { resetBlock(FITSTA); }
void resetParwrk() { resetBlock(PARWRK); }
void resetBstvec() { resetBlock(BSTVEC); }
void resetModspc() { resetBlock(MODSPC); }

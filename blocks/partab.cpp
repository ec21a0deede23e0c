#include "blocks/partab.h"

#include <type_traits>

#include "runtime/block.h"

constinit PartabBlock PARTAB;
constinit FitctlBlock FITCTL;

// The shapes the parameter files and the flat vector rely on: 64 global
// parameters in one block, 48 local parameters per site and 14 sites, one
// global area and baseline per slot of 6, 24 and 32 integer parameters, 4
// title lines of 57 characters, 13 controls.
static_assert(std::is_same_v<decltype(PartabBlock::GLOPAR), ParTable<64, 1>>);
static_assert(std::is_same_v<decltype(PartabBlock::LOCPAR), ParTable<48, 14>>);
static_assert(std::is_same_v<decltype(PartabBlock::GARPAR), ParTable<1, 6>>);
static_assert(std::is_same_v<decltype(PartabBlock::AFRPAR), ParTable<1, 14>>);
static_assert(std::is_same_v<decltype(PartabBlock::BASPAR), ParTable<1, 6>>);
static_assert(std::is_same_v<decltype(PartabBlock::GLOINT), Arr2<int4, 24, 1>>);
static_assert(std::is_same_v<decltype(PartabBlock::LOCINT), Arr2<int4, 32, 14>>);
static_assert(std::is_same_v<decltype(PartabBlock::BLINT), Arr2<int4, 2, 6>>);
static_assert(std::is_same_v<decltype(PartabBlock::PARTTL), Arr1<FText<57>, 4>>);
static_assert(decltype(PartabBlock::PARIN)::len() == 40);
static_assert(std::is_same_v<decltype(FitctlBlock::CTL), Arr1<int4, 13>>);

void resetPartab() { resetBlock(PARTAB); }
void resetFitctl() { resetBlock(FITCTL); }

namespace {
template <int R, int C>
void markUnset(ParTable<R, C>& t) {
    for (auto& v : t.VAL) v = kParUnset;
    for (auto& v : t.LOW) v = 0.0f;
    for (auto& v : t.UPP) v = 0.0f;
    for (auto& k : t.KON) k = 0;
}
}  // namespace

void setPartabStartContents() {
    auto& p = PARTAB;
    p.NGLOB = 0;
    p.NSUB() = 0;
    p.GLOINT(kGiCount, 1) = 2;
    p.GLOINT(kGiNGlo, 1) = 0;
    p.LOCINT(kLiCount, 1) = 3;
    p.LOCINT(kLiNLoc, 1) = 0;
    p.LOCINT(kLiNFrac, 1) = 0;
    p.BLINT(1, 1) = 2;
    p.BLINT(2, 1) = 0;
    p.GAINT(1, 1) = 0;
    p.GAINT(2, 1) = 0;
    markUnset(p.GLOPAR);
    markUnset(p.LOCPAR);
    markUnset(p.AFRPAR);
    markUnset(p.GARPAR);
    markUnset(p.BASPAR);
    for (auto& v : p.AFRPAR.SCALE) v = 0.0f;
}

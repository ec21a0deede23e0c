#include "blocks/partab.h"

#include "runtime/block.h"

constinit PartabBlock PARTAB;
constinit FitctlBlock FITCTL;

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

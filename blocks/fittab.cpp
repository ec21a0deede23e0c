#include "blocks/fittab.h"

#include "runtime/block.h"

constinit FittabBlock FITTAB;
constinit BlnbasBlock BLNBAS;

void resetFittab() { resetBlock(FITTAB); }
void resetBlnbas() { resetBlock(BLNBAS); }

void CLRTAB() {
    FITTAB.NTAB = 0;
    FITTAB.NPTS = 0;
    for (int s = 1; s <= kMaxTab; ++s) {
        FITTAB.TNAME(s) = "";
        for (int l = 1; l <= kCommLines; ++l) FITTAB.TCOMM(l, s) = "";
        for (int j = 1; j <= kHdrLen; ++j) FITTAB.TRHDR(j, s) = 0.0f;
        for (int c = 1; c <= kMaxChan; ++c) {
            FITTAB.TDATA(c, s) = 0.0f;
            FITTAB.TMODEL(c, s) = 0.0f;
            FITTAB.TMEAS(c, s) = 0.0f;
            FITTAB.TSIG(c, s) = 1.0f;
            FITTAB.T5(c, s) = 1.0f;
        }
    }
}

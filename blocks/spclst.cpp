#include "blocks/spclst.h"

#include "runtime/block.h"

constinit SpclstBlock SPCLST;

void resetSpclst() { resetBlock(SPCLST); }

void CLRMSK(int I) {
    if (I < 1 || I > kMaxSpec) return;
    for (int c = 1; c <= kMaxChan; ++c) SPCLST.MASK(c, I) = true;
}

void INTMSK() {
    for (int i = 1; i <= kMaxSpec; ++i) CLRMSK(i);
}

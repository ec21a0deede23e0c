#include "physics/origrd.h"

OrigrdBlock ORIGRD;

void resetOrigrd() {
    OrigrdBlock& g = ORIGRD;
    for (auto* a : {&g.DX, &g.DY, &g.DZ, &g.WT, &g.DX2, &g.DY2, &g.DZ2, &g.WT2}) a->fill(0.0f);
    g.NOR = 0;
}

/*
 * Defines the single shared instance of each shell block, together with a reset that passes it to
 * resetBlock. Code including the header works on these same objects.
 */
#include "shell/shellblk.h"

#include "runtime/block.h"

SwitchBlock SWITCH;
CfgpthBlock CFGPTH;
PhyconBlock PHYCON;
HdrlabBlock HDRLAB;
IounitBlock IOUNIT;
TxtscrBlock TXTSCR;
PltfntBlock PLTFNT;
ProgidBlock PROGID;

void resetSwitch() { resetBlock(SWITCH); }
void resetCfgpth() { resetBlock(CFGPTH); }
void resetPhycon() { resetBlock(PHYCON); }
void resetHdrlab() { resetBlock(HDRLAB); }
void resetIounit() { resetBlock(IOUNIT); }
void resetTxtscr() { resetBlock(TXTSCR); }
void resetPltfnt() { resetBlock(PLTFNT); }
void resetProgid() { resetBlock(PROGID); }

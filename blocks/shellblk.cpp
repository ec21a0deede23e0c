/*
 * Defines the shell's global blocks and a separate reset for each.
 */
#include "blocks/shellblk.h"

#include "runtime/block.h"

// constinit rejects run-time construction, so static initialisers elsewhere can read these.
constinit SwitchBlock SWITCH;
constinit CfgpthBlock CFGPTH;
constinit PhyconBlock PHYCON;
constinit HdrlabBlock HDRLAB;
constinit IounitBlock IOUNIT;
constinit TxtscrBlock TXTSCR;
constinit PltfntBlock PLTFNT;
constinit ProgidBlock PROGID;

void resetSwitch() { resetBlock(SWITCH); }
void resetCfgpth() { resetBlock(CFGPTH); }
// Leaves PI and DEGRAD at zero until they are set again.
void resetPhycon() { resetBlock(PHYCON); }
void resetHdrlab() { resetBlock(HDRLAB); }
void resetIounit() { resetBlock(IOUNIT); }
void resetTxtscr() { resetBlock(TXTSCR); }
void resetPltfnt() { resetBlock(PLTFNT); }
void resetProgid() { resetBlock(PROGID); }

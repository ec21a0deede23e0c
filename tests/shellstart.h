#pragma once
// The shell's start-up for tests, fuzz targets and benchmarks, without the
// banner, the configuration file and the screen file: every shared block of
// the shell and the fit back at its start values, then the screens opened as
// the program opens them, with the plot box and margins GETSCR sets when
// there is no screen file.
#include <filesystem>

#include "blocks/fitdata.h"
#include "blocks/fittab.h"
#include "blocks/partab.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "blocks/spclst.h"
#include "shell/getcfg.h"
#include "shell/getscr.h"
#include "shell/zorva4.h"
#include "shellkit/screens.h"

namespace shellstart {

inline void resetBlocks() {
    resetSwitch();
    resetCfgpth();
    resetPhycon();
    resetHdrlab();
    resetIounit();
    resetTxtscr();
    resetPltfnt();
    resetProgid();
    resetPltlay();
    resetSpclst();
    resetFittab();
    resetPartab();
    resetFitsta();
    resetParwrk();
}

// The text screen alone (GRAPHICS off) or over the graphics screen, with the
// library hooks the start-up installs; hard copies go to files in DIR, never
// to a printer.
inline void openScreens(bool graphics, const std::filesystem::path& dir) {
    installLibraryHooks();
    setStartValues();
    INTTOG();
    scrDefaults();
    SWITCH.GRAPHICS = graphics;
    CLRTAB();
    INTMSK();
    INTTXT();
    INTGRA();
    INTCOM();
    CFGPTH.HPGL = (dir / "hardcopy.hgl").string();
    CFGPTH.LASERJET = (dir / "hardcopy.pcl").string();
    CFGPTH.POSTSCRIPT = (dir / "hardcopy.ps").string();
    CFGPTH.EPSON = (dir / "hardcopy.prn").string();
}

}  // namespace shellstart

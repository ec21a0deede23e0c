#pragma once
// Graphics hard copy from the shell: the bracket INTPRN ... CLSPRN around a
// plot drawn again for paper, and the hardcopy dispatch that the screen
// library hands every hardcopy op to.
//
// The kind of hard copy is SWITCH.SCDUMP: 1 HP-GL, 2 LaserJet (raster), 3
// PostScript, 4 Epson (raster); the output goes to the device or file of
// that kind's key (CFGPTH.HPGL, LASERJET, POSTSCRIPT, EPSON).  A device name
// holding " @ " spools: the plot goes to the library's temporary plot file
// and the command is run through /bin/sh with that file, quoted, in place of
// the "@".  Printer ports (lpt1..3, prn) go to the default printer.
//
// Blocks: SWITCH (SCDUMP, HCOPYON, ROTATEHPGL, LJCOMPRESS, SYSTEM), CFGPTH
// (device names, PLTFILE, UNIXGRAPHCMD, DATADIR/LDATA), PLTFNT (FONTS, IFONT).
#include <string_view>

#include "runtime/ftext.h"

// Starts a hard copy: heavier fonts under the same numbers, HCOPYON, the
// driver and its options by SCDUMP, the library's hard copy to PLTFILE.
void INTPRN();
// PostScript prologs (DATADIR's "pshead" for printing, CFGPTH.PSINIT for the
// custom plot) are read only when they are regular files of at most this many
// bytes; a real prolog is a few kilobytes.
inline constexpr long long kPrologMaxBytes = 4LL << 20;

// Ends it: fonts back, the library's hard copy stopped (spooled), HCOPYON
// off; in UNIX mode the plot file is printed with UNIXGRAPHCMD, the plot's
// name in place of "%" (quoted, and read as a name even when it begins with
// "-"); PostScript is first joined behind DATADIR's "pshead".  Messages:
// "Nothing printed: the PostScript prolog NAME is not found." (or "not a
// regular file", "larger than 4 MB", "not readable"), "Could not open temp.
// file for printing!", "Error printing!", and what the plot file output
// reports (zplotfile.h: a plot file that could not be written, the old file
// kept; a printer that failed, the page kept), shown whatever the library's
// error reporting; an incomplete plot is not printed.
void CLSPRN();
// A hard copy of what DRAW draws for it: INTPRN, DRAW, CLSPRN.  What the
// screen shows before and after is the caller's.
template <class Draw>
void hardCopyOf(Draw&& draw) {
    INTPRN();
    draw();
    CLSPRN();
}
// ISEL 1: IDRIVER (1 HP-GL, 2 PostScript, 4 raster, 3/5/6 none) becomes the
// shell's driver number and that driver is initialised (op 1).  Other ISEL:
// nothing.
void GHCSEL(int ISEL, int IDRIVER);
// The shell's hardcopy dispatch: op OP to the driver of the selected number
// (installed on the library's hardcopy channel; GHCDRV of the library calls it).
void GHCDRVShell(int OP);
// The shell's driver number (start value 1).
int GHCDriverNumber();
// OUT := NAME, IERR := 0.
void TMPFIL(std::string_view NAME, FTextRef OUT, int& IERR);
// IERR := 0; deletes nothing.
void DELFIL(std::string_view NAME, int& IERR);
// OK := true.
void CHKPRN(std::string_view NAME, bool& OK);

// Puts the shell's dispatch on the library's hardcopy channel (the start-up's
// installLibraryHooks, shell/zorva4.h; tests call it again after changing the
// channel).
void installHardcopyDispatch();
// Where INTPRN and CLSPRN show their messages: this hook when set (tests),
// else the message row (ERRMSG).
extern void (*gHardcopyMessage)(std::string_view text);

// HCDRV: the hard-copy driver GHCSEL chose last (1 HP-GL, 2 PostScript,
// 4 raster, 3/5/6 none), kept for the channel's later calls; resetHcdrv
// gives the start value.
struct HcdrvBlock {
    int DRIVER = 1;
};
extern HcdrvBlock HCDRV;
void resetHcdrv();

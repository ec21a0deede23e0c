#pragma once
// Hardcopy control: starting and stopping a graphics hard copy, its options,
// the library's plotter driver number, the printer model and the output
// format, and spooling a finished plot file through a configured command.
//
// The library never calls a hardcopy driver by itself: every op meant for
// the hard copy goes through the device channel to the program's dispatch
// (GHCDRV, installed with ZGrSetHardcopyDispatch).
//
// Options (IGRSTAT.HCOPT(1..27), IGRSTAT.HCOPTX(101..107)), as the drivers use them:
//   1, 2  output width and height in points (HP-GL: X and Y size)
//   3, 4  X and Y offset in points
//   5     0 portrait, 1 landscape (2 and 3 also order options 1 and 2)
//   6     colour inversion 0 none, 1 all, 2 black and white exchanged
//   7     1 = monochrome (every colour but the background drawn as foreground)
//   8     copies; 9 line width in tenths of a point; 10 line join; 11 line cap
//   12    pen thickness of HP-GL fills (1/7200 inch); 13 raster resolution choice
//         (also the raster driver's current resolution IRASTER.resNumber)
//   14    hardware font 1..8, 0 = follow the graphics font
//   15    end a PostScript job with the end-of-job character
//   16    PostScript path length (segments before a stroke)
//   17    every output line begins with one blank
//   18    HP-GL information records; 19 plotter on/off sequences
//   20    raster driver; 21 HP-GL label terminator; 22 EPSF
//   23    raster bits per pixel; 24 raster compression; 25 HP-GL native fills
//   26, 27, 101-107 stored only
// Values outside an option's accepted range are ignored without a report.
//
// Errors (library error numbers): 1 the plot file cannot be created, 2 a
// write failed (zplotfile.h), 13 the spool command failed.
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

// Printer model decoded from its 8-character code (raster drivers read it).
struct GrPrinterModel {
    int4 family = 0;       // control-code family: position in "EISDH" (0 blank)
    int4 resClass = 0;     // resolution class 1..10 (11 and 12 become 7 and 8)
    int4 heads = 0;        // position in "1L"
    int4 planes = 0;       // colour planes 1 or 3
    int4 coding = 0;       // position in "RC" (0 for M)
    int4 kind = 0;         // position in "AISD" + 1
    int4 compression = 0;  // largest raster compression option 24 accepts
    int4 compressionSetting = 0;
    Arr1<int4, 4> res;  // resolutions in dots per inch, best first
    int4 resCount = 0;
    int4 rasterA = 0, rasterB = 0;  // the two class values (23 and 8 by default)
    int4 rasterC = 0, rasterD = 0;  // 2 and 3, or 0 and 1 in reverse video
    int4 rasterE = 3, rasterF = 0, rasterG = 0;
    int4 flag = 1;
};
extern GrPrinterModel IPRNMODEL;

// Texts of the hardcopy control: the temporary plot file name (made once at
// library start-up) and the pending spool command (blank: none).
struct GrHardcopyTexts {
    FText<160> tempName;
    FText<255> spool;
    bool tempMade = false;  // this run created the temporary plot file
};
extern GrHardcopyTexts IHCTEXT;

// Option N (1..27 or 101..107); any other N gives a scratch word.
int4& ZGrHcOpt(int n);

// ACTION exactly "S" or "s": stop the hard copy in progress (and spool it).
// Any other text: start one to the file or device ACTION (blank: PLNAME).
void ZGrHardcopy(std::string_view action);
void ZGrHardcopyCore(std::string_view action);
void ZGrHardcopyOption(int n, int ivalue);
// N 1..10: driver number N (chosen); 11..15: driver 1 with output format
// N - 10 (format chosen); other: driver 1.
void ZGrHardcopyDriver(int n);
// Printer model N 1..38 (chosen); other N and 27: model 1, not chosen.
void ZGrHardcopyDevice(int n);
// N 1..5: output format N (chosen); other: from the model.
void ZGrHardcopyFormat(int n);
// Chooses the temporary plot file name in the temporary directory (TEMP,
// TMP, TMPDIR, "/tmp"): the first of "qvx$$00.plt" .. "qvx$$99.plt" that
// nothing has (a link counts, dangling or not), then "qvx$$<pid>.plt",
// "qvx$$<pid>_<k>.plt".  Chosen at library start-up and again after a
// failed spool (whose page is kept).  A hard copy spooled through " @ "
// makes the file new with O_EXCL (ZPlotFileMakeTemp) and writes it
// directly; when the name has been taken meanwhile nothing is written, the
// failure names the file (library error 1) and another name is chosen.
void ZGrHardcopyTempName();
// The option defaults every file driver starts from.
void ZGrHardcopyDefaults();
// Brings the graphics core's copies of the options (paper aspect, hardware
// font) up to date; every change of options 1, 2 or 14 calls it.
void ZGrHardcopySync();

// Device selection of the library start-up: format cleared, model from
// PRINTER, driver from PLOTTER, format from HPGL2.
void ZGrHardcopySelect(int printer, int plotter, int hpgl2);
// Installs the start-up, selection and end hooks of the library start-up.
void ZGrHardcopyHooksInstall();

#pragma once
// The shell's blocks of settings, constants, labels, unit numbers, screen
// geometry, plot text and program identity.  Every block lives for the whole
// run; the start-up gives them their start values (switch defaults, the
// configuration file, the physical constants, the labels); here they are
// laid down empty.
#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

// SWITCH: numbers and true/false switches.  A switch is a bool: true and
// false, toggled by negation.
struct SwitchBlock {
    bool PLOTSUBS = false;    // draw the site subspectra with a fit
    bool DIFFSPEC = false;    // draw the difference spectrum with a fit
    bool KEEPSUBS = false;    // append the site subspectra to the list after a fit
    int4 INFTYP = 0;          // input format 1..17
    int4 OUTTYP = 0;          // output format 1..5
    int4 SCDUMP = 0;          // graphics hard copy: 1 HP-GL, 2 LaserJet, 3 PostScript, 4 Epson
    int4 XSCALE = 0;          // X axis: 1 channel, 2 velocity mm/s
    int4 YSCALE = 0;          // Y axis: 1 counts, 2 absorption %, 3 velocity error
    bool ERRORBARS = false;   // data drawn with error bars
    bool SYMBOLS = false;     // data drawn with symbols
    bool THEORY = false;      // stored only
    bool TITLE = false;       // plot frame shows the title lines
    bool AUTOX = false;       // X range from the data
    bool AUTOY = false;       // Y range from the data
    bool DATETIME = false;    // plot frame shows date and time
    bool LINES = false;       // data joined by lines
    bool POINTS = false;      // data drawn as points
    bool NOTZOOMED = false;   // plot shows the whole range
    bool GRAPHICS = false;    // graphics screen used at all
    bool SHOPAN = false;      // information panel drawn with the current spectrum
    bool LJCOMPRESS = false;  // compressed LaserJet raster output
    bool CALMODE = false;     // velocity calibration running (plots turn Y upside down)
    bool FITRUN = false;      // fit running
    bool SHOWPATHS = false;   // list panel shows names with directories
    bool SYSTEM = false;      // UNIX mode
    bool HCOPYON = false;     // graphics hard copy being drawn
    bool NNEGAREAS = false;   // allow negative areas in the linear sub-fit
    bool ROTATEHPGL = false;  // rotate HP-GL output
    bool MOUSE = false;       // pick plot points with the mouse
    int4 DIAG = 0;            // one-spin eigen-solver: 2 LAPACK, other the program's own
    int4 DIAG4 = 0;           // 57Fe eigen-solver: 0 general, 2 analytic, other 4x4
    int4 GETIW = 0;           // field width of the integer editor
    bool SPECLIST = false;    // Options item "Spectra->List"
    bool FLASHON = false;     // Flash explorer running
    bool HAVEPAR = false;     // a parameter set is loaded
    bool HAVETAB = false;     // spectra are picked for the fit table
    bool GROPEN = false;      // graphics screen open
};

// CFGPTH: directories, devices, files, masks and commands.
inline constexpr int kSysPathLen = 4096;  // HOMEDIR, DATADIR, PSINIT, PSOUT: any path the system allows
inline constexpr int kDevLen = 80;   // device and file names
inline constexpr int kMaskLen = 20;  // file patterns, SHELL
inline constexpr int kCmdLen = 40;   // SCREENFILE, UNIX print commands

struct CfgpthBlock {
    real TEMP0 = 0.0f;            // stored only
    int4 LHOME = 0;               // significant length of HOMEDIR
    int4 LDATA = 0;               // significant length of DATADIR
    FText<kSysPathLen> HOMEDIR;   // home directory
    FText<kDevLen> POSTSCRIPT;    // PostScript hard-copy device or file
    FText<kDevLen> LASERJET;      // LaserJet hard-copy device or file
    FText<kSysPathLen> PSINIT;    // prolog of the custom PostScript plot
    FText<kSysPathLen> PSOUT;     // stored only
    FText<kDevLen> MONTE;         // Monte Carlo result file
    FText<kDevLen> HPGL;          // HP-GL hard-copy device or file
    FText<kMaskLen> PARMASK;      // parameter-file pattern
    FText<kMaskLen> SPECMASK;     // spectrum-file pattern
    FText<1> PATHSEP;             // path separator
    FText<kMaskLen> SHELL;        // stored only
    FText<kCmdLen> SCREENFILE;    // screen-layout file
    FText<kDevLen> TEXT;          // report device or file
    FText<kDevLen> EPSON;         // Epson hard-copy device or file
    FText<kSysPathLen> DATADIR;   // data directory
    FText<kCmdLen> UNIXGRAPHCMD;  // UNIX-mode print command for graphics
    FText<kCmdLen> UNIXTEXTCMD;   // UNIX-mode print command for reports
    FText<kDevLen> PRTFILE;       // report file handed to the UNIX print command
    FText<kDevLen> PLTFILE;       // output name of the hard copy in progress
};

// PHYCON: physical constants.
struct PhyconBlock {
    real PI = 0.0f;       // pi
    real BOHRM = 0.0f;    // Bohr magneton, cm^-1/kG
    real BOLTZ = 0.0f;    // Boltzmann constant, cm^-1/K
    real WIDDEF = 0.0f;   // default line width, mm/s
    real DEGRAD = 0.0f;   // degrees to radians
    real FESEP16 = 0.0f;  // alpha-iron line separation, lines 1 and 6, mm/s
    real FESEP25 = 0.0f;  // lines 2 and 5
    real FESEP34 = 0.0f;  // lines 3 and 4
};

// HDRLAB: labels of the real and integer header slots.
inline constexpr int kLabelLen = 20;
inline constexpr int kMaxLabels = 20;

struct HdrlabBlock {
    Arr1<FText<kLabelLen>, kMaxLabels> RLABEL;
    Arr1<FText<kLabelLen>, kMaxLabels> ILABEL;
};

// IOUNIT: file unit numbers.
struct IounitBlock {
    int4 IOUT = 0;   // console output
    int4 IIN = 0;    // console input
    int4 IUNIT = 0;  // data, parameter, configuration and log files
    int4 ITXT = 0;   // text report
    int4 LOGU = 0;   // fit log, set by the fit driver
};

// TXTSCR: text-screen geometry and style.
struct TxtscrBlock {
    int4 LSTTOP = 0;   // first row of the spectrum-list panel
    int4 LSTBOT = 0;   // last row of the panel
    int4 LSTPAG = 0;   // page size of the panel
    int4 LSTCOL = 0;   // first column of the panel
    int4 ROWS = 0;     // text rows
    int4 COLUMNS = 0;  // text columns
    int4 XPIXELS = 0;  // graphics width, pixels
    int4 YPIXELS = 0;  // graphics height, pixels
    int4 ISTYLE = 0;   // current text style 0..6, -1 none yet
    int4 ISAVST = 0;   // style saved by SAVCOL
};

// PLTFNT: plot text settings.
inline constexpr int kMaxFonts = 4;
inline constexpr int kFontNameLen = 72;

struct PltfntBlock {
    bool HCFRAME = false;                        // last frame was drawn for a hard copy
    real CHWID = 0.0f;                           // character width factor
    real CHHGT = 0.0f;                           // character height factor
    int4 IFONT = 0;                              // current plot font 1..4
    Arr1<FText<kFontNameLen>, kMaxFonts> FONTS;  // stroke-font files
    FText<1> CHJUST;                             // justification letter
};

// PROGID: program identity.
struct ProgidBlock {
    FText<3> DEMOPATH;  // stored only
    FText<5> PROGID;    // program identifier
};

extern SwitchBlock SWITCH;
extern CfgpthBlock CFGPTH;
extern PhyconBlock PHYCON;
extern HdrlabBlock HDRLAB;
extern IounitBlock IOUNIT;
extern TxtscrBlock TXTSCR;
extern PltfntBlock PLTFNT;
extern ProgidBlock PROGID;

// Each puts its block back to zeros, false switches and blank texts.
void resetSwitch();
void resetCfgpth();
void resetPhycon();
void resetHdrlab();
void resetIounit();
void resetTxtscr();
void resetPltfnt();
void resetProgid();

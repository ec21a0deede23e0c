#pragma once
// The records of the custom PostScript plot file: the header piece, the
// set-up piece, one section per spectrum, the parameter section and the
// trailer.  The file only defines values and calls procedures; the prolog
// file (CFGPTH.PSINIT, data/psinit.qor) that stands in front of the header
// defines them.  Positions are in inches.  Every writer returns the first
// failing status of the record layer (0 when all records were written).
#include <string>
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"
#include "blocks/spclst.h"

inline constexpr int kPsUnit = 5;         // record unit of the plot file
inline constexpr int kPsMaxSpectra = 19;  // spectra of one plot (pieces 01..19)
inline constexpr int kPsCommentLen = 86;  // an escaped comment line

// One custom plot: the dialog's answers, the page geometry and the
// references taken from the first spectrum.
struct PsPlot {
    FText<40> NAME;         // output file
    bool RESET = true;      // reset the printer before and after (code 4 records)
    bool STANDARD = true;   // standard plot
    bool FILECMT = true;    // print the file name and comment
    bool PARAMS = false;    // print the current parameters
    bool LANDSCAPE = true;  // landscape orientation
    real AX = 8.0f, AY = 5.5f, DX = 7.6f, DY = 5.1f;  // axes and data sizes
    // Geometry (psGeometry).
    real X0AXIS = 0.0f, Y0AXIS = 0.0f, X0DATA = 0.0f, Y0DATA = 0.0f;
    int LLX = 0, LLY = 0, URX = 0, URY = 0;
    // References of the first spectrum.
    int XS = 2;      // X axis: 1 channels, 2 velocity
    int NFIRST = 0;  // channel count of the first spectrum
    real XMIN = 0.0f, XMAX = 0.0f, XSPAN = 1.0f;
    real YLOW = 0.0f, YHIGH = 1.0f, YSPAN = 1.0f;
    int NT = 1;
    real STEP = 0.05f;
};

// One spectrum of the plot: its plot values and the answers of its cycle.
struct PsSpectrum {
    int n = 0;         // spectrum number in the plot
    int isp = 0;       // list entry
    int colour = 0;    // 0..9
    int symbol = 0;    // 0..7
    real ypos = 0.0f;  // position of the highest data above the bottom axis
    bool showScale = true;
    real w = 1.0f;  // effective weight
    int np = 0;     // points
    Arr1<real, kMaxChan> XP, YP, SP;
};

// The page geometry and bounding box of P from its sizes and switches.
void psGeometry(PsPlot& P);
// Tick count and step of the absorption scale for |YMIN| of the first spectrum.
void psTicks(real absYmin, int& NT, real& STEP);
// A comment line with "(" and ")" escaped, in 86 characters (the excess of an
// over-long line is left out, never a half escape).
std::string psEscapeComment(std::string_view line);
// Nearest integer, halves away from zero.
int psNint(real x);
// The colour row (14 characters) and the symbol procedure name (15).
std::string psColourRow(int colour);
std::string psSymbolName(int symbol);
// Positions on the page.
real psPX(const PsPlot& P, real x);
real psPY(const PsPlot& P, real ypos, real y);

int psWriteHeader(int u, const PsPlot& P);
int psWriteSetup(int u, const PsPlot& P);
// Records 1-5 of a spectrum section: identification, colour, symbol.
int psWriteIdent(int u, const PsSpectrum& S);
int psWriteWeight(int u, real wTyped);
int psWriteLabel(int u, FTextRef label);
int psWriteNames(int u, int isp);
// Records 10 onwards: height, scale, noise, data, X axis (n = 1), closing.
int psWriteBody(int u, const PsPlot& P, const PsSpectrum& S);
int psWriteParams(int u);
int psWriteTrailer(int u, const PsPlot& P);

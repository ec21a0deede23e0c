#pragma once
// The plot frame: axis ranges with nice tick steps, the axis box, titles,
// legend, date and time, ticks and their numbers.  The geometry of the last
// frame stays in PLTLAY for the curves drawn into it.
#include <string>
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

// DEFAXS: axis OLO..OHI for the data range LO..HI widened by BORDER of the
// range on each side (LO-1..LO+1 for an empty or negative range), a tick step
// STEP = GOODNM(range/(N-1), true), the first tick FIRST (the smallest
// multiple of STEP not below LO) and on return in N the number of ticks from
// FIRST up to HI.  Non-finite LO or HI, or a range that overflows, are taken
// as 0..1; N is kept within 0..kMaxTicks.
inline constexpr int kMaxTicks = 100;
void DEFAXS(real LO, real HI, real BORDER, real& OLO, real& OHI, int& N, real& FIRST, real& STEP);

// GOODNM: 1, 2 or 5 times a power of ten near X (> 0).  ROUND true takes the
// nearest of them (thresholds 1.5, 3, 7), false the next one up.  X that is
// not a positive finite number gives 1.
real GOODNM(real X, bool ROUND);

// MOLNGT: characters that MOFONT draws of TEXT (up to its last non-blank):
// every "~" and the character after it select a font and are not drawn.
int MOLNGT(std::string_view TEXT);

// NOBLNK: TEXT becomes its first blank-delimited word, left-justified and
// blank-filled, IBLANK 0; a blank TEXT is left alone with IBLANK 1.
void NOBLNK(FTextRef TEXT, int& IBLANK);

// The geometry that NEWBOX computes before it draws, from the data range
// XMIN..XMAX, YMIN..YMAX, the plot area LLX..URY (screen fractions) and the
// offset-curve count NSUB.  Reads XTMARG, YTMARG, XBORDER, YBORDER of PLTLAY,
// HCFRAME of PLTFNT and CALMODE of SWITCH; writes PLTAREA, TOPM, RIGHTM,
// LEFTM, BOTM, RIGHTL, TOPL, AXFRAC, AXAREA, AXUNITS, XPERF, YPERF, XSTEP,
// YSTEP of PLTLAY.  Tick counts and first ticks go to the result.
struct FrameTicks {
    int nx = 0, ny = 0;  // tick counts (ny includes the offset rows)
    real xfirst = 0, yfirst = 0;
    real cw = 0;  // one character cell as a fraction of the area width
    // User units of the whole area (NEWBOX sets them after the titles).
    real uxmin = 0, uymin = 0, uxmax = 1, uymax = 1;
};
FrameTicks frameGeometry(real XMIN, real YMIN, real XMAX, real YMAX, real LLX, real LLY, real URX,
                         real URY, int NSUB);

// Value of Y tick i (1-based) of the frame: a rounding residue of zero is
// written as 0.  The label shows the negated value in calibration mode.
real yTickValue(const FrameTicks& t, int i);
real yTickLabel(const FrameTicks& t, int i);

// The number written at a tick: X rounded to the decimals of the tick step
// STEP, in the program's short number style (no trailing zeros, no zero before
// the point: "-7.5", ".995", "12"); a label longer than 8 characters or a
// non-finite value takes the short text of CONVRT.
std::string tickLabel(real X, real STEP);

// NEWBOX: a new frame for the data range XMIN..XMAX, YMIN..YMAX in the plot
// area LLX..URY (screen fractions) with NSUB extra tick rows for offset
// curves, NLEG legend labels LEG (hard copies with SYMBOLS only), the title
// lines TITLES(1..2) (with TITLE), the axis titles XT and YT, date and time
// (with DATETIME) and the ticks with their numbers.  Clears the curve-drawn
// flags.  Leaves the area, the user units of the whole area, fill style 4,
// character size 1, justification left and colour 224 in force.  Nothing with
// GRAPHICS off.
void NEWBOX(real XMIN, real YMIN, real XMAX, real YMAX, real LLX, real LLY, real URX, real URY,
            int NSUB, int NLEG, FView1<const FText<8>> LEG, FView1<const FText<72>> TITLES,
            std::string_view XT, std::string_view YT);

// MOFONT: TEXT (up to its last non-blank) at (X, Y); "~d" selects plot font d
// (1..4, loaded again from FONTS(d)) for what follows and is not drawn.
void MOFONT(real X, real Y, std::string_view TEXT);

// The date-and-time text of a frame, e.g. "March 5, 2026  14:07".
std::string frameDateText(int year, int month, int day, int hour, int minute);

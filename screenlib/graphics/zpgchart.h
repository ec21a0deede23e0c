#pragma once
// Presentation charts over the graphics core: a chart area inside the current
// graphics area, data ranges mapped onto it, a chart type with options and up
// to 256 data sets with their own styles and colours.
//
// IPGSTAT is written only by the set-up routines of zpgchart.cpp and by
// ZPgReset (graphics start-up); plotting (zpgplot.cpp), axes (zpgaxis.cpp)
// and titles (zpgtitle.cpp) read it.  Errors go through the library error
// reporting: 16 an empty data range (replaced by 0..1), 24 too many values
// for a stacked chart (cut to 1024), 21 a three-dimensional bar face of no
// length.
#include <climits>
#include <string_view>
#include <vector>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

inline constexpr int kPgMaxSets = 256;
inline constexpr int kPgStackMax = 1024;
inline constexpr int kPgBarsMax = 1986;  // bars kept for the outline pass
inline constexpr int kPgOmit = INT_MIN;  // an omitted integer argument

struct PgState {
    // chart area, fractions of the user-unit ranges
    real XLEFT = 0.1f, XRIGHT = 0.9f, YLOWER = 0.1f, YUPPER = 0.9f;
    real XRANGE = 1, YRANGE = 1;  // signed
    real XMIN = 0, XMAX = 1, YMIN = 0, YMAX = 1;
    real XLOW = 0, XHIGH = 1, YLOW = 0, YHIGH = 1;
    real BARDEPTH = 0.25f;
    Arr1<real, kPgStackMax> STACKSUM;
    FArray<int4, Ext<1, 3>, Ext<1, kPgMaxSets>> SETSTYLE;
    FArray<int4, Ext<1, 2>, Ext<1, kPgMaxSets>> SETCOLOUR;
    int4 OUTLINECOL = 223;
    int4 NVALUES = 1, NY = 1, NZ = 1;
    real RNVAL = 1, RNVAL1 = 0, RNY = 1, RNY1 = 0;
    real SPLIT = 0.5f;  // projection split between the grid directions (3-D look)
    int4 NSETS = kPgMaxSets;
    int4 CHTYPE = 4;
    int4 CURSET = 0;
    int4 OPTFLAGS = 0;
    bool THREED = false, STACKED = false, FULLBARS = false, VALUELABELS = false;
    bool LONGSERIES = false, OPTH = false, OPTF = false, POLAR = false;
    bool THREEDSPACE = false;
    int4 FILLMODE = 0;
    // fixed layout values
    real TICKDIV = 80.0f;
    real TICKFAC[3] = {1.0f, 1.0f, 1.0f};
    real LABELGAP = 1.5f, LABELOFF = 0.38f;
    real TITLEX = 0.7f, TITLEY = 0.8f, TITLEMAIN = 0.5f;
    real LABELANG = 0.0f;
    // kept by ZPgDrawBegin for ZPgDrawEnd
    bool keptBorder = true;
    int4 keptJustify = 0;
    real keptSlant = 0;
    FText<160> keptSetName;  // ZPgSymbolSet
};
extern PgState IPGSTAT;

// Start values (graphics start-up and tests).
void ZPgReset();

// Chart area as fractions of the graphics area; each value taken on its own
// (left, lower in [0, 1), right, upper in (0, 1]); others ignored silently.
void ZPgArea(real xleft, real ylower, real xright, real yupper);
// Data ranges; an empty range becomes 0..1 with error 16 (X checked first).
void ZPgDataUnits(real xmin, real ymin, real xmax, real ymax);
// Chart type ("HBPLFXSCTV"), options ("3ACFGHPSTV"), EXTRA "C" stacked;
// restarts the set counter.  NVALUES is a list of counts for the grid types
// (COUNT entries readable; a single count is a list of one).
void ZPgChartType(int nsets, const int* nvalues, int count, std::string_view extra,
                  std::string_view options, std::string_view type);
inline void ZPgChartType(int nsets, int nvalues, std::string_view extra, std::string_view options,
                         std::string_view type) {
    ZPgChartType(nsets, &nvalues, 1, extra, options, type);
}
// Chart frame on every active device.
void ZPgBegin();
// Styles and colours of set ISET (1..256); kPgOmit keeps a value.
void ZPgDataStyle(int iset, int istyle1 = kPgOmit, int istyle2 = kPgOmit, int istyle3 = kPgOmit,
                  int icolour1 = kPgOmit, int icolour2 = kPgOmit);

// Data value to user units.
real ZPgMapX(real x);
real ZPgMapY(real y);
void ZPgMapXY(real x, real y, real& ux, real& uy);
// Three-dimensional look of chart types 1 and 2: a data value moved towards
// the chart's lower left corner (XMIN, YMIN) by the factor 1 - BARDEPTH, so
// that the bar fronts and the ticks share a frame that leaves BARDEPTH of
// each range above and to the right for the depth.  Without that look the
// value comes back unchanged.
real ZPgDepthX(real x);
real ZPgDepthY(real y);
// Polar position in user units of angle A (degrees) and radius R, for a
// device of aspect ratio ASPECT (width / height): the centre is the middle
// of the data ranges, radius 1.0 is half the smaller side of the chart area
// (a circle on that device).
void ZPgPolarMap(real a, real r, real aspect, real& ux, real& uy);
// Oblique projection of the three-dimensional data box into the chart area,
// in user units: X over XMIN..XMAX along the front floor edge, the depth Z
// over grid rows 1..NY receding up and to the right, Y over YMIN..YMAX
// upwards.  SPLIT shares the width between the X edge and the depth, the
// depth drawn at half its share: with SPLIT 0.5 the X edge takes 2/3 of the
// chart width, the depth 1/3 of the width and 1/6 of the height.
void ZPgMap3(real x, real z, real y, real& ux, real& uy);
// Bracket of every plotting call: colours, line type, vertical text, fill
// border, justification and slant kept and put back.
void ZPgDrawBegin();
void ZPgDrawEnd();
// 1: select "symbols.chr", remembering the current set; other: back.
void ZPgSymbolSet(int mode);

// Scatter set (type 7) and histogram set (type 1), the next set each call.
void ZPgPlotXY(const real* x, const real* y);
void ZPgPlotValues(const real* values);

// Axes: options "N" numbers, "T" ticks out, "I" ticks in; blank = "NT".
// A polar chart (option "P") gets the polar axes, a three-dimensional data
// space the axes along the projected box (see ZPgAxisPolar, ZPgAxis3D).
void ZPgAxisX(std::string_view options);
void ZPgAxisY(std::string_view options);
// Polar axes, drawn on the screen alone and then on the hard copy alone with
// each device's aspect ratio.  AXIS 1: the circle of radius 1.0 with angle
// ticks every 30 degrees, labelled in degrees outside it; AXIS 2: the radius
// from the centre along 0 degrees with ticks at ZPgPolarStep, labelled below.
void ZPgAxisPolar(int axis, bool numbers, bool ticks, real dir);
// Step of the radius ticks for a radius range R: 2, 5 or 10 times a power of
// ten (mantissa of R below 1.3, below 2.6, else).
real ZPgPolarStep(real r);
// Axes of the three-dimensional data space.  AXIS 1: the floor of the box,
// X ticks along its front edge and row ticks (grid rows 1..NY) along its
// right edge; AXIS 2: the left and back walls, Y ticks up the front left
// edge.
void ZPgAxis3D(int axis, bool numbers, bool ticks, real dir);
// Tick scale of LO..HI (category axis of NVAL categories when CATEGORY).
void ZPgTickScale(real lo, real hi, bool category, int nval, int axis, real& first, real& step,
                  int& count, int& decade, real& label1, real& labelstep);
// Label text of V into BUF (13 characters); FIRST..LAST (1-based) shown.
void ZPgLabelText(real v, int decade, bool category, FText<13>& buf, int& first, int& last);
// Which of the ticks of an X axis carry a label.  LABELS are the ticks'
// label values, SPACING the distance of neighbouring ticks and CELL the
// width of one character, both in the same units, WIDEST the widest label in
// characters.  Labels need one character between them: when all of them do
// not fit, every K-th tick is labelled, K the smallest count that makes
// K label steps a 1, 2 or 5 times a power of ten and lets the labels fit,
// the ticks chosen at whole multiples of that step where two or more are.
// Returns the room (in the units of SPACING) that each shown label has; the
// caller shrinks the characters when the labels need more.
real ZPgLabelPick(const std::vector<real>& labels, real spacing, real cell, real widest,
                  std::vector<bool>& shown);

// Titles: main (above), X (below), Y (left).
void ZPgTitle(std::string_view title, std::string_view options);
void ZPgTitleX(std::string_view title, std::string_view options);
void ZPgTitleY(std::string_view title, std::string_view options);

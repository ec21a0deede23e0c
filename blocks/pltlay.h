#pragma once
// PLTLAY: plot geometry shared by all plotting routines.  Areas and boxes are
// fractions of the screen (left, bottom, right, top); ranges are user units.
#include "runtime/farray.h"
#include "runtime/real.h"

inline constexpr int kMaxOffsetFlags = 20;  // offset-curve flags (1..14 used)

struct PltlayBlock {
    Arr1<real, 4> PLTAREA;  // plot area of the last frame
    real LEFTM = 0.0f;      // left title margin of the last frame (copy of YTMARG)
    real BOTM = 0.0f;       // bottom title margin of the last frame (copy of XTMARG)
    real RIGHTL = 0.0f;     // 1 - RIGHTM
    real TOPL = 0.0f;       // 1 - TOPM
    real BOX_LLX = 0.0f;    // plot box on the screen: lower left x
    real BOX_LLY = 0.0f;    // lower left y
    real BOX_URX = 0.0f;    // upper right x
    real BOX_URY = 0.0f;    // upper right y
    real TOPM = 0.0f;       // top margin for the two title lines
    real XTMARG = 0.0f;     // X-title margin
    real YTMARG = 0.0f;     // Y-title margin
    real RIGHTM = 0.0f;     // right margin (legend room on a hard copy)
    Arr1<real, 4> AXFRAC;   // axis box as fractions of the plot area
    Arr1<real, 4> AXUNITS;  // user-unit range of the axis box: XMIN, YMIN, XMAX, YMAX
    Arr1<real, 4> AXAREA;   // axis box as screen fractions
    real XPERF = 0.0f;      // user units per area fraction, X
    real YPERF = 0.0f;      // user units per area fraction, Y
    real XSTEP = 0.0f;      // X tick step
    real YSTEP = 0.0f;      // Y tick step, also the offset step of offset curves
    real XBORDER = 0.0f;    // widening of the data range on each side, X
    real YBORDER = 0.0f;    // the same, Y
    real ZOOMYMAX = 0.0f;   // zoom limits, plot units
    real ZOOMYMIN = 0.0f;
    real ZOOMXMIN = 0.0f;
    real ZOOMXMAX = 0.0f;
    real FIXYMAX = 0.0f;  // fixed limits used while autoscaling is off
    real FIXYMIN = 0.0f;
    real FIXXMIN = 0.0f;
    real FIXXMAX = 0.0f;
    bool THDRAWN = false;                 // the catalogued theory curve is on the plot
    bool RSDRAWN = false;                 // the catalogued residual curve is on the plot
    Arr1<bool, kMaxOffsetFlags> OTDRAWN;  // catalogued offset curve k is on the plot
};

extern PltlayBlock PLTLAY;

// Zeros and false flags.
void resetPltlay();

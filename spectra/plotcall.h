#pragma once
// The plots of the raw-spectrum preparation (folding, baseline removal,
// point marking) and of the instrument readers: one curve handed to SHODAT,
// and the hard copy of the last plot frame (Ctrl+P on a question).
#include <string_view>

#include "runtime/ftext.h"
#include "runtime/real.h"
#include "blocks/spclst.h"

// One curve for SHODAT: n points y * yfactor over x; newFrame starts a plot
// frame with axes and titles from the headers; kind 0 measured data, 1 model
// curve, 2 residual; comments are the six comment lines.
struct PlotCall {
    bool newFrame = true;
    int4 n = 0;
    const real* x = nullptr;
    const real* y = nullptr;
    const real* sig = nullptr;
    const int4* ihdr = nullptr;  // 10 slots
    const real* rhdr = nullptr;  // 10 slots
    const bool* mask = nullptr;
    real yfactor = 1.0f;
    int4 flag = 0;
    int4 kind = 0;
    std::string_view name;
    const FText<kCommLen>* comments = nullptr;  // 6 lines
    bool hardcopy = false;
    bool channels = false;  // x are channel numbers: titled so whatever the X scale
};

// Draws the curve; a new frame is remembered as the last plot.  The data
// the call points to must stay in place until the plot is printed.
void showPlot(const PlotCall& call);
// INTPRN, the last plot frame again as a hard copy, CLSPRN, CLRALL; nothing
// when no frame has been drawn.
void printLastPlot();

// The last plot frame and the curves drawn over it since, again on the
// screen at the window's present size (the picture of a preparation screen
// after a resize or Alt+R); nothing when no frame has been drawn.
void redrawLastPlot();

// LASTPLT: the last frame drawn for a preparation question, kept for its hard
// copy; resetLastplt gives the start (no frame: nothing to print).
struct LastpltBlock {
    PlotCall CALL;
};
extern LastpltBlock LASTPLT;
void resetLastplt();

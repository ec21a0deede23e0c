#pragma once
// Zoom, plot cursor and arrows on the plot of the current frame, and the
// conversions between plot units and the units of a spectrum header.
#include "runtime/farray.h"
#include "runtime/real.h"

// XSTOX: a plot X value as a velocity, (X - RHDR(6)) * RHDR(7) when the plot
// is in channels (XSCALE 1 of SWITCH), else X.
real XSTOX(real X, FView1<const real> RHDR);
// YTOYS: a normalised value as absorption in percent, positive for
// absorption: -(RHDR(4)*Y*100/RHDR(3)); -Y when the baseline RHDR(3) is 0.
real YTOYS(real Y, FView1<const real> RHDR);
// YSTOY: the inverse of YTOYS: -(RHDR(3)*YP*0.01/RHDR(4)); -YP when the area
// RHDR(4) is 0.
real YSTOY(real YP, FView1<const real> RHDR);

// The zoom limits of a box with corner (X1, Y1) and size (DX, DY), in either
// direction, X cut to the X values XFIRST, XLAST of the first and last
// channel.  In calibration mode (CALMODE of SWITCH) the box was drawn on the
// negated Y axis.  Writes ZOOMXMIN, ZOOMXMAX, ZOOMYMIN, ZOOMYMAX of PLTLAY
// and clears NOTZOOMED.
void setZoomLimits(real X1, real Y1, real DX, real DY, real XFIRST, real XLAST);

// ZOOM: the user drags a box on the plot of the current frame (rubber band
// anchored with the locator, starting at the first data point or the corner
// of the present zoom); a confirming end (exit class 21) stores the box with
// setZoomLimits.  Any other end changes nothing.  No current entry: message
// "Before ZOOM, please load data to List.".  Does not redraw.
void ZOOM();
// MRKKEY: a vertical marker at (X, Y) (half height the larger of 2D and 1/16
// of the Y axis) in exclusive-or mode while waiting for a key; the marker is
// erased again and the key returned.
int MRKKEY(real X, real Y, real D);
// ARROW: toggles a small arrow pointing down at (X, Y) from 2|D| above it
// (exclusive-or: a second call with the same arguments removes it).
void ARROW(real X, real Y, real D);

#pragma once
// Screen graphics driver: turns one op of the device channel into drawing on
// the host window's framebuffer through the thin ZGdi layer, which keeps the
// drawing objects (colour values, mixed pattern, pen, clip region, hardware
// font) and draws with the software rasterizer (platform/raster.h).
// Co-ordinates arrive in device units (y upwards) and are flipped to window
// rows: row = Ymax - y, Ymax = window height - 1; reals are truncated.
#include <cstdint>
#include <string_view>

#include "platform/raster.h"

// One op 1..37; 0 and values above 37 draw a line (as op 2).
void ZGrScreenDriver(int op);

// GDI layer (window co-ordinates; colours 0x00RRGGBB).
void ZGdiLine(int x1, int y1, int x2, int y2);
void ZGdiSetColour(int number, int red, int green, int blue);
void ZGdiEllipse(int cx, int cy, int rx, int ry, int kind, int mode);
void ZGdiRectangle(int left, int top, int right, int bottom, int mode);
void ZGdiPointSet(int x, int y, int pos);
void ZGdiPolygon(int n, int mode);  // the points set by ZGdiPointSet
void ZGdiPolygonOf(const RasterPoint* points, int n, int mode);
void ZGdiClear(int red, int green, int blue);
void ZGdiEnd();
void ZGdiFreeObjects();
void ZGdiText(int x, int y, std::string_view text, int n);
void ZGdiClipRect(int left, int top, int right, int bottom);
void ZGdiFont(int width, int& height, int& ascent, int angle);
void ZGdiPixel(int x, int y);
void ZGdiDrawMode(int mode);
void ZGdiPaletteEntry(int index, int red, int green, int blue);
void ZGdiLineStyle(int ltype);
void ZGdiLineWidth(int width);
void ZGdiPolyline(int n);
void ZGdiPen();

// State of the GDI layer, readable by tests.
struct GdiState {
    std::uint32_t current = 0xFFFFFFu;  // current colour value
    std::uint32_t previous = 0;         // previous colour value
    int number = 0;                     // current device colour number
    bool patternStale = true;
    PenStyle penStyle = PenStyle::Solid;
    int penWidth = 1;
    RasterOp rop = RasterOp::Copy;
    bool clipOn = false;
    int clipL = 0, clipT = 0, clipR = 0, clipB = 0;  // right/bottom exclusive
    int fontW = 8, fontH = 16, fontAscent = 13, fontAngle = 0;
    int fontCreations = 0;  // fonts made (two per change)
    int penBuilds = 0;
};
extern GdiState zgdiState;

// Cache of the screen driver: colour pair and hardware font last applied.
struct GrScreenCache {
    int prevColour = -1, curColour = -1;
    int fontW = -1, fontH = -1, fontAngle = -1;
    int fontHeight = 16, fontAscent = 13;
};
extern GrScreenCache zgrScreenCache;

// Resets the driver, the GDI layer and its caches (tests, start-up).
void ZGrScreenReset();

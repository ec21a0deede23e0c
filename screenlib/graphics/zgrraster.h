#pragma once
// Raster printer driver: every hardcopy op drawn into a page bitmap at the
// printer's resolution (zgrraster.cpp); at the end of a page the bitmap is
// written as the printer's control codes and dot data (zgrrasterout.cpp):
// dot-matrix printers (resolution classes 1-5), the 720-dpi row printer
// (class 6) and PCL laser printers (classes 7-10).
//
// Bitmap layout: pixel (x, y), y counted from the bottom, is bit x mod 32 of
// word y * wordsPerRow + x / 32 + plane * planeSize (bit 0 the left pixel);
// a pixel value v (0-7) puts bit p of v into plane p.  One extra word at the
// end.  Every pixel write is checked against the bitmap.
//
// The driver belongs to the hardcopy control (zgrhardcopy.h): it reads and
// sets the hardcopy options IGRSTAT.HCOPT(1..27), starts from
// ZGrHardcopyDefaults, reads the printer model decoded into IPRNMODEL (and
// its number IDEVSEL.HCMODEL), the REVERSE setting of the library
// configuration, and writes the plot file on unit 2 (zplotfile.h).  At op 1
// it answers the capability fields of IDEVSEL (colour counts, capability
// digits) and IGRSTAT.HCSPOOL, HCKIND = 4; it keeps IGRSTAT.HCPAGE (page
// drawn), which the hardcopy stop asks before it finishes the page.
//
// Errors (library numbers): 5 model without resolutions, 34 page too large
// for the bitmap at every resolution (also a page of no size); a plot file
// that does not open or a write that fails is reported by the plot-file layer.
#include <cstdint>
#include <vector>

#include "runtime/real.h"

// Printer model values the driver reads: a view of IPRNMODEL and
// IDEVSEL.HCMODEL made at each call (ZRasterModel), never stored.
struct RasterModel {
    int number = 1;                  // model number 1..38
    int cls = 1;                     // resolution class: 1-5 dot matrix, 6 row printer, 7-10 PCL
    int nres = 3;                    // number of resolutions
    int res[4] = {240, 120, 60, 0};  // dots per inch, best first
    int planes = 1;                  // 1 or 3
    int coding = 0;                  // colour coding: 1 R, 2 C, 0 none
    int complimit = 0;               // largest compression option 24 accepts
    int lfstep = 23;                 // dot matrix: line-feed step, 1/216 inch
    int pins = 8;                    // dot matrix: pins per pass (8 or 24)
};

bool operator==(const RasterModel& a, const RasterModel& b);
// The selected printer model as the driver reads it.
RasterModel ZRasterModel();
// Largest bitmap in 32-bit words (stand-in for the memory the machine has).
void ZRasterSetWordLimit(long long words);

// Driver state, one instance.
struct RasterState {
    std::vector<std::uint32_t> bitmap;
    int width = 0, height = 0, xmax = -1, ymax = -1;
    int wordsPerRow = 0, planeSize = 0, planes = 1, depth = 1, format = 1;
    std::uint32_t background = 0;
    int hres = 0, vres = 0;
    real scalex = 0, scaley = 0;
    int outW = 0, outH = 0;
    int resNumber = 1;  // current resolution; option 13 sets it (ZGrHardcopyOption)
    std::uint32_t pat[3] = {}, prevPat[3] = {};
    int lineValue = 1, prevLineValue = 1;
    bool mixed = false;
    std::uint32_t mono = 0, mono2 = 0;
    int clipL = 0, clipR = 0, clipB = 0, clipT = 0;
    int penX = 0, penY = 0, halfX = 0, halfY = 0;
    int ltPattern = 4095, ltBit = 0, ltStep = 1, segX = 1, segY = 1;
    int lastX = -9999, lastY = -9999;
};
extern RasterState IRASTER;

// Hardcopy dispatch entry of the raster driver (ops 1-35).
void ZGrRasterDriver(int op);
// Drawing half.
void ZRasterRender(int op);
void ZRasterSpan(int value, int x1, int row, int x2);
void ZRasterPixel(int value, int x, int row);
void ZRasterSpanFill(int x1, int x2, int row);
void ZRasterLine(int x1, int y1, int x2, int y2, bool skipFirst);
void ZRasterColourPattern(int coding, std::uint32_t& p0, std::uint32_t& p1, std::uint32_t& p2);
int ZRasterEdgeX(int xa, int ya, int xb, int yb, int y);
std::uint32_t ZRasterGlyphLow(int word, int code, int font);
std::uint32_t ZRasterGlyphHigh(int word, int code, int font);
// Bit of plane P at pixel (x, y); false outside the bitmap.
bool ZRasterBit(int plane, int x, int y);

// Output half (zgrrasterout.cpp).
using RasterReader = bool (*)(int a, int b);
void ZRasterCommands(int w, int h);
void ZRasterPageOut(int unit, int page, int pages, RasterReader reader);
bool ZRasterInk(int a, int b);
// Compression of N bytes of IN into OUT (room for 2 N + 2 bytes); the
// packed length.  Method 1: (count - 1, byte) pairs; 2: runs and literals.
int ZRasterCompressRow(int n, int method, const unsigned char* in, unsigned char* out);
int ZRasterCompressEsc(int n, const unsigned char* in, unsigned char* out);
// Row command count of the dot-matrix data of N bytes (24-pin data padded).
int ZRasterCountBytes(int& n);
// The reader the driver passes for the current page (class, planes, rotation).
RasterReader ZRasterReaderFor();

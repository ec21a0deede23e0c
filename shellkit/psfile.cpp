/*
 * Writes a spectrum plot as PostScript records on an open unit, one section per function.
 * psGeometry must come first, since the header prints its bounding box and the setup and body use
 * its box origins; psTicks supplies the tick count and step that the body needs. The header saves
 * the interpreter state and the trailer restores it, so the other sections belong between them.
 * Each section goes on after a failed write and returns the first failing status. Positions are in
 * inches, the bounding box in points, 72 to the inch.
 */
#include "shellkit/psfile.h"

#include <algorithm>
#include <cmath>

#include "blocks/parvec.h"
#include "physics/efgsav.h"
#include "runtime/recio.h"
#include "screenlib/text/zosdirlist.h"

namespace {

// The first failing status of a run of writes.
struct Status {
    // Zero means success. Statuses 0, 5, 7 added in turn leave 5, so the cause is kept and not its
    // after-effects.
    int st = 0;
    void operator+=(int s) {
        if (st == 0 && s != 0) st = s;
    }
};

// Keep each number four characters wide with one blank between: psWriteIdent cuts the row at
// offsets 0, 5 and 10.
constexpr const char* kColours[10] = {
    "0.00 0.00 0.00", "0.00 0.00 1.00", "1.00 0.00 0.00", "0.00 1.00 0.00", "0.75 0.50 0.40",
    "0.85 0.70 0.10", "1.00 0.50 0.00", "0.40 0.70 0.70", "0.00 0.90 0.70", "0.80 0.10 0.50"};
constexpr const char* kSymbols[8] = {"vbar",    "cross",   "line",    "ocircle",
                                     "ccircle", "osquare", "csquare", "dashline"};

// A row serves depths strictly above its threshold. Apart from the last row, nt * step does not
// exceed the threshold, so the lowest tick stays within the data depth.
struct TickRow {
    real threshold;
    int nt;
    real step;
};
// Thresholds must descend, because psTicks takes the first row that matches; the last one catches
// the small depths left over.
constexpr TickRow kTicks[27] = {
    {20.0f, 4, 5.0f}, {15.0f, 5, 3.0f},    {14.0f, 7, 2.0f}, {12.0f, 6, 2.0f}, {10.0f, 5, 2.0f},
    {8.0f, 4, 2.0f},  {7.0f, 7, 1.0f},     {6.0f, 6, 1.0f},  {5.0f, 5, 1.0f},  {4.0f, 4, 1.0f},
    {3.5f, 7, 0.5f},  {3.0f, 6, 0.5f},     {2.5f, 5, 0.5f},  {2.0f, 4, 0.5f},  {1.6f, 8, 0.2f},
    {1.4f, 7, 0.2f},  {1.2f, 6, 0.2f},     {1.0f, 5, 0.2f},  {0.8f, 4, 0.2f},  {0.7f, 3, 0.2f},
    {0.6f, 3, 0.2f},  {0.5f, 5, 0.1f},     {0.4f, 4, 0.1f},  {0.3f, 3, 0.1f},  {0.2f, 2, 0.1f},
    {0.1f, 1, 0.1f},  {-1.0e30f, 1, 0.05f}};

// A PostScript string body: "(", ")" and "\" escaped so that any text keeps
// the file's parentheses balanced.
std::string psString(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// V in the fixed field Fw.d, or, when it does not fit, in the exponent form
// (wider when need be); a value that is not a number is written as 0, since
// PostScript has no word for it.
std::string fixedOrExp(real v, int w, int d) {
    if (!std::isfinite(v)) v = 0.0f;
    std::string out;
    // A number too wide for its field comes back as asterisks, which is the test below. In F7.3,
    // 123.456 just fits, while 1234.5 would need eight characters and takes the exponent form.
    const std::string f = "(F" + std::to_string(w) + "." + std::to_string(d) + ")";
    if (writeFmt(out, f, v) == 0 && out.find('*') == std::string::npos) return out;
    out.clear();
    (void)writeFmt(out, "(1PE12.4)", v);
    return out;
}

bool finitePoint(real a, real b) { return std::isfinite(a) && std::isfinite(b); }

std::string twoDigits(int v) {
    // The second remainder keeps a negative number in 0..99: 2026 gives 26, 7 gives 07, -1 gives
    // 99.
    std::string s = std::to_string(((v % 100) + 100) % 100);
    return s.size() < 2 ? "0" + s : s;
}

}  // namespace

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int psNint(real x) { return int(std::lround(x)); }

// Centres the axis box and the data box separately in the usable page area, then derives the
// bounding box from the axis box with margins for labels. A box larger than the area gets an
// origin below the area's edge.
void psGeometry(PsPlot& P) {
    if (P.LANDSCAPE) {
        P.X0AXIS = (10.0f - P.AX) / 2.0f + 1.0f;
        P.Y0AXIS = (7.75f - P.AY) / 2.0f + 0.25f;
        P.X0DATA = (10.0f - P.DX) / 2.0f + 1.0f;
        P.Y0DATA = (7.75f - P.DY) / 2.0f + 0.25f;
        // The bounding box is in unrotated page coordinates, so the plot's height runs along page
        // x, from right to left. With AX 8 and AY 6 the axis origin is (2, 1.125) and the box
        // becomes 63, 130, 538, 756.
        P.LLX = psNint(576.0f - 72.0f * (P.AY + P.Y0AXIS));
        P.LLY = psNint(72.0f * P.X0AXIS - 14.4f);
        P.URX = psNint(619.2f - 72.0f * P.Y0AXIS);
        P.URY = psNint(72.0f * (P.AX + P.X0AXIS) + 36.0f);
        if (P.PARAMS) {
            P.LLX -= 8;
            P.LLY = 0;
            P.URX = 612;
        }
        if (P.FILECMT) {
            // Only ever widens the box. It must follow the PARAMS step: done first, the 8 points
            // taken off there would come on top of the limit 43.
            P.LLX = std::min(P.LLX, 43);
            P.LLY = std::min(P.LLY, 43);
        }
    } else {
        P.X0AXIS = (7.5f - P.AX) / 2.0f + 0.5f;
        P.Y0AXIS = (10.0f - P.AY) / 2.0f + 1.0f;
        P.X0DATA = (7.5f - P.DX) / 2.0f + 0.5f;
        P.Y0DATA = (10.0f - P.DY) / 2.0f + 1.0f;
        // Portrait needs no rotation. With AX 6 and AY 6 the axis origin is (1.25, 3) and the box
        // is 76, 209, 560, 686; the lower corner is held at zero or above.
        P.LLX = std::max(0, psNint(72.0f * P.X0AXIS - 14.4f));
        P.LLY = std::max(0, psNint(72.0f * P.Y0AXIS - 7.2f));
        P.URX = psNint(72.0f * (P.AX + P.X0AXIS) + 36.0f) + 2;
        P.URY = psNint(72.0f * (P.AY + P.Y0AXIS) + 36.0f) + 2;
        if (P.PARAMS) {
            P.URY += 8;
            P.LLX = 0;
            P.LLY = 0;
        }
        if (P.FILECMT) {
            P.URY = std::max(P.URY, 763);
            P.LLX = std::min(P.LLX, 43);
        }
    }
}

// The comparison is strict: 4.3 takes the 4.0 row, 4 ticks of 1.0, but exactly 4.0 falls to the
// 3.5 row, 7 ticks of 0.5.
void psTicks(real absYmin, int& NT, real& STEP) {
    for (const TickRow& r : kTicks) {
        if (absYmin > r.threshold) {
            NT = r.nt;
            STEP = r.step;
            return;
        }
    }
    // Only a NaN passes every row: the last row's values.
    NT = kTicks[26].nt;
    STEP = kTicks[26].step;
}

std::string psEscapeComment(std::string_view line) {
    const std::string_view t = trimRight(line);
    std::string out;
    for (char c : t) {
        const bool esc = c == '(' || c == ')';
        // The room for the backslash and its parenthesis is tested together, so a pair is not
        // split at the limit; a lone backslash at the end would escape the next character of the
        // string.
        if (int(out.size()) + (esc ? 2 : 1) > kPsCommentLen) break;
        if (esc) out += '\\';
        out += c;
    }
    out.resize(kPsCommentLen, ' ');
    return out;
}

// Numbers outside the table take the nearest end: -1 gives row 0 and 12 gives row 9.
std::string psColourRow(int colour) { return kColours[std::clamp(colour, 0, 9)]; }

std::string psSymbolName(int symbol) {
    std::string s = kSymbols[std::clamp(symbol, 0, 7)];
    s.resize(15, ' ');
    return s;
}

// XMIN lands on X0DATA and XMIN + XSPAN on X0DATA + DX. A zero XSPAN gives a non-finite result,
// which psWriteBody drops for data points.
real psPX(const PsPlot& P, real x) { return (x - P.XMIN) / P.XSPAN * P.DX + P.X0DATA; }

// The top of the data range, YLOW + YSPAN, lands ypos inches above the bottom of the axis box, and
// YLOW lands DY below that. Spectra are stacked by changing ypos alone.
real psPY(const PsPlot& P, real ypos, real y) {
    return ((y - P.YLOW) / P.YSPAN - 1.0f) * P.DY + P.Y0AXIS + ypos;
}

int psWriteHeader(int u, const PsPlot& P) {
    Status s;
    if (P.RESET) s += writeList(u, "\x04");
    s += writeFmt(u, "(A)", "%!PS-Adobe-3.0 EPSF-3.0");
    s += writeFmt(u, "(A)", "%%Creator: ZORVA");
    s += writeFmt(u, "(A)", "%%Title: " + std::string(trimRight(P.NAME.view())));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    ZOsDate(y, mo, d);
    ZOsTime(h, mi, se);
    s += writeFmt(u, "(A)",
                  "%%CreationDate: " + twoDigits(mo) + "/" + twoDigits(d) + "/" + twoDigits(y) +
                      " at " + twoDigits(h) + ":" + twoDigits(mi) + ":" + twoDigits(se));
    // The literal fills exactly the 15 characters of A15; the four corners follow as integers five
    // wide.
    s += writeFmt(u, "(A15,4I5)", "%%BoundingBox: ", int4(P.LLX), int4(P.LLY), int4(P.URX),
                  int4(P.URY));
    // The last record saves the interpreter state under the name that psWriteTrailer restores.
    for (const char* r : {"%%Pages: 1", "%%DocumentFonts: Times-Roman ",
                          "%%IncludeFont: Times-Roman ", "%%EndComments", "%%BeginProlog",
                          "%%EndProlog", "%%BeginSetup", "%%EndSetup", "/Save_state save def"})
        s += writeFmt(u, "(A)", r);
    return s.st;
}

// Passes on the boxes in inches, unconverted. The origins are those of psGeometry, so a change to
// AX, AY, DX or DY calls for running it again first.
int psWriteSetup(int u, const PsPlot& P) {
    Status s;
    s += writeList(u, P.LANDSCAPE ? "landscape" : "portrait");
    s += writeList(u, "/x0databox ", P.X0DATA, " def");
    s += writeList(u, "/y0databox ", P.Y0DATA, " def");
    s += writeList(u, "/x0axisbox ", P.X0AXIS, " def");
    s += writeList(u, "/y0axisbox ", P.Y0AXIS, " def");
    s += writeList(u, "/xsdatabox ", P.DX, " def");
    s += writeList(u, "/ysdatabox ", P.DY, " def");
    s += writeList(u, "/xaxisbox ", P.AX, " def");
    s += writeList(u, "/yaxisbox ", P.AY, " def");
    s += writeList(u, P.STANDARD ? "stdplot" : "pubplot");
    return s.st;
}

int psWriteIdent(int u, const PsSpectrum& S) {
    Status s;
    // n is the spectrum's number within the plot, while isp is its index in SPCLST; the two need
    // not agree.
    const int4 n = S.n;
    s += writeList(u, "% Spectrum # ", n);
    s += writeList(u, "/ispec ", n, " def");
    s += writeList(u, "/field ", SPCLST.RHDR(1, S.isp), " def");
    s += writeList(u, "/temperature ", SPCLST.RHDR(2, S.isp), " def");
    const std::string row = psColourRow(S.colour);
    s += writeList(u, "/rcolset ", row.substr(0, 4), " def");
    s += writeList(u, "/bcolset ", row.substr(5, 4), " def");
    s += writeList(u, "/gcolset ", row.substr(10, 4), " def");
    s += writeList(u, "/dplotsym (", psSymbolName(S.symbol), ") def");
    return s.st;
}

// Only defines a name in the output; the points are scaled by S.w in psWriteBody.
int psWriteWeight(int u, real wTyped) { return writeList(u, "/weight ", wTyped, " def"); }

int psWriteLabel(int u, FTextRef label) {
    return writeList(u, "/label (", psString(label.view()), ") def");
}

int psWriteNames(int u, int isp) {
    Status s;
    s += writeList(u, "/filename (", psString(SPCLST.SPNAME(isp).view()), ") def");
    // One record each, as free format would write it (a leading blank): the
    // list writer would break the record inside the PostScript string.
    s += writeFmt(u, "(A)",
                  " /comment ( " + psEscapeComment(SPCLST.SPCOMM(1, isp).view()) + " ) def");
    s += writeFmt(u, "(A)",
                  " /comment2 ( " + psEscapeComment(SPCLST.SPCOMM(2, isp).view()) + " ) def");
    return s.st;
}

// Draws one spectrum: its vertical scale, then its points clipped to the axis box, then, for
// spectrum 1 only, the horizontal axis that all share. Each drawing part has its own gsave and
// grestore, so clip, colour and dash pattern do not reach the next.
int psWriteBody(int u, const PsPlot& P, const PsSpectrum& S) {
    Status s;
    const real w = S.w;
    s += writeList(u, "/yheight ", real(S.ypos + P.Y0AXIS), " def");
    s += writeList(u, "gsave  newpath  14 fontscale");
    if (S.n == 1) {
        // NT steps need NT + 1 ticks, counted down from zero and labelled with the positive depth:
        // NT 4 and STEP 1 give 0 to -4, labelled 0 to 4.
        for (int i = 1; i <= P.NT + 1; ++i) {
            const real v = -real(i - 1) * P.STEP;
            const real y = psPY(P, S.ypos, v);
            // Ticks beyond the axis box are left out with their labels; both edges count as
            // inside.
            if (y >= P.Y0AXIS && y <= P.Y0AXIS + P.AY) {
                s += writeList(u, "  ", y, " ytic");
                s += writeList(u, "  ", real(-v), y, " ylababs");
            }
        }
        s += writeList(u, "showabslabel");
    } else if (S.showScale) {
        s += writeList(u, "  ", psPY(P, S.ypos, 0.0f), " ytic");
        s += writeList(u, "  ", 0.0f, psPY(P, S.ypos, 0.0f), " ylababs");
        // The tick moves with the weight but its label stays STEP, so the scale reads in
        // unweighted units: STEP 2 and weight 3 put the label 2 at -6.
        s += writeList(u, "  ", psPY(P, S.ypos, -P.STEP * w), " ytic");
        s += writeList(u, "  ", P.STEP, psPY(P, S.ypos, -P.STEP * w), " ylababs");
    }
    s += writeList(u, "stroke grestore");
    // Scaled like a data height, weight and inches per unit, but without the offset of psPY, since
    // this is a length and not a position.
    s += writeList(u, "/ysnoi ", real(S.SP(1) * w / P.YSPAN * P.DY), " def");
    s += writeList(u, "gsave  newpath");
    // The clip cuts off points and lines outside the axis box; the scale above and the axis below
    // are written outside it.
    s += writeList(u, "  x0axisbox y0axisbox moveto");
    s += writeList(u, "  xaxisbox yaxisbox llbox");
    s += writeList(u, "  clip newpath");
    s += writeList(u, psColourRow(S.colour), " setrgbcolor");
    if (S.symbol == 7) s += writeList(u, "  [0.1 0.025] 0 setdash ");
    const std::string sym = psSymbolName(S.symbol);
    // Points whose position is not a number (a zero baseline) are left out:
    // PostScript could not read them.
    bool moved = false;
    for (int i = 1; i <= S.np; ++i) {
        const real px = psPX(P, S.XP(i)), py = psPY(P, S.ypos, w * S.YP(i));
        if (!finitePoint(px, py)) continue;
        // The path must begin with a moveto, and the flag ties it to the first usable point, which
        // need not be point 1.
        if (!moved) s += writeList(u, "  ", px, py, " moveto");
        moved = true;
        s += writeList(u, "  ", px, py, " ", sym);
    }
    s += writeList(u, "stroke  grestore");
    if (S.n == 1) {
        s += writeList(u, "gsave  newpath");
        if (P.XS == 1) {
            s += writeList(u, "  7 fontscale");
            // Rounds up to one tick per ten channels started: NFIRST 256 gives 26 ticks, at 1, 11,
            // up to 251; NFIRST 0 gives none.
            const int count = (P.NFIRST + 9) / 10;
            for (int j = 0; j < count; ++j) {
                const int4 k = 1 + 10 * j;
                s += writeList(u, "  ", psPX(P, real(k)), " xtic");
                s += writeList(u, "  ", k, psPX(P, real(k)), " xlabch#");
            }
            s += writeList(u, "showchlabel  stroke  grestore");
        } else {
            s += writeList(u, " 14 fontscale ");
            // Ticks cover nine tenths of the half span on each side of zero. XSPAN 12 gives 5.4,
            // cut to m = 5: ticks from -5 to 5, with labels at the even values -4 to 4.
            const real half = 0.9f * P.XSPAN / 2.0f;
            // Cut towards zero; a span beyond any page is held to 1000 ticks.
            const int m = std::isfinite(half) ? int(std::clamp(half, -1000.0f, 1000.0f)) : 0;
            for (int v = -m; v <= m; ++v) {
                s += writeList(u, "  ", psPX(P, real(v)), " xtic");
                if (v % 2 == 0) s += writeList(u, "  ", int4(v), " ", psPX(P, real(v)), " xlabvel");
            }
            s += writeList(u, "showvellabel stroke grestore");
        }
    }
    if (P.FILECMT) s += writeList(u, "print_header");
    if (!P.STANDARD) s += writeList(u, "showlabel");
    return s.st;
}

int psWriteParams(int u) {
    Status s;
    std::string efg = "/efg1 [ ";
    // Diagonal elements first, then 21, 31, 32; the output is positional, so the order matters.
    for (const auto& [i, j] : {std::pair{1, 1}, {2, 2}, {3, 3}, {2, 1}, {3, 1}, {3, 2}})
        efg += fixedOrExp(EFGSAV(i, j), 7, 3);
    s += writeFmt(u, "(A)", efg + " ] def");
    s += writeList(u, " /parnam [ ");
    // Both counts are held to the table sizes, so a bad count cannot index past the names or
    // values.
    const int ngi = std::clamp(int(PARTAB.GLOINT(kGiCount, 1)), 0, kMaxGloInt);
    const int npv = std::clamp(int(PARVEC.PVNUM), 0, kMaxPv);
    // The names here and the values under /parvec are matched by position: integers from 3 on, one
    // separator, then the fit parameters. With ngi 5 and npv 4 each list has 3 + 1 + 4 = 8
    // entries.
    for (int i = 3; i <= ngi; ++i)
        s += writeFmt(u, "(A2,A,A2)", "( ", psString(PARTAB.GLOINM(i, 1).view()), " )");
    s += writeFmt(u, "(A2,A10,A2)", "( ", "----------", " )");
    for (int i = 1; i <= npv; ++i)
        s += writeFmt(u, "(A2,A,A2)", "( ", psString(PARVEC.PVNAME(i).view()), " )");
    s += writeList(u, " ] def ");
    s += writeList(u, " /parvec [ ");
    for (int i = 3; i <= ngi; ++i) s += writeFmt(u, "(I5)", PARTAB.GLOINT(i, 1));
    // Partner of the dashed separator name; without it every later value would stand beside the
    // wrong name.
    s += writeFmt(u, "(I5)", int4(0));
    for (int i = 1; i <= npv; ++i) s += writeFmt(u, "(A)", fixedOrExp(PARVEC.PVVAL(i), 10, 4));
    s += writeList(u, " ] def ");
    s += writeList(u, " listpar");
    return s.st;
}

int psWriteTrailer(int u, const PsPlot& P) {
    Status s;
    s += writeList(u, "showpage");
    s += writeList(u, "end");
    s += writeFmt(u, "(A9)", "%%Trailer");
    // Needs the Save_state that psWriteHeader defined, so a trailer cannot stand without its
    // header.
    s += writeList(u, "Save_state restore");
    // Uses the same RESET flag as the header, so the control bytes appear at both ends or at
    // neither.
    if (P.RESET) s += writeList(u, "\x04\x1a");
    return s.st;
}

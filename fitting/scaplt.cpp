/*
 * Reads a text file of Monte Carlo samples and shows it as a triangular matrix of charts in which
 * one cell can be selected, enlarged or printed. readMonteCarlo fills the shared block MCPLOT and
 * has mcHistograms derive the bins from it; the drawing functions then take their data and the
 * selected cell from that block instead of from arguments. A successful read must therefore come
 * before any drawing, which divides by NPAR. SCAPLT runs the sequence: read, draw the matrix, then
 * a key loop that moves the selection or redraws, and at the end it brings back the spectrum plot
 * and the list.
 */
#include "fitting/scaplt.h"

#include <algorithm>
#include <cmath>

#include "runtime/boundedfile.h"
#include "runtime/recio.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/graphics/zpgchart.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zstr.h"
#include "screenlib/text/ztext.h"
#include "shellkit/intprn.h"
#include "shellkit/message.h"
#include "shellkit/plotmsg.h"
#include "blocks/shellblk.h"
#include "shellkit/shgraph.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#include "shellkit/screens.h"

// Constant-initialised, so the block is ready before any constructor of a static object runs.
constinit McplotBlock MCPLOT;

namespace {

Arr1<real, kMcMaxPars> gRow;  // one sample as read (scratch of one call)

// A parameter's samples lie next to each other in memory, so a pointer to its first sample is
// enough for a view. The view covers the full capacity; callers pass NSAMP to keep to the rows in
// use.
FView1<const real> column(int j) {
    return FView1<const real>(&MCPLOT.SAMPLES(1, j), kMcMaxSamples);
}
FView1<const real> histColumn(int j) { return FView1<const real>(&MCPLOT.HIST(1, j), kMcBins); }

// With either flag off the charts are left out, but the key loop of SCAPLT still runs and the
// selection still moves.
bool graphicsOn() { return SWITCH.GRAPHICS && SWITCH.GROPEN; }

void overview() {
    McplotBlock& m = MCPLOT;
    NORMAL();
    if (!graphicsOn()) return;
    // Leaves 1.2 text rows free above the matrix: with 30 rows the area ends at 1 - 1.2 / 30 =
    // 0.96. The fallback of 30 keeps the division valid when the row count is not set.
    const real rows = real(TXTSCR.ROWS > 0 ? TXTSCR.ROWS : 30);
    ZGrArea(0.0f, 0.0f, 1.0f, 1.0f - 1.2f / rows);
    ZGrUserUnits(0.0f, 0.0f, 1.0f, 1.0f);
    ZGrCharSize(0.7f, 0.7f);
    ZGrAreaClear();
    // Cells are equal squares in 0..1 units. With NPAR = 4 a cell is 0.25 wide, and cell (1, 4)
    // spans x 0 to 0.25 and y 0.75 to 1.
    const real cell = 1.0f / real(m.NPAR);
    for (int i = 1; i <= m.NPAR; ++i) {
        for (int j = i; j <= m.NPAR; ++j) {
            ZPgArea(real(i - 1) * cell, real(j - 1) * cell, real(i) * cell, real(j) * cell);
            if (i < j) {
                real x0 = 0, x1 = 0, y0 = 0, y1 = 0;
                ZNumRange(column(i), m.NSAMP, x0, x1);
                ZNumRange(column(j), m.NSAMP, y0, y1);
                ZPgDataUnits(x0, y0, x1, y1);
                ZPgChartType(1, m.NSAMP, "", "", "S");
                ZPgBegin();
                ZPgDataStyle(1, 1, 0, 0, 0, 224);
                ZPgPlotXY(&m.SAMPLES(1, i), &m.SAMPLES(1, j));
            } else {
                real h0 = 0, h1 = 0;
                ZNumRange(histColumn(i), kMcBins, h0, h1);
                // The x axis counts bins here, not parameter values. The top lies 10 % above the
                // tallest bar, so a tallest bar of 0.20 gives an axis up to 0.22.
                ZPgDataUnits(1.0f, h0, real(kMcBins), 1.1f * h1);
                ZPgChartType(1, kMcBins, "", "A", "H");
                ZPgBegin();
                ZPgDataStyle(1, -4, 1, 1, 224);
                ZPgPlotValues(&m.HIST(1, i));
            }
        }
    }
}

void cellOutline(int colour) {
    if (!graphicsOn()) return;
    const McplotBlock& m = MCPLOT;
    const real cell = 1.0f / real(m.NPAR);
    ZGrColourN(colour);
    ZGrFillStyle(0, 1, 1);
    ZGrRectangle(real(m.I - 1) * cell, real(m.J - 1) * cell, real(m.I) * cell, real(m.J) * cell);
}

// Range of a parameter's samples widened by 5 % on each side.
void widened(int j, real& lo, real& hi) {
    ZNumRange(column(j), MCPLOT.NSAMP, lo, hi);
    // Samples from 2.0 to 4.0 give a pad of 0.1 and a range of 1.9 to 4.1. The pad is taken before
    // lo is moved, otherwise the two sides would differ.
    const real pad = 0.05f * (hi - lo);
    lo -= pad;
    hi += pad;
}

// The chosen cell enlarged: a scatter of two parameters, or one histogram.
void drawEnlarged() {
    McplotBlock& m = MCPLOT;
    if (graphicsOn()) {
        ZGrAreaClear();
        ZPgArea(0.1f, 0.07f, 0.97f, 0.95f);
        const int i = m.I, j = m.J;
        if (i != j) {
            real x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            widened(i, x0, x1);
            widened(j, y0, y1);
            ZPgDataUnits(x0, y0, x1, y1);
            ZPgChartType(1, m.NSAMP, "", "", "S");
            ZPgBegin();
            ZPgAxisX("NTI");
            ZPgAxisY("NTI");
            ZPgTitleX(m.NAMES(i).view(), "C");
            ZPgTitleY(m.NAMES(j).view(), "CV");
            ZPgDataStyle(1, 6, 3, 0, 0, 224);
            ZGrCharSize(0.3f, 0.3f);
            ZPgPlotXY(&m.SAMPLES(1, i), &m.SAMPLES(1, j));
            // Plots the first sample a second time, as a chart of one point in its own style. It
            // comes after the full scatter so that the other points do not cover it.
            ZPgChartType(1, 1, "", "", "S");
            ZPgDataStyle(1, 9, 3, 0, 0, 16);
            ZPgPlotXY(&m.SAMPLES(1, i), &m.SAMPLES(1, j));
            ZGrCharSize(0.7f, 0.7f);
        } else {
            real x0 = 0, x1 = 0, h0 = 0, h1 = 0;
            widened(i, x0, x1);
            ZNumRange(histColumn(i), kMcBins, h0, h1);
            ZPgDataUnits(x0, 0.0f, x1, 1.05f * h1);
            ZPgChartType(1, kMcBins, "", "A", "H");
            ZPgBegin();
            ZPgAxisX("NT");
            ZPgDataStyle(1, 4, 1, 1, 32);
            ZPgPlotValues(&m.HIST(1, i));
            ZGrCharSize(1.0f, 1.0f);
            ZPgTitle(m.NAMES(i).view(), "C");
            ZGrCharSize(0.7f, 0.7f);
        }
    }
}

// The enlarged cell on the screen, or as a hard copy after which the
// overview is drawn again.
void enlarged(bool hardcopy) {
    if (!hardcopy) {
        drawEnlarged();
        return;
    }
    // The drawing is passed as a function, which is why drawEnlarged takes no arguments and finds
    // its cell in MCPLOT.
    hardCopyOf(drawEnlarged);
    overview();
}

}  // namespace

void mcHistograms(int nbin) {
    McplotBlock& m = MCPLOT;
    // HIST has kMcBins rows per parameter, so a larger bin count would run past a column.
    nbin = std::clamp(nbin, 1, kMcBins);
    const int ns = std::clamp(int(m.NSAMP), 0, kMcMaxSamples);
    const int np = std::clamp(int(m.NPAR), 0, kMcMaxPars);
    // Without samples the old histograms and ranges stay as they are; the share 1/NSAMP of a
    // sample would have no value.
    if (ns < 1) return;
    MAKHST(kMcMaxSamples, kMcMaxPars,
           FView2<const real>(m.SAMPLES.data(), kMcMaxSamples, kMcMaxPars), ns, np, nbin,
           FView2<real>(m.HIST.data(), kMcBins, kMcMaxPars), m.XMIN, m.XMAX);
}

// The most bytes a Monte Carlo file may hold: a line and the names, and a
// line of 1 + 21 x 13 columns for each of the most samples, at 1 KB a line.
constexpr long long kMcFileMaxBytes = (kMcMaxSamples + 3) * 1024LL;

int readMonteCarlo(std::string_view name) {
    McplotBlock& m = MCPLOT;
    const int u = IOUNIT.IUNIT;
    const int ost = ioOpenBounded(u, name, kMcFileMaxBytes);
    if (ost == Io::kTooLarge) return 3;
    if (ost != Io::kOk) return 1;
    // Once the unit is open, each read error leaves through here so that the unit is closed.
    auto fail = [&] {
        ioClose(u);
        return 2;
    };
    int4 nsamp = 0, npar = 0;
    if (readList(u, nsamp, npar) != Io::kOk) return fail();
    // Counts are checked before anything is stored.
    if (npar < 1 || npar > kMcMaxPars || nsamp < 1 || nsamp > kMcMaxSamples) return fail();
    FText<80> skip;
    if (readFmt(u, "(A)", skip) != Io::kOk) return fail();
    FText<10> heading;
    // The names wait here until at least one sample has been read, so a file that fails earlier
    // leaves the names in MCPLOT unchanged.
    static Arr1<FText<10>, kMcMaxPars> names;  // scratch of one call (static for its size)
    if (readFmt(u, "(2X,21(A10,3X))", heading, FView1<FText<10>>(names.data(), npar)) != Io::kOk)
        return fail();
    int got = 0;
    for (int k = 1; k <= nsamp; ++k) {
        real chi = 0.0f;
        // The first number of each line is read only to step over it; the npar values after it are
        // the sample.
        const int st = readFmt(u, "(1X,20(E12.5,1X))", chi, FView1<real>(gRow.data(), npar));
        // An end of file here is no error: the samples read so far are kept.
        if (st == Io::kEof) break;
        if (st != Io::kOk) return fail();
        for (int j = 1; j <= npar; ++j) m.SAMPLES(k, j) = gRow(j);
        got = k;
    }
    ioClose(u);
    if (got < 1) return 2;
    // The count is that of the lines read, not the one in the header: a header of 500 with 120
    // sample lines gives 120. Both counts must be set before mcHistograms, which takes them from
    // MCPLOT.
    m.NSAMP = got;
    m.NPAR = npar;
    for (int j = 1; j <= npar; ++j) {
        m.NAMES(j) = names(j);
        ZStrJustify(m.NAMES(j), "C");
    }
    mcHistograms(kMcBins);
    // The selection starts in the top left cell, the scatter of the first parameter against the
    // last, or the single histogram when npar is 1.
    m.I = 1;
    m.J = npar;
    return 0;
}

// Each limit depends on the other index, which keeps 1 <= i <= j <= npar. With npar = 4 and the
// start (1, 4), three steps right reach (4, 4); a further step right or a step down then changes
// nothing.
void mcMoveSelection(int key, int& i, int& j, int npar) {
    switch (key) {
        case 131:
            i = std::max(i - 1, 1);
            break;
        case 130:
            i = std::min(i + 1, j);
            break;
        case 128:
            j = std::min(j + 1, npar);
            break;
        case 129:
            j = std::max(j - 1, i);
            break;
        default:
            break;
    }
}

void SCAPLT() {
    ZScreenClear();
    const std::string name(trimRight(CFGPTH.MONTE.view()));
    const int st = readMonteCarlo(name);
    if (st != 0) {
        plotErrmsg(st == 1   ? "Unable to open file " + name
                   : st == 3 ? "Monte Carlo file not read (" + sizeBoundText(kMcFileMaxBytes) +
                                   "): " + name
                             : "Error reading monte-carlo file " + name);
        // The screen was cleared before the read, so the plot and list have to be drawn again on
        // this way out too.
        CLRALL();
        SHOACT(false);
        SHOLST();
        return;
    }
    McplotBlock& m = MCPLOT;
    overview();
    const ScreenPicture picture(overview);
    for (;;) {
        // The frame is drawn on every pass, since a move or a fresh overview leaves the selected
        // cell without one.
        cellOutline(143);
        NORMAL();
        if (TXTSCR.ROWS >= 30 && TXTSCR.COLUMNS >= 80) {  // the rows under the matrix
            ZTextWriteAt(70, 28, m.NAMES(m.J).view());
            ZTextWriteAt(73, 29, "vs");
            ZTextWriteAt(70, 30, m.NAMES(m.I).view());
        }
        if (graphicsOn()) selectNormalColour();
        int key = 0;
        ZKeyRead(key);
        if (key >= 128 && key <= 131) {
            // Overdraws the frame of the old cell, so it has to come before the selection moves.
            cellOutline(224);
            mcMoveSelection(key, m.I, m.J, m.NPAR);
        } else if (key == 594) {
            CLRALL();
            overview();
        } else if (key == 13) {
            enlarged(false);
            // The enlarged cell stays until the next key. That key is used up here: 16 prints the
            // cell, any other only returns to the matrix, so Esc at this point does not leave the
            // plot.
            int k2 = 0;
            ZKeyRead(k2);
            if (k2 == 16)
                enlarged(true);
            else
                overview();
        } else if (key == 16) {
            enlarged(true);
        } else if (key == 27) {
            break;
        }
    }
    // Back to the spectrum: the plot and the list panel, both cleared above.
    CLRALL();
    SHOACT(false);
    SHOLST();
}

#pragma once
// The dialog services that the spectrum file routines, the instrument
// readers, the raw-spectrum preparation (folding, baseline removal, point
// marking) and the spectrum arithmetic call: the shell's message row, field editors, yes/no pop-up
// and plots, the screen library's keys, and the calibration routines.  The shell installs its
// routines here at start-up; a service not installed falls back as its comment says (tests install
// scripted ones).
#include <string_view>

#include "runtime/farray.h"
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
};

struct PrepHooks {
    // GETI / GETR: integer / real field editor at (col, row), below 1 the
    // cursor; key returns the ending key.  Fallback: value kept, key Esc.
    void (*geti)(int4 col, int4 row, int4& value, int4& key, bool arrows) = nullptr;
    void (*getr)(int4 col, int4 row, real& value, int4& key, bool arrows) = nullptr;
    // GETS: text field editor WIDTH wide.  Fallback: text kept, key Esc.
    void (*gets)(int4 col, int4 row, FTextRef text, int4 width, int4& key, bool arrows) = nullptr;
    // ZKeyRead.  Fallback: the screen library's ZKeyRead.
    void (*keyRead)(int4& key) = nullptr;
    // ZKeyYesNo(echo).  Fallback: the screen library's.
    bool (*keyYesNo)(int4 echo) = nullptr;
    // ZTextBell("ON"/"OFF"/" ").  Fallback: nothing.
    void (*bell)(std::string_view sw) = nullptr;
    // ZOsDelay(hundredths).  Fallback: nothing.
    void (*delay)(int4 hundredths) = nullptr;
    // SHODAT.  Fallback: nothing drawn.
    void (*shodat)(const PlotCall& call) = nullptr;
    // Ctrl+P on a question: INTPRN, the last plot again as a hard copy,
    // CLSPRN, CLRALL.  Fallback: nothing.
    void (*printPlot)() = nullptr;
    // FOLDOP window: choice 1..6, 0 for Esc.  Fallback: FOLDOP.
    int4 (*foldop)() = nullptr;
    // SELCAL: a calibration from the log: folding point, zero channel, step
    // and its 12 line positions.  Fallback: SELCAL (spectra/selcal.h).
    void (*selcal)(real& fp, real& zero, real& step, FView1<real> pos, int4& status) = nullptr;
    // FIXSPC: iron calibration of the raw spectrum in `parts` parts (1 or 2);
    // sets fp, zero, step and resamples raw.  Fallback: FIXSPC
    // (spectra/fixspc.h) with the spectrum's name.
    void (*fixspc)(int4 parts, int4 n, FView1<real> raw, real& fp, real& zero, real& step,
                   int4& status) = nullptr;
    // NLAPP: correction of a nonlinear velocity scale from `nlines` line
    // positions; resamples raw and sets fp, zero, step.  Fallback: NLAPP
    // (spectra/nlapp.h) without its plots.
    void (*nlapp)(int4 parts, int4 n, FView1<real> raw, int4 nlines, FView1<const real> pos,
                  real& fp, real& zero, real& step) = nullptr;
    // MARK on a part of a spectrum (the mask editor).  Fallback: MARK.
    void (*mark)(FView1<real> y, FView1<real> sig, FView1<real> x, FView1<real> rhdr,
                 FView1<int4> ihdr, FView1<bool> mask, std::string_view name,
                 std::string_view comment) = nullptr;
    // EDTCAL: the header editor on entry k; with paging k may change.
    // Fallback: the entry is left as it is.
    void (*edtcal)(int4& k, bool paging) = nullptr;
    // MAKTAB: the fit table rebuilt (n as MAKTAB takes it).  Fallback: nothing.
    void (*maktab)(int4 n) = nullptr;
    // Shell services of the list commands: SHOLST, SHOACT(false), ENDGR,
    // INTGRA, ZScreenClear, ZWinClose(1), CHUSPC(title) (fallback: -ICUR,
    // nothing chosen).
    void (*sholst)() = nullptr;
    void (*shoact)() = nullptr;
    void (*endgr)() = nullptr;
    void (*intgra)() = nullptr;
    void (*screenClear)() = nullptr;
    void (*winClose)() = nullptr;
    int4 (*chuspc)(std::string_view title) = nullptr;
    // ZTextWriteAt(col, row, text) and ZTextWriteReal(value, format) at the
    // cursor.  Fallback: nothing.
    void (*textAt)(int4 col, int4 row, std::string_view text) = nullptr;
    void (*textReal)(real value, std::string_view format) = nullptr;
    // Point picking on the plot: ARROW(x, y, d) (exclusive-or arrow; drawn
    // again it is erased), MRKKEY(x, y, d) (marker until a key; fallback: a
    // key read), the graphics locator from (x, y) (false when cancelled;
    // fallback: cancelled).  The keyboard picker's coordinates behind the
    // prompt: "(" x ", " y ")" at the cursor remembered on the first call of
    // a pick (first true), x and y formatted
    // by CONVRT (fixed) and emphasised (fallback: nothing).  The mask
    // editor's mode indicator "ADD/CLEAR" 10 columns before the end of the
    // message row, the current mode inverted and the other's hot letter
    // emphasised (fallback: nothing).
    void (*arrow)(real x, real y, real d) = nullptr;
    int4 (*mrkkey)(real x, real y, real d) = nullptr;
    bool (*locate)(real& x, real& y) = nullptr;
    void (*pickAt)(real x, real y, bool first) = nullptr;
    void (*markMode)(bool clear) = nullptr;
};

extern PrepHooks PREPHOOK;

// Calls through PREPHOOK, or the fallback.
void prGeti(int4 col, int4 row, int4& value, int4& key, bool arrows);
void prGetr(int4 col, int4 row, real& value, int4& key, bool arrows);
void prGets(int4 col, int4 row, FTextRef text, int4 width, int4& key, bool arrows);
int4 prKeyRead();
bool prKeyYesNo(int4 echo);
void prBell(std::string_view sw);
void prDelay(int4 hundredths);
void prShodat(const PlotCall& call);
void prPrintPlot();
int4 prFoldop();
void prSelcal(real& fp, real& zero, real& step, FView1<real> pos, int4& status);
void prFixspc(std::string_view name, int4 parts, int4 n, FView1<real> raw, real& fp, real& zero,
              real& step, int4& status);
void prNlapp(int4 parts, int4 n, FView1<real> raw, int4 nlines, FView1<const real> pos, real& fp,
             real& zero, real& step);
void prMark(FView1<real> y, FView1<real> sig, FView1<real> x, FView1<real> rhdr, FView1<int4> ihdr,
            FView1<bool> mask, std::string_view name, std::string_view comment);
void prEdtcal(int4& k, bool paging);
void prMaktab(int4 n);
void prSholst();
void prShoact();
void prEndgr();
void prIntgra();
void prScreenClear();
void prWinClose();
int4 prChuspc(std::string_view title);
void prTextAt(int4 col, int4 row, std::string_view text);
void prTextReal(real value, std::string_view format);
void prArrow(real x, real y, real d);
int4 prMrkkey(real x, real y, real d);
bool prLocate(real& x, real& y);
void prPickAt(real x, real y, bool first);
void prMarkMode(bool clear);

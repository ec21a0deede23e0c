#pragma once
// Progress panel of a running fit, at the right edge of the text screen.
#include "runtime/real.h"

// REPORT: LEVEL 1 (global) or 2 (local): the pass line (FITCTL 13 / 9), the
// level's block (evaluation count ITER, shown no higher than its limit
// FITCTL 4/5 (0 for a limit below 1), the best RBEST
// and latest RLAST reduced chi-squared) with the level's title bright; the
// level's model curves when IREPLT(LEVEL) is set; one key poll, a key opening
// the in-fit menu REPMNU (whose Abort sets FITSTA 3) - no key, mouse and
// window events are taken and ignored; then "Calculating..." on the message
// row.  LEVEL 3 and above: nothing.  Nothing either while the program's
// window is not shown (no one sees the panel, no key can arrive); the
// curves of IREPLT then wait for the next report that draws.
void REPORT(int LEVEL, int ITER, real RBEST, real RLAST);

// The periodic reports of the level objectives (every FITCTL 7 / 8
// evaluations) are drawn at most once per display frame: reportDue() is true
// when the window is shown and no report was drawn within the last
// kPanelFrameMs of the host clock (or none since reportRestart(), called at
// the start of every fit).  A report that is not due is skipped whole, key
// poll included.  The end-of-level reports (reportLevelEnd) go through the
// same limit, but a skipped one is kept as its level's pending block, which
// a later report of that level replaces; reportFlush(), called by the end of
// the fit before its closing REPORT(1) (which draws the global block), draws
// the local level's pending block, so the panel always ends on each level's
// final numbers.  The headless host's clock
// stands still unless a test advances it, so there a fit draws its first
// report, then the pending blocks and the closing report.
inline constexpr unsigned kPanelFrameMs = 16;
bool reportDue();
void reportRestart();
void reportLevelEnd(int LEVEL, int ITER, real RBEST, real RLAST);
void reportFlush();
// Panels drawn (REPORT calls that drew) since reportRestart().
int reportDrawCount();
// A running fit's picture at the window's present size (after a resize or
// Alt+R while its report polls): the slot's data, the model curves of the
// level drawn last and the panel's blocks as they were last drawn.
// reportDataDrawn() tells that the data were drawn afresh (no curves over them).
void reportRedraw();
void reportDataDrawn();
// True when the program's window exists and is hidden: the fit then draws no
// pass's data (no one sees them) and draws the last pass's data once at its
// end, so that the picture the window holds is the one it held before.
bool reportWindowHidden();

// Degrees of freedom of the reduced chi-squared: M minus the free counts of
// the classes whose bit (c - 1) is set in CLASSES; below 1 it is taken as 1.
real reducedDof(int M, unsigned CLASSES);

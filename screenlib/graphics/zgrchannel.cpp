/*
 * Passes each op code to the driver installed for the screen or the hardcopy device while that
 * device is on, and narrows device co-ordinates to integers.
 */
#include "screenlib/graphics/zgrchannel.h"

#include <cmath>

#include "screenlib/graphics/zgrscreen.h"

namespace {
ZGrDriverFn g_screen = nullptr;
ZGrDriverFn g_hardcopy = nullptr;
}  // namespace

void ZGrSetScreenDriver(ZGrDriverFn fn) { g_screen = fn; }
void ZGrSetHardcopyDispatch(ZGrDriverFn fn) { g_hardcopy = fn; }

void ZGrScreenDriverCall(int op) {
    if (IDEVSEL.ISCRON <= 0) return;
    if (g_screen)
        g_screen(op);
    else
        ZGrScreenDriver(op);
}

void GHCDRV(int op) {
    if (g_hardcopy) g_hardcopy(op);
}

void ZGrHardcopyDriverCall(int op) {
    if (IDEVSEL.IHCON <= 0) return;
    GHCDRV(op);
}

int4 ZGrTrunc(real v) {
    if (!std::isfinite(v)) return 0;
    // 2147483520 is the largest float below 2^31, so the cast below cannot overflow.
    if (v >= 2147483520.0f) return 2147483520;
    if (v <= -2147483520.0f) return -2147483520;
    return int4(v);
}

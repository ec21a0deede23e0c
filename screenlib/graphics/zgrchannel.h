#pragma once
// Device channel: every graphics primitive reaches a device as one op code
// (GrOp, 1..37) with its operands in IGROPND / IGRPOINTS / IPATHBF and the
// graphics state.  Two channels: the screen (ZGrScreenDriver) and the
// hardcopy device (the shell's dispatch routine GHCDRV, which picks the
// PostScript, raster or HP-GL driver).  Drivers are installed as plain
// function pointers so that tests can put a recording driver on either
// channel and the hardcopy side can be added without touching the core.
#include "screenlib/graphics/zgrstate.h"

using ZGrDriverFn = void (*)(int op);

// Screen channel: ZGrScreenDriver(op) when ISCRON > 0, else nothing.
void ZGrScreenDriverCall(int op);
// Hardcopy channel: GHCDRV(op) when IHCON > 0, else nothing.
void ZGrHardcopyDriverCall(int op);
// The hardcopy dispatch, also called directly for op 1.  Without an
// installed dispatch it does nothing (op 1 then leaves I2 at -999: no driver).
void GHCDRV(int op);

// Installs the screen driver (default ZGrScreenDriver) and the hardcopy
// dispatch (default none); nullptr puts the default back.
void ZGrSetScreenDriver(ZGrDriverFn fn);
void ZGrSetHardcopyDispatch(ZGrDriverFn fn);

// Sends one op to both devices (screen first), each only when switched on.
inline void ZGrBothDriverCall(int op) {
    ZGrScreenDriverCall(op);
    ZGrHardcopyDriverCall(op);
}

// Truncation towards zero of a device co-ordinate, with non-finite and
// out-of-range values held to the integer range.
int4 ZGrTrunc(real v);

#pragma once
// Graphics start and end, the graphics area and the user units.
//
// Device grid: x 0..DEVW, y 0..DEVH (origin bottom left).  The area is a
// rectangle of the device given in fractions; user units map onto it:
//   device x = (x - UXMIN) * UXSCAL + CLIPX1,  device y = (y - UYMIN) * UYSCAL + CLIPY1.
// Errors (library error numbers): 44 invalid area fractions, 16 invalid user
// unit range; each invalid axis falls back to 0..1 and the call completes.
#include "runtime/real.h"

// Starts graphics.  LETTERS: "H" no screen (hardcopy only), "P" keep the
// hardcopy options; NXPIX, NYPIX, NCOLOURS default 800, 600, 256 (pass -1 to
// omit).  Resets the whole graphics state (stroke fonts probed once per process).
void ZGrInit(const char* letters, int nxpix = -1, int nypix = -1, int ncolours = -1);
void ZGrEnd();
void ZGrArea(real x1, real y1, real x2, real y2);
void ZGrUserUnits(real xmin, real ymin, real xmax, real ymax);
void ZGrUnitsToDevice(real x, real y, real& dx, real& dy);
void ZGrDeviceToUnits(real dx, real dy, real& x, real& y);
// MODE 1 restore attributes, 2 keep the area, 3 clip to the kept area again,
// 4 keep the area and open the clip to the whole device, other: keep the
// attributes (colours, line type, vertical-text flag).
void ZGrStateSave(int mode);

// Graphics half of a display-mode set-up: device grid from the display (756
// x 540 for a text display), with DEFAULTS the default palette, and when
// graphics are initialised the area, colours, drawing mode, line style, line
// width and font sent again.  The text side's mode set-up calls it.
void ZGrDisplaySetup(bool defaults);
// Hardcopy end as ZGrHardcopy("S") would do it; a no-op until the hardcopy
// side installs one.
void ZGrSetHardcopyStop(void (*fn)());

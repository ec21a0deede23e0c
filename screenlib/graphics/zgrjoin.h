#pragma once
// Joins the graphics side to the text side of the screen library, both ways:
//  - the graphics side's needs (zgrTextSide) go to the text side's routines:
//    error reporting, display modes, text buffer, key readers, key slots and
//    the mouse driver's locator;
//  - the text side's graphics hooks (gZGraphicsSeam) go to the graphics side:
//    opening, ending, clearing and titling the graphics window through the
//    screen channel, frame lines over graphics, palette colours, the palette
//    defaults and the graphics area of a display-mode set-up.
// ZGrInit joins by itself once the library has started (ZLibInit);
// ZGrTextSideDefaults undoes it.
void ZGrJoinTextSide();
bool ZGrJoined();
// Takes the graphics side's hooks out of the text side (ZGrTextSideDefaults).
void ZGrLeaveTextSide();

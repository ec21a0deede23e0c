#pragma once
// Joins the graphics side to the text side of the screen library: the text
// side's graphics hooks (gZGraphicsSeam) go to the graphics side: opening,
// ending, clearing and titling the graphics window through the screen
// channel, frame lines over graphics, palette colours, the palette defaults
// and the graphics area of a display-mode set-up.  (The graphics side calls
// the text side's routines directly.)
// ZGrInit joins by itself; ZGrLeaveTextSide undoes it.
void ZGrJoinTextSide();
bool ZGrJoined();
// Takes the graphics side's hooks out of the text side.
void ZGrLeaveTextSide();

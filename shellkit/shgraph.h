#pragma once
// The shell's few direct uses of the graphics screen: opening and closing
// it, clearing it, the line under the menu bar and the outline round a
// drop-down.  Each does nothing while the graphics screen is not open.

// Opens the graphics screen of TXTSCR.XPIXELS x YPIXELS pixels with the
// shell's fonts, fill style and palette; sets GROPEN and the real size.
// Returns false when no graphics screen can be opened.
bool shellGraphicsOpen();
// Ends graphics (ZGrEnd).
void shellGraphicsEnd();
// Clears the whole graphics area.
void shellGraphicsClear();
// A black line under the text row 1.  Kept with the screen (ZWinKeepLines):
// a redraw after a resize or Alt+R draws it again at the new size.
void shellBarLine();
// A black outline round a drop-down box (first item at IX, IY; MAXLEN wide,
// N rows).  Kept with the drop-down's window, drawn again as the bar line.
void shellDropOutline(int ix, int iy, int maxlen, int n);
// GNORMC: the normal drawing colour 224.
void selectNormalColour();

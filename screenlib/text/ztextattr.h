#pragma once
// Text attributes and colours.  Colour byte = foreground + 16 x background
// (text colours 0-15); attribute bits 2 bold, 4 flash, 8 italic, 16 reverse,
// 32 underline, set by the letters "BFIRU".  The attribute word holds what
// the program asked for, the attribute byte (gZScr.cur_attr) what the display
// shows (gZGeo.capability).
// Reads and writes gZAttr, gZScr (current bytes), gZGeo (capability).
#include <string_view>

void ZTextAttributes(std::string_view letters);
// Names: BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, YELLOW, WHITE and the bright
// forms with a leading B (BBLUE ...); a name not known keeps that colour.
void ZTextColourNames(std::string_view fgname, std::string_view bgname);
// Menu highlight: both blank = reverse; "BOLD" + colour = bold in that
// colour; else foreground and background colours.
void ZTextHighlightColours(std::string_view fgname, std::string_view bgname);

// Internal routines.
void ZTextColours(int ifg, int ibg);           // numeric, library colour order, -1 keeps
int ZTextColour16(int n, int order);           // order table 0 or its inverse 1
int ZTextColourNumber(std::string_view name);  // -1 when not a colour name
void ZTextAttributeSet(int i, bool on);        // i 1-5 = B F I R U; negative: do not send
void ZTextColourSet(int fg, int bg);           // -1 keeps
void ZTextAttributeApply();                    // sends the current bytes (text op 8)
// Highlight style of a selected menu line: on, and back to the saved bytes.
void ZTextHighlightOn();
void ZTextHighlightOff();
// Palette entry of text colour n for elements drawn over the graphics display.
int ZTextPaletteEntry(int n);

#pragma once
// Palette and colours.  Colours are entries 0..255 of IPALETTE (0 background,
// 223 default foreground).  The current and previous colour are triples
// IGRSTAT.IGRCOL(2/1, k): k 0 device colour number, 1 palette index, 2 packed
// RGB (red + 256 green + 65536 blue).
#include "runtime/real.h"

// Selects colour N (palette index in colour mode 1, packed RGB in mode 2).
// Error 42, nothing changed and no op, for an index outside 0..255.
void ZGrColourN(int n);
// Sets the current colour from known values; DEVICES 1 screen only, 2
// hardcopy only, other both.
void ZGrColourNDevices(int index, int rgb, int devcol, int devices);
// Redefines palette entry N (0..255; outside: error 42, nothing changed);
// red, green, blue limited to 0..255.  Op 28 to both devices.
void ZGrPaletteRgb(int n, int ired, int igreen, int iblue);
void ZGrPaletteRgbGet(int n, int& red, int& green, int& blue);
void ZGrColourRgbOf(int c, int& red, int& green, int& blue);
void ZGrColour16Rgb(int e, int& red, int& green, int& blue);
void ZGrColourReducedRgb(int j, int& red, int& green, int& blue);
int ZGrColourNearest(int red, int green, int blue);
int ZGrColourDeviceMap(int n);
void ZGrPaletteDefaults();
void ZGrPaletteStore(int n, int red, int green, int blue);
void ZGrRgbToHsv(int red, int green, int blue, real& h, real& s, real& v);
void ZGrRgbToHls(int red, int green, int blue, int& hue, int& light, int& sat);
// The text side's 16-colour mapping of k = 0..7 (first table).
int ZGrColourMap8(int k);

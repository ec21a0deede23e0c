#pragma once
// Text in graphics: hardware characters (op 22) or stroke character sets read
// from ".chr" files and drawn as lines or filled polygons in device units.
//
// ".chr" layout (little-endian): NLOW (int32, 0..17000), grid width and height
// (float32), 95 int32 index entries for codes 33..127, NLOW bytes of stroke
// data; optionally cell width and height (float32), NUP (int32, NLOW + NUP <=
// 17000), 96 int32 index entries for codes 161..256 and NUP bytes.  Index
// entries are 1-based positions into the stroke data, non-decreasing.  Every
// number is checked when read; a file that breaks the layout is refused with
// error 2 and hardware characters stay selected.
//
// Stroke data: points of two characters (x, y), each the position 0..55 in
// "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrst"; any other
// character lifts the pen.  A set is a stroke set (kind 1) when "u" occurs
// before any "v", else a filled set (kind 2).
//
// Errors: 1 set file not found (the previous set stays), 2 set file
// incomplete or malformed, 53 substitute stroke font unavailable.
#include <string_view>

#include "runtime/real.h"

void ZGrCharSet(std::string_view name);
void ZGrCharSize(real width, real height);
void ZGrCharJustify(const char* how);
void ZGrCharAngle(real degrees);
// Text of n = name.size() characters (trailing blanks count) at (X, Y).
void ZGrCharOut(real x, real y, std::string_view text);
void ZGrCharOutCurrent(std::string_view text);
void ZGrCharSlant(real degrees);
void ZGrCharCells();
// Reads (or recalls from the cache) the set file PATH; false when it failed.
bool ZGrCharSetLoad(std::string_view path);
void ZGrStrokeText(real x0, real y0, std::string_view text, int n, real w, real h);
real ZGrTextWidth(std::string_view text, int n);
// Forgets every cached set (tests).
void ZGrCharCacheClear();
// Forgets the loaded set: no stroke set in the work buffer, as at the start
// (the next ZGrCharSet reads its set again, from the cache when it is there).
void ZGrCharSetForget();

#pragma once
// String and number routines of the screen library.  Texts are fixed-length
// and blank-padded; where stated a NUL counts as a blank.  Conversion errors
// are reported through ZLibErrorReport (4 number too large, 10 no word,
// 11 second decimal point, 12 invalid character, 18 number does not fit its
// format) and leave a defined result; nothing here stops the program.
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

// Position of the last character that is neither blank nor NUL (0: none).
int ZStrLength(std::string_view string);
// Position of the first character that is neither blank nor NUL (0: none).
int ZStrFirstNonBlank(std::string_view string);
// First word: ifirst = first non-blank (a NUL counts as a character here),
// ilast = the position before the next blank, or the length when none
// follows; both 0 for a blank text.
void ZStrWordBounds(std::string_view string, int& ifirst, int& ilast);
// In place: a-z to A-Z / A-Z to a-z; every other byte unchanged.
void ZStrUpper(FTextRef string);
void ZStrLower(FTextRef string);
// True when `letter`, or its lower-case form, occurs in `options`.
bool ZStrOptionLetter(std::string_view options, char letter);
// Justifies the text between its first and last non-blank in place: "L" left,
// else "R" right, else centred (letters in either case).
void ZStrJustify(FTextRef string, std::string_view how);
// First word of STRING to an integer: optional sign, then digits only.
// Errors: 10 no word, 12 another character, 4 beyond 2147483647 (more than
// 10 digits counts as beyond); ivalue is 0 on any error.
void ZStrToInt(std::string_view string, int& ivalue);
// First word of STRING to a real: mantissa with optional sign and point,
// exponent after E, e, D or d, or a signed three-digit exponent with no
// letter ("0.5-100").  Errors: 10, 11, 12, 4 (magnitude beyond the largest
// real); value is 0 on any error.  Computed in double, stored as real.
void ZStrToReal(std::string_view string, real& value);
// Writes the value by FORMAT (a parenthesised list of edit descriptors, for
// example "(I4)" or "(F7.3)") into a 110-character record and copies its
// first min(length of STRING, 100) characters into STRING.  A failed write,
// or a field too narrow ('*' in the result while FORMAT has none), gives
// "**********" (cut or padded to STRING) and error 18.
void ZStrFromInt(int ivalue, FTextRef string, std::string_view format);
void ZStrFromReal(real value, FTextRef string, std::string_view format);
// amin, amax := least and greatest of array(1..n); both start at array(1),
// so n <= 0 gives array(1) for both.
void ZNumRange(FView1<const real> array, int n, real& amin, real& amax);
real ZNumMax(FView1<const real> array, int n);
real ZNumMin(FView1<const real> array, int n);
// Does nothing.
void ZLibNoOp(std::string_view string);

#pragma once
// Number output by edit descriptors: the field rules of formatted writes
// (Iw[.m], Fw.d, Ew.d[Ee], ESw.d[Ee], Dw.d, kP, SP/SS/S, nX, Tn/TLn/TRn,
// quoted literals) and a small interpreter that writes ONE value by a
// parenthesised format text such as "(I4)", "(F7.3)" or "(1PE12.5)" into a
// fixed record.
//
// Field rules (shared with every formatted number in the program):
// - a value that does not fit its width fills the field with '*';
// - rounding is to nearest on the exact binary value, ties to even;
// - the leading "0" before the decimal point is dropped only when the
//   field is too narrow for it;
// - a negative value that rounds to zero keeps its minus sign ("-0.00");
// - NaN and infinities are written as "NaN", "Inf"/"Infinity", "-Inf"/
//   "-Infinity", right-justified, asterisks when even that does not fit.
// A width of 0 (I0, F0.d) means the narrowest field that holds the value.
#include <cstdint>
#include <string>
#include <string_view>

// One field, returned as exactly w characters (or the minimal text for w = 0).
// m < 0: no minimum digit count.  plus: write "+" for non-negative values.
std::string fmtFieldI(std::int64_t v, int w, int m, bool plus);
// Fw.d with scale factor k (the written value is v * 10^k).
std::string fmtFieldF(double v, int w, int d, int k, bool plus);
// Ew.dEe (e < 0: default exponent form), letter 'E' or 'D'; scientific
// = true for ESw.d (one non-zero digit before the point, k ignored).
std::string fmtFieldE(double v, int w, int d, int e, int k, bool plus, char letter,
                      bool scientific);

// Writes one value by FORMAT into rec[0..reclen) (blank-filled first).
// Returns false when FORMAT is not a valid parenthesised list, holds no
// edit descriptor for the value's kind (an integer needs I, a real F, E, ES
// or D), needs more than the one value, or runs past the end of the record.
bool fmtWriteInt(std::string_view format, std::int32_t value, char* rec, int reclen);
bool fmtWriteReal(std::string_view format, float value, char* rec, int reclen);

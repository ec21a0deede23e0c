#pragma once
// Code pages of the text cells and of typed characters: code page 437 (text
// screens, with its line-drawing characters) and code page 1252 (graphics
// screens, and the bytes the key reader delivers).  Unicode conversion for
// the SDL host (titles, message boxes, text input) and the cell font.
#include <cstdint>
#include <string>

// Unicode code point shown for each byte; 0 for a byte that shows nothing
// (NUL, the control range of code page 1252, and its five unassigned bytes).
extern const std::uint16_t kCp437Unicode[256];
extern const std::uint16_t kCp1252Unicode[256];

// The byte a typed character that code page 1252 has no place for stands
// in as: one of the page's unassigned bytes, which no character maps to.  It
// is never dropped (a file name typed with it would be another name); the
// text fields take ASCII only, so they refuse it like any character outside.
inline constexpr int kCp1252Unrepresentable = 0x81;

// The code page 1252 byte of a Unicode code point, or -1 when it has none.
// Control characters 1-31 and 127 map to themselves.
int unicodeToCp1252(std::uint32_t cp);

// Decodes one UTF-8 sequence at s[i] (advancing i); malformed bytes give
// U+FFFD and advance by one.
std::uint32_t decodeUtf8(const std::string& s, std::size_t& i);

// A code page 1252 text as UTF-8 (bytes without a character are dropped).
std::string cp1252ToUtf8(const std::string& text);

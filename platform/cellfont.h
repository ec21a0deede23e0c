#pragma once
// Text cells drawn into a framebuffer from a fixed-cell font: one glyph per
// cell at the cell pitch.  Bytes are shown in code page 437 on text screens
// (box-drawing characters join across cells) and in code page 1252 over
// graphics.
#include <cstdint>

#include "platform/host.h"

enum class CodePage { CP437, CP1252 };

enum CellStyle : unsigned {
    kCellBold = 1,
    kCellUnderline = 2,
};

// Draws n bytes of s as cells of cw x ch pixels, the first cell's top-left
// corner at pixel (x, y), foreground fg on background bg (0x00RRGGBB).
// Cells that fall outside the framebuffer are clipped.
void drawCells(Framebuffer& fb, int x, int y, int cw, int ch, const unsigned char* s, int n,
               std::uint32_t fg, std::uint32_t bg, CodePage cp, unsigned style);

// Empties the cache of rendered glyph sets (what is drawn stays the same; for
// tests that want a fresh start).
void cellFontCacheClear();

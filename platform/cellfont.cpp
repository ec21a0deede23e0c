#include "platform/cellfont.h"

// Placeholder glyphs until the font renderer lands: background fill, and a
// foreground bar in the cell's middle for any non-blank byte.
void drawCells(Framebuffer& fb, int x, int y, int cw, int ch, const unsigned char* s, int n,
               std::uint32_t fg, std::uint32_t bg, CodePage, unsigned style) {
    for (int k = 0; k < n; ++k) {
        int x0 = x + k * cw;
        for (int yy = y; yy < y + ch; ++yy)
            for (int xx = x0; xx < x0 + cw; ++xx) {
                if (!fb.inside(xx, yy)) continue;
                bool ink = (s[k] != ' ' && s[k] != 0 && yy == y + ch / 2) ||
                           ((style & kCellUnderline) && yy == y + ch - 1);
                fb.at(xx, yy) = ink ? fg : bg;
            }
    }
}

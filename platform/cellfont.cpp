#include "platform/cellfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/codepage.h"

// Glyphs come from DejaVu Sans Mono (Debian fonts-dejavu-core) rendered by
// FreeType into 8-bit coverage masks, one set of 256 masks per cell size,
// code page and weight, made on first use and kept for the process.  The
// shade, box-drawing and block characters 0xB0-0xDF of code page 437 are not
// taken from the font: they are drawn geometrically so that they fill the
// cell exactly and lines join across cells at every cell size.

namespace {

constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
constexpr int kMaxCell = 128;

struct GlyphSet {
    int cw = 0, ch = 0;
    std::vector<std::uint8_t> alpha;  // 256 masks of cw x ch, row-major
    std::uint8_t* glyph(int b) { return alpha.data() + std::size_t(b) * std::size_t(cw * ch); }
};

class FontLib {
public:
    FontLib() {
        if (FT_Init_FreeType(&lib_) != 0) {
            lib_ = nullptr;
            return;
        }
        faces_[0] = open(kFontRegular);
        faces_[1] = open(kFontBold);
        if (!faces_[1]) faces_[1] = faces_[0];
        if (!faces_[0]) std::fprintf(stderr, "cell font: cannot load %s; text shows as blocks\n", kFontRegular);
    }
    ~FontLib() {
        if (faces_[1] && faces_[1] != faces_[0]) FT_Done_Face(faces_[1]);
        if (faces_[0]) FT_Done_Face(faces_[0]);
        if (lib_) FT_Done_FreeType(lib_);
    }
    FT_Face face(bool bold) const { return faces_[bold ? 1 : 0]; }

private:
    FT_Face open(const char* path) {
        if (!lib_) return nullptr;
        FT_Face f = nullptr;
        if (FT_New_Face(lib_, path, 0, &f) != 0) return nullptr;
        return f;
    }
    FT_Library lib_ = nullptr;
    FT_Face faces_[2] = {nullptr, nullptr};
};

// Cache: the font files, opened on first use and kept for the run (they
// never change what is drawn).
FontLib& fontLib() {
    static FontLib lib;  // cache
    return lib;
}

// Line weights of the box-drawing characters 0xB3-0xDA, as digits for the
// arms up, down, left, right (0 none, 1 single, 2 double).
constexpr int kBoxArms[0xDA - 0xB3 + 1] = {
    1100, 1110, 1120, 2210, 210,  120,  2220, 2200, 220,  2020, 2010, 1020, 110,  /* B3-BF */
    1001, 1011, 111,  1101, 11,   1111, 1102, 2201, 2002, 202,  2022, 222,  2202, /* C0-CC */
    22,   2222, 1022, 2011, 122,  211,  2001, 1002, 102,  201,  2211, 1122, 1010, /* CD-D9 */
    101,                                                                          /* DA */
};

// Draws one geometric character of code page 437 (0xB0-0xDF) as a 0/255 mask.
void drawGeometric(int b, int cw, int ch, std::uint8_t* m) {
    auto set = [&](int x0, int y0, int x1, int y1, std::uint8_t v) {
        if (x0 < 0) x0 = 0;
        if (y0 < 0) y0 = 0;
        if (x1 > cw) x1 = cw;
        if (y1 > ch) y1 = ch;
        for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx) m[yy * cw + xx] = v;
    };
    if (b <= 0xB2) {  // light, medium and dark shade
        for (int yy = 0; yy < ch; ++yy)
            for (int xx = 0; xx < cw; ++xx) {
                bool ink = b == 0xB0   ? (xx % 2 == 0 && yy % 2 == 0)
                           : b == 0xB1 ? ((xx + yy) % 2 == 0)
                                       : !(xx % 2 == 0 && yy % 2 == 0);
                m[yy * cw + xx] = ink ? 255 : 0;
            }
        return;
    }
    if (b >= 0xDB) {  // full, lower half, left half, right half, upper half block
        if (b == 0xDB) set(0, 0, cw, ch, 255);
        if (b == 0xDC) set(0, ch / 2, cw, ch, 255);
        if (b == 0xDD) set(0, 0, cw / 2, ch, 255);
        if (b == 0xDE) set(cw / 2, 0, cw, ch, 255);
        if (b == 0xDF) set(0, 0, cw, ch / 2, 255);
        return;
    }
    int arms = kBoxArms[b - 0xB3];
    int up = arms / 1000, down = arms / 100 % 10, left = arms / 10 % 10, right = arms % 10;
    int vtype = up ? up : down, htype = left ? left : right;

    // Line thickness and positions; the same for every cell of this size, so
    // that lines meet at the cell borders.  A double line is two lines with
    // a gap; a single line runs through the middle of a double one.
    int t = std::max(1, (std::min(cw, ch) + 4) / 10);
    auto place = [t](int size, int& single, int& lo, int& hi) {
        int gap = std::max(t, size / 8);
        if (2 * t + gap > size) gap = std::max(0, size - 2 * t);
        lo = (size - (2 * t + gap)) / 2;
        hi = lo + t + gap;
        single = (size - t) / 2;
    };
    int xc, xl, xr, yc, yt, yb;
    place(cw, xc, xl, xr);
    place(ch, yc, yt, yb);
    // Extent of the vertical lines (x) and horizontal lines (y) through the centre.
    int vx0 = vtype == 2 ? xl : xc, vx1 = (vtype == 2 ? xr : xc) + t;
    int hy0 = htype == 2 ? yt : yc, hy1 = (htype == 2 ? yb : yc) + t;

    // Each arm is a band from the cell edge across the centre lines; a double
    // arm's inside is then cut out up to the far lines of the crossing arms.
    // A single arm that ends on a double line running straight through (a tee)
    // stops at that line's near side.
    bool vthrough = up == 2 && down == 2, hthrough = left == 2 && right == 2;
    if (left) set(0, hy0, !vtype ? cw : left == 1 && !right && vthrough ? xl + t : vx1, hy1, 255);
    if (right) set(!vtype ? 0 : right == 1 && !left && vthrough ? xr : vx0, hy0, cw, hy1, 255);
    if (up) set(vx0, 0, vx1, !htype ? ch : up == 1 && !down && hthrough ? yt + t : hy1, 255);
    if (down) set(vx0, !htype ? 0 : down == 1 && !up && hthrough ? yb : hy0, vx1, ch, 255);
    if (left == 2) set(0, yt + t, vtype ? vx1 - t : cw, yb, 0);
    if (right == 2) set(vtype ? vx0 + t : 0, yt + t, cw, yb, 0);
    if (up == 2) set(xl + t, 0, xr, htype ? hy1 - t : ch, 0);
    if (down == 2) set(xl + t, htype ? hy0 + t : 0, xr, ch, 0);
    // A single stem on a double line running through: the space between the
    // double lines stays open across the stem's foot.
    if (hthrough && vtype == 1 && !(up && down)) set(0, yt + t, cw, yb, 0);
    if (vthrough && htype == 1 && !(left && right)) set(xl + t, 0, xr, ch, 0);
}

void renderSet(GlyphSet& gs, CodePage cp, bool bold) {
    const int cw = gs.cw, ch = gs.ch;
    gs.alpha.assign(std::size_t(256) * std::size_t(cw * ch), 0);
    const std::uint16_t* table = cp == CodePage::CP437 ? kCp437Unicode : kCp1252Unicode;
    FT_Face face = fontLib().face(bold);

    double em = 0, em_x = 0, asc = 0, desc = 0, adv = 0;
    if (face) {
        // Scale so that one advance fits the width and ascender + descender the height.
        double upem = face->units_per_EM;
        asc = face->ascender / upem;
        desc = -face->descender / upem;
        adv = 0.6;
        if (FT_Load_Char(face, 'M', FT_LOAD_NO_SCALE) == 0) adv = double(face->glyph->advance.x) / upem;
        em = std::min(cw / adv, ch / (asc + desc));
        // Wide cells (12 x 16) would leave gaps between letters: widen the
        // glyphs a little, up to a third, as console fonts do.
        em_x = std::min(0.92 * cw / adv, 1.33 * em);
        if (em_x < em) em_x = em;
        if (FT_Set_Char_Size(face, FT_F26Dot6(std::lround(em_x * 64.0)), FT_F26Dot6(std::lround(em * 64.0)), 72,
                             72) != 0)
            face = nullptr;
    }
    const int baseline = int(std::lround((ch - (asc + desc) * em) / 2.0 + asc * em));
    const int pen_x = int(std::lround((cw - adv * em_x) / 2.0));
    // Small cells look best with crisp one-bit glyphs, larger ones anti-aliased.
    const bool mono = ch < 12;

    for (int b = 0; b < 256; ++b) {
        std::uint8_t* m = gs.glyph(b);
        if (cp == CodePage::CP437 && b >= 0xB0 && b <= 0xDF) {
            drawGeometric(b, cw, ch, m);
            continue;
        }
        std::uint16_t u = table[b];
        if (u == 0 || u == 0x20 || u == 0xA0) continue;
        if (!face) {  // no font file: a block in the middle of the cell
            for (int yy = ch / 4; yy < ch - ch / 4; ++yy)
                for (int xx = cw / 4; xx < cw - cw / 4; ++xx) m[yy * cw + xx] = 255;
            continue;
        }
        FT_UInt gi = FT_Get_Char_Index(face, u);
        if (gi == 0) continue;
        const FT_Int32 monoFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
        FT_Int32 flags = mono ? monoFlags : FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;
        if (FT_Load_Glyph(face, gi, flags) != 0) continue;
        // Thin strokes (the underscore, small accents) can fall between pixel
        // rows and come out as faint grey only: such glyphs are taken crisp.
        if (!mono && face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_Bitmap& g = face->glyph->bitmap;
            int strongest = 0;
            for (int r = 0; r < int(g.rows); ++r)
                for (int c = 0; c < int(g.width); ++c)
                    strongest = std::max<int>(strongest, g.buffer[std::ptrdiff_t(r) * g.pitch + c]);
            if (strongest < 128 && FT_Load_Glyph(face, gi, monoFlags) != 0) continue;
        }
        const FT_Bitmap& bm = face->glyph->bitmap;
        int ox = pen_x + face->glyph->bitmap_left, oy = baseline - face->glyph->bitmap_top;
        // A glyph that fits the cell but hangs over its edge is moved inside:
        // the underscore lies below the descender at several cell sizes and
        // would lose all its ink, and a cut descender or accent reads wrong.
        if (int(bm.rows) <= ch) oy = std::clamp(oy, 0, ch - int(bm.rows));
        if (int(bm.width) <= cw) ox = std::clamp(ox, 0, cw - int(bm.width));
        for (int r = 0; r < int(bm.rows); ++r) {
            int yy = oy + r;
            if (yy < 0 || yy >= ch) continue;
            const unsigned char* src = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
            for (int c = 0; c < int(bm.width); ++c) {
                int xx = ox + c;
                if (xx < 0 || xx >= cw) continue;
                std::uint8_t a = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                     ? ((src[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0)
                                     : src[c];
                if (a > m[yy * cw + xx]) m[yy * cw + xx] = a;
            }
        }
    }
}

// Cache: the rendered glyph sets by cell size, code page and weight, and the
// set asked for last (a set renders the same every time, so the cache never
// changes what is drawn); cellFontCacheClear empties it.
struct GlyphCache {
    std::unordered_map<std::uint32_t, std::unique_ptr<GlyphSet>> sets;
    GlyphSet* last = nullptr;
    std::uint32_t last_key = 0;
};
GlyphCache g_glyphs;

GlyphSet* glyphSet(int cw, int ch, CodePage cp, bool bold) {
    auto& cache = g_glyphs.sets;
    GlyphSet*& last = g_glyphs.last;
    std::uint32_t& last_key = g_glyphs.last_key;
    std::uint32_t key = std::uint32_t(cw) | std::uint32_t(ch) << 8 |
                        std::uint32_t(cp == CodePage::CP1252) << 16 | std::uint32_t(bold) << 17;
    if (last && key == last_key) return last;
    // A graphics window resized step by step asks for many sizes: keep the
    // cache bounded by starting afresh now and then.
    if (cache.size() >= 64 && cache.find(key) == cache.end()) cache.clear();
    auto& slot = cache[key];
    if (!slot) {
        slot = std::make_unique<GlyphSet>();
        slot->cw = cw;
        slot->ch = ch;
        renderSet(*slot, cp, bold);
    }
    last = slot.get();
    last_key = key;
    return last;
}

inline std::uint32_t blend(std::uint32_t fg, std::uint32_t bg, unsigned a) {
    unsigned na = 255 - a;
    auto ch = [&](int sh) {
        unsigned v = ((fg >> sh) & 0xFF) * a + ((bg >> sh) & 0xFF) * na + 128;
        return ((v + (v >> 8)) >> 8) << sh;
    };
    return ch(16) | ch(8) | ch(0);
}

}  // namespace

void cellFontCacheClear() { g_glyphs = GlyphCache{}; }

void drawCells(Framebuffer& fb, int x, int y, int cw, int ch, const unsigned char* s, int n,
               std::uint32_t fg, std::uint32_t bg, CodePage cp, unsigned style) {
    if (cw <= 0 || ch <= 0 || n <= 0 || cw > kMaxCell || ch > kMaxCell) return;
    fg &= 0xFFFFFFu;
    bg &= 0xFFFFFFu;
    GlyphSet* gs = glyphSet(cw, ch, cp, (style & kCellBold) != 0);
    const int ul = (style & kCellUnderline) ? ch - (ch < 12 ? 1 : 2) : -1;
    const int r0 = std::max(0, -y), r1 = std::min(ch, fb.height - y);
    for (int k = 0; k < n; ++k) {
        const int x0 = x + k * cw;
        if (x0 >= fb.width) break;
        if (x0 + cw <= 0) continue;
        const int c0 = std::max(0, -x0), c1 = std::min(cw, fb.width - x0);
        const std::uint8_t* g = gs->glyph(s[k]);
        for (int r = r0; r < r1; ++r) {
            std::uint32_t* dst = fb.row(y + r) + x0;
            if (r == ul) {
                for (int c = c0; c < c1; ++c) dst[c] = fg;
                continue;
            }
            const std::uint8_t* src = g + r * cw;
            for (int c = c0; c < c1; ++c) {
                unsigned a = src[c];
                dst[c] = a == 0 ? bg : a == 255 ? fg : blend(fg, bg, a);
            }
        }
    }
}

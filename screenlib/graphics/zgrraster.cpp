/*
 * Draws the graphics ops of a raster printer into a bitmap in memory and sends that bitmap to the
 * plot file as a page. ZGrRasterDriver takes an op, does the set-up, page start and page output
 * itself and hands the drawing to ZRasterRender. Both work on the shared state IRASTER, so colour,
 * pen, line type and clip set by one op hold for the ops after it. Op 18 with a positive I1 must
 * come first, since it allocates the bitmap and works out the scales; without a bitmap the pixel
 * writers do nothing. Op 20 prints the page if something was drawn on it, and op 19 closes the
 * file and frees the bitmap.
 */
#include "screenlib/graphics/zgrraster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "platform/cellfont.h"
#include "platform/raster.h"
#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrcolour.h"
#include "screenlib/graphics/zgrhardcopy.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zplotfile.h"
#include "screenlib/text/zstate.h"

RasterState IRASTER;

// Compares the four res entries whatever nres says, so two models that differ in an entry beyond
// nres count as different.
bool operator==(const RasterModel& a, const RasterModel& b) {
    return a.number == b.number && a.cls == b.cls && a.nres == b.nres &&
           std::equal(a.res, a.res + 4, b.res) && a.planes == b.planes &&
           a.coding == b.coding && a.complimit == b.complimit && a.lfstep == b.lfstep &&
           a.pins == b.pins;
}

// Copies the printer model's values as they are at the time of the call; p.res counts from 1,
// m.res from 0.
RasterModel ZRasterModel() {
    const GrPrinterModel& p = IPRNMODEL;
    RasterModel m;
    m.number = IDEVSEL.HCMODEL;
    m.cls = p.resClass;
    m.nres = p.resCount;
    for (int i = 0; i < 4; ++i) m.res[i] = p.res(i + 1);
    m.planes = p.planes;
    m.coding = p.coding;
    m.complimit = p.compression;
    m.lfstep = p.rasterA;
    m.pins = p.rasterB;
    return m;
}

namespace {
// The largest page bitmap, set by ZRasterSetWordLimit (tests); 256 MB at the
// start.
long long g_word_limit = 1LL << 26;  // 256 MB of bitmap
}  // namespace

// Takes effect at the next allocate(); a bitmap that already exists keeps its size.
void ZRasterSetWordLimit(long long words) { g_word_limit = words; }

namespace {

int opt(int n) { return ZGrHcOpt(n); }
RasterModel model() { return ZRasterModel(); }

// Red, green, blue of the current (WHICH 2) or previous (1) colour.
void colourRgb(int which, int& r, int& g, int& b) {
    const GrState& s = IGRSTAT;
    // In mode 2 the colour is a packed number with red in the low byte, so 0x0080FF gives red 255,
    // green 128, blue 0. In other modes it is a palette index, held to 0..255 before the lookup.
    if (s.ICOLMD == 2) {
        int v = s.IGRCOL(which, 2);
        r = v & 255;
        g = (v >> 8) & 255;
        b = (v >> 16) & 255;
    } else {
        int n = std::clamp(int(s.IGRCOL(which, 1)), 0, 255);
        r = IPALETTE.red(n);
        g = IPALETTE.green(n);
        b = IPALETTE.blue(n);
    }
}

// The pixel writers ask this first, so an op that arrives before op 18, or after op 19 has emptied
// the bitmap, draws nothing instead of indexing an empty vector.
bool bitmapReady() {
    const RasterState& R = IRASTER;
    return !R.bitmap.empty() && R.width > 0 && R.height > 0;
}

inline void putBit(std::uint32_t& w, int bit, bool on) {
    const std::uint32_t m = std::uint32_t(1) << bit;
    w = on ? (w | m) : (w & ~m);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pixel writers

bool ZRasterBit(int plane, int x, int y) {
    // Reads one pixel of one plane; anything outside the page or the planes reads as false. Bit 0
    // of a word is its leftmost pixel, so x 33 is bit 1 of word 1 of the row, and plane p starts p
    // x planeSize words further on.
    const RasterState& R = IRASTER;
    if (!bitmapReady() || x < 0 || x > R.xmax || y < 0 || y > R.ymax || plane < 0 ||
        plane >= R.planes)
        return false;
    std::size_t i = std::size_t(y) * std::size_t(R.wordsPerRow) + std::size_t(x / 32) +
                    std::size_t(plane) * std::size_t(R.planeSize);
    return (R.bitmap[i] >> (x % 32)) & 1u;
}

// Sets x1..x2 of one row, both ends included. The span is cut to the page only, not to the clip
// rectangle, so callers must apply clipL..clipT themselves. A span whose ends are in the wrong
// order draws nothing.
void ZRasterSpan(int value, int x1, int row, int x2) {
    RasterState& R = IRASTER;
    if (!bitmapReady() || row < 0 || row > R.ymax) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, R.xmax);
    if (x2 < x1) return;
    // In format 2 bit p of the value goes to plane p, so value 5 sets planes 0 and 2 and clears
    // plane 1. In the other format any non-zero value sets the bit of the single plane.
    for (int p = 0; p < (R.format == 2 ? R.planes : 1); ++p) {
        const bool on = R.format == 2 ? ((value >> p) & 1) != 0 : value != 0;
        std::uint32_t* base = R.bitmap.data() + std::size_t(row) * std::size_t(R.wordsPerRow) +
                              std::size_t(p) * std::size_t(R.planeSize);
        for (int x = x1; x <= x2; ++x) putBit(base[x / 32], x % 32, on);
    }
}

void ZRasterPixel(int value, int x, int row) { ZRasterSpan(value, x, row, x); }

// Fills a span with the current pattern, a tile 8 pixels wide and 4 rows high that is anchored to
// the page and not to the shape, so neighbouring fills join without a seam. Off bits are written
// too, so a fill covers what was under it. Like ZRasterSpan it knows only the page limits.
void ZRasterSpanFill(int x1, int x2, int row) {
    RasterState& R = IRASTER;
    if (x2 < x1) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, R.xmax);
    for (int x = x1; x <= x2; ++x) {
        // Pixel x 10, row 5 takes bit 1 x 8 + 2 = 10. The row can still be negative here, as it is
        // checked only in ZRasterSpan, so its remainder is first brought into 0..3; x is already 0
        // or more.
        const int b = (((row % 4) + 4) % 4) * 8 + x % 8;
        if (R.planes == 1) {
            // In a mixed fill on one plane the even columns come from the current colour (mono)
            // and the odd ones from the previous colour (mono2); otherwise fillOp has made the two
            // equal.
            const std::uint32_t p = (b % 2 == 0) ? R.mono : R.mono2;
            ZRasterPixel(int((p >> b) & 1u), x, row);
        } else {
            // With three planes the two colours of a mixed fill alternate as a chequerboard, and
            // the bits of the three patterns are gathered into one value for the pixel.
            const bool cur = !R.mixed || (x + row) % 2 == 0;
            const std::uint32_t* pp = cur ? R.pat : R.prevPat;
            int v = 0;
            for (int k = 0; k < 3; ++k) v |= int((pp[k] >> b) & 1u) << k;
            ZRasterPixel(v, x, row);
        }
    }
}

// Gives x at height y on the line through a and b; for (0,0)-(10,4) and y 3 it is 3 x 10 / 4 = 7.
// The line is extended when y lies outside the segment, so callers check the range. A horizontal
// edge has no single x and yields 32767. The product is worked out in 64 bits and held to +-2^30
// so that it fits an int.
int ZRasterEdgeX(int xa, int ya, int xb, int yb, int y) {
    if (ya == yb) return 32767;
    const long long x = xa + (long long)(y - ya) * (xb - xa) / (yb - ya);
    return int(std::clamp(x, -(1LL << 30), 1LL << 30));
}

// ---------------------------------------------------------------------------
// Lines

void ZRasterLine(int x1, int y1, int x2, int y2, bool skipFirst) {
    // Draws a segment with the current line value, pen and dash pattern. Solid horizontal and
    // vertical lines take the quick paths below, and the rest is stepped pixel by pixel. skipFirst
    // leaves out the first pixel, which the segment before has already drawn.
    RasterState& R = IRASTER;
    const int v = R.lineValue;
    // A segment reaching far beyond the page (only faulty operands do: the
    // core clips every line) is cut to the page and its pen margin first.
    {
        // The margin is wider than the pen, so a line just off the page keeps the pen pixels that
        // still fall on it.
        const int m = std::max(R.penX, R.penY) + 2;
        const double lx = -m, hx = R.width + m, ly = -m, hy = R.height + m;
        auto out = [&](int x, int y) { return x < lx || x > hx || y < ly || y > hy; };
        if (out(x1, y1) || out(x2, y2)) {
            double t0 = 0.0, t1 = 1.0;
            if (!clipSegmentRange(x1, y1, x2, y2, lx, hx, ly, hy, t0, t1)) return;
            const double dx = double(x2) - x1, dy = double(y2) - y1;
            const int nx1 = int(std::lround(x1 + t0 * dx)), ny1 = int(std::lround(y1 + t0 * dy));
            const int nx2 = int(std::lround(x1 + t1 * dx)), ny2 = int(std::lround(y1 + t1 * dy));
            // When the start has been moved, the new first pixel was not drawn by the segment
            // before and must not be skipped.
            if (t0 > 0.0) skipFirst = false;
            x1 = nx1;
            y1 = ny1;
            x2 = nx2;
            y2 = ny2;
        }
    }
    // Pattern 4095 has all 12 bits set, so the line is solid and the dash position need not be
    // advanced.
    if (y1 == y2 && R.ltPattern == 4095) {
        int a = x1, b = x2;
        if (skipFirst) {
            // A segment of one pixel whose first pixel is skipped has nothing left to draw.
            if (a == b) return;
            a += a < b ? 1 : -1;
        }
        // The first pixel must be dropped before this swap, because afterwards it is no longer
        // known which end was the start.
        if (a > b) std::swap(a, b);
        a = std::max(a, R.clipL);
        b = std::min(b, R.clipR);
        // The pen covers penY + 1 rows around the line: with penY 3 and halfY 1 these are y1 - 1
        // to y1 + 2.
        for (int row = std::max(R.clipB, y1 - R.halfY);
             row <= std::min(R.clipT, y1 - R.halfY + R.penY); ++row)
            ZRasterSpan(v, a, row, b);
        return;
    }
    if (x1 == x2 && R.ltPattern == 4095) {
        int a = y1, b = y2;
        if (skipFirst) {
            if (a == b) return;
            a += a < b ? 1 : -1;
        }
        if (a > b) std::swap(a, b);
        a = std::max(a, R.clipB);
        b = std::min(b, R.clipT);
        for (int col = std::max(R.clipL, x1 - R.halfX);
             col <= std::min(R.clipR, x1 - R.halfX + R.penX); ++col)
            for (int row = a; row <= b; ++row) ZRasterPixel(v, col, row);
        return;
    }
    // Bresenham along the longer axis, the pen as parallel copies.
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    const bool steep = dy > dx;
    const int copies = steep ? R.penY + 1 : R.penX + 1;
    // Each parallel copy starts from the same dash position, so the dashes line up across the
    // width of the pen. The end position is stored only after the last copy, for the next segment
    // to carry on from.
    const int bit0 = R.ltBit, step0 = R.ltStep;
    const int seg = steep ? R.segY : R.segX;
    int end_bit = bit0, end_step = step0;
    for (int k = 0; k < copies; ++k) {
        int bit = bit0, stepc = step0;
        int x = steep ? x1 - R.halfY + k : x1;
        int y = steep ? y1 : y1 - R.halfX + k;
        const int major = steep ? dy : dx, minor = steep ? dx : dy;
        // Starting at half the longer axis centres the steps. For dx 4, dy 1 the error runs 2, 1,
        // 0, -1, so y moves at the third step and the pixels are (0,0), (1,0), (2,0), (3,1),
        // (4,1).
        int err = major / 2;
        for (int i = 0; i <= major; ++i) {
            if (i > 0 || !skipFirst) {
                if ((R.ltPattern >> bit) & 1) {
                    if (x >= R.clipL && x <= R.clipR && y >= R.clipB && y <= R.clipT)
                        ZRasterPixel(v, x, y);
                }
                // One pattern bit lasts seg pixels: the count starts at 1 and with seg 3 the bit
                // changes after the third pixel, so the pattern repeats every 36. Clipped pixels
                // are counted too, which keeps the dashes in place whatever the clip; a skipped
                // first pixel is not, as the segment before has counted it.
                if (++stepc > seg) {
                    stepc = 1;
                    bit = (bit + 1) % 12;
                }
            }
            if (i == major) break;
            err -= minor;
            if (steep) {
                y += sy;
                if (err < 0) {
                    err += major;
                    x += sx;
                }
            } else {
                x += sx;
                if (err < 0) {
                    err += major;
                    y += sy;
                }
            }
        }
        end_bit = bit;
        end_step = stepc;
    }
    R.ltBit = end_bit;
    R.ltStep = end_step;
}

// ---------------------------------------------------------------------------
// Colour patterns

void ZRasterColourPattern(int coding, std::uint32_t& p0, std::uint32_t& p1, std::uint32_t& p2) {
    // Turns the current colour into dither patterns of 32 bits, one byte per row of the 4-row tile
    // that ZRasterSpanFill repeats. With three planes each component has its own pattern; with one
    // plane the grey value serves for all three.
    const RasterState& R = IRASTER;
    int rgb[3];
    colourRgb(2, rgb[0], rgb[1], rgb[2]);
    const int o6 = opt(6);
    const bool extreme = (rgb[0] > 245 && rgb[1] > 245 && rgb[2] > 245) ||
                         (rgb[0] < 10 && rgb[1] < 10 && rgb[2] < 10);
    // Option 6 at 1 inverts every colour; at 2 it inverts only near-white and near-black, so white
    // and black change places while 200,40,40 stays as it is.
    if (o6 == 1 || (o6 == 2 && extreme))
        for (int& c : rgb) c = 255 - c;
    if (R.planes == 3 && coding == 2)
        for (int& c : rgb) c = 255 - c;
    // Makes a word with n of its 32 bits set, n being 32 f rounded, and the set bits spread out
    // evenly. k differs per plane, which varies the starting bit and the rotation below.
    auto pattern = [](real f, int k) {
        if (f > 0.975f) return ~std::uint32_t(0);
        const int n = std::clamp(int(32.0f * f + 0.5f), 0, 32);
        // Above half the bits are set in runs, below half they are single with gaps between. n 24
        // gives runs of 24 / 8 = 3, n 8 gives gaps of 24 / 8 = 3. The inner max calls keep both
        // divisors from being 0.
        const int run = std::max(1, n / std::max(1, 32 - n));
        const int gap = std::max(1, (32 - n) / std::max(1, n));
        std::uint32_t p = 0;
        int set = 0, inrun = 0;
        int s = ((n / k) * (k + 1)) % 32;
        for (int i = 0; i < 32; ++i) {
            if (!((p >> s) & 1u) && set < n && inrun < run) {
                p |= std::uint32_t(1) << s;
                ++set;
                ++inrun;
                s = (s + 1) % 32;
            } else {
                s = (s + gap) % 32;
                inrun = 0;
            }
        }
        // The pass above makes just 32 tries and may place fewer than n bits; the rest are added
        // from both ends of the word inwards, so the density is exact.
        for (int i = 0; i < 32 && set < n; ++i) {
            for (int b : {i, 31 - i}) {
                if (set < n && !((p >> b) & 1u)) {
                    p |= std::uint32_t(1) << b;
                    ++set;
                }
            }
        }
        // rows of the cell made to differ, so that they form no stripes
        unsigned char bytes[4];
        for (int j = 0; j < 4; ++j) bytes[j] = static_cast<unsigned char>(p >> (8 * j));
        auto rotl = [](unsigned char b, int r) {
            r %= 8;
            return static_cast<unsigned char>(((b << r) | (b >> (8 - r))) & 0xFF);
        };
        for (int j = 1; j < 4; ++j) {
            // Rotation leaves an all-clear or all-set row as it is, so trying to make it differ
            // would be useless.
            if (bytes[j] == 0 || bytes[j] == 255) continue;
            int hits = 0;
            // Distinct rows cannot always be had, hence the limit of 16 tries. Value 128 with k 2
            // gives n 16 and four rows of 0x55; the only other rotation is 0xAA, so rows 1 to 3
            // all end as 0xAA. Rotating never changes the number of set bits.
            for (int guard = 0; guard < 16; ++guard) {
                bool clash = false;
                for (int i = 0; i < j; ++i) clash = clash || bytes[i] == bytes[j];
                if (!clash) break;
                bytes[j] = rotl(bytes[j], hits == 0 ? k + 1 : k);
                ++hits;
            }
        }
        p = 0;
        for (int j = 0; j < 4; ++j) p |= std::uint32_t(bytes[j]) << (8 * j);
        return p;
    };
    if (R.planes == 3) {
        p0 = pattern(real(rgb[0]) / 255.0f, 2);
        p1 = pattern(real(rgb[1]) / 255.0f, 3);
        p2 = pattern(real(rgb[2]) / 255.0f, 4);
        const int hi = std::max({rgb[0], rgb[1], rgb[2]}), lo = std::min({rgb[0], rgb[1], rgb[2]});
        // Components less than 4 apart count as grey and share one pattern, so that the dots of
        // the planes coincide and no colour fringes show.
        if (hi - lo < 4) p1 = p2 = p0;
    } else {
        const real grey =
            (0.35f * real(rgb[0]) + 0.59f * real(rgb[1]) + 0.11f * real(rgb[2])) / 255.0f;
        p0 = pattern(grey, 2);
        if (o6 >= 1) p0 = ~p0;
        p1 = p2 = p0;
    }
}

// ---------------------------------------------------------------------------
// Glyphs: the platform cell font reduced to 8 x 8 cells, rows top first,
// bit 7 the left column; bold fonts (3, 4, 7, 8) doubled one column to the
// right, even fonts slanted.

namespace {
// Indexed by character code, then by row; codes that makeGlyphs passes over stay all zero and so
// print as blanks.
struct GlyphTable {
    std::array<std::array<std::uint8_t, 8>, 256> rows{};
    bool made = false;
};
// Cache: made once from the cell font (which does not change), so it never
// changes a result.
GlyphTable g_glyphs;

void makeGlyphs() {
    if (g_glyphs.made) return;
    g_glyphs.made = true;
    // Rendered at 16 x 16 and reduced by 2 x 2 blocks: a block is ink when
    // two of its pixels are, which keeps the strokes of the small glyph whole.
    constexpr int kS = 16;
    Framebuffer fb;
    fb.width = kS;
    fb.height = kS;
    fb.px.assign(std::size_t(kS * kS), 0);
    // Codes up to 32 and 127 to 160 are left blank; textOp skips the same codes.
    for (int code = 33; code <= 255; ++code) {
        if (code > 126 && code < 161) continue;
        std::fill(fb.px.begin(), fb.px.end(), 0u);
        unsigned char c = static_cast<unsigned char>(code);
        drawCells(fb, 0, 0, kS, kS, &c, 1, 0xFFFFFFu, 0u, CodePage::CP1252, 0);
        for (int t = 0; t < 8; ++t) {
            std::uint8_t row = 0;
            for (int x = 0; x < 8; ++x) {
                int n = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        n += (fb.px[std::size_t((2 * t + dy) * kS + 2 * x + dx)] & 0xFFu) >= 0x60u;
                if (n >= 2) row |= std::uint8_t(0x80u >> x);
            }
            g_glyphs.rows[std::size_t(code)][std::size_t(t)] = row;
        }
    }
}

// Packs four rows of a glyph into one word, the upper of them in the low byte: word 0 holds rows 0
// to 3, word 1 rows 4 to 7. A code or word out of range gives an empty glyph.
std::uint32_t glyphWord(int word, int code, int font) {
    makeGlyphs();
    if (code < 0 || code > 255 || word < 0 || word > 1) return 0;
    const bool bold = font == 3 || font == 4 || font == 7 || font == 8;
    const bool slant = font % 2 == 0;
    std::uint32_t w = 0;
    for (int b = 0; b < 4; ++b) {
        const int t = word * 4 + b;
        std::uint8_t row = g_glyphs.rows[std::size_t(code)][std::size_t(t)];
        // Bold adds a copy moved one column to the right, so 0x18 becomes 0x1C. Slant then moves
        // rows 0 to 2 right and rows 6 and 7 left by a column; a dot pushed over the edge of the
        // cell is lost.
        if (bold) row = std::uint8_t(row | (row >> 1));
        if (slant && t < 3) row = std::uint8_t(row >> 1);
        if (slant && t > 5) row = std::uint8_t(row << 1);
        w |= std::uint32_t(row) << (8 * b);
    }
    return w;
}
}  // namespace

// This and ZRasterGlyphHigh split the codes at 161 and return 0 for the other's range, so a caller
// must pick by the code as textOp does.
std::uint32_t ZRasterGlyphLow(int word, int code, int font) {
    return code < 161 ? glyphWord(word, code, font) : 0;
}
std::uint32_t ZRasterGlyphHigh(int word, int code, int font) {
    return code >= 161 ? glyphWord(word, code, font) : 0;
}

// ---------------------------------------------------------------------------
// Ops

namespace {

// Bitmap co-ordinates are held to +-2^24, far beyond any page, so that the
// pixel arithmetic cannot overflow whatever the operands.
constexpr int kFar = 1 << 24;
// Corners within this reach are filled by the driver itself.
constexpr double kNearBitmap = 1 << 22;
int scaleX(real v) { return std::clamp(ZGrTrunc(IRASTER.scalex * v), -kFar, kFar); }
int scaleY(real v) { return std::clamp(ZGrTrunc(IRASTER.scaley * v), -kFar, kFar); }

void colourOp() {
    RasterState& R = IRASTER;
    // The old pattern and line value have to be saved before the new ones are worked out, since a
    // mixed fill uses both colours.
    for (int k = 0; k < 3; ++k) R.prevPat[k] = R.pat[k];
    R.prevLineValue = R.lineValue;
    ZRasterColourPattern(model().coding, R.pat[0], R.pat[1], R.pat[2]);
    if (R.depth == 3) {
        int r, g, b;
        colourRgb(2, r, g, b);
        // Lines and text are not dithered: each component is on from 128 upwards, so 200,50,130
        // gives 1 + 4 = 5. Option 6 at 2 swaps just the values 0 and 7.
        int v = (r >= 128 ? 1 : 0) | (g >= 128 ? 2 : 0) | (b >= 128 ? 4 : 0);
        if (opt(6) == 2) v = v == 0 ? 7 : v == 7 ? 0 : v;
        R.lineValue = v;
    } else {
        // With one plane a single colour number draws cleared bits and all others draw set bits.
        // That number is 0 when exactly one of reverse and option 6 is set, and 223 when both or
        // neither are.
        const int excluded = ((gZConfig.reverse != 0) != (opt(6) != 0)) ? 0 : 223;
        R.lineValue = IGRSTAT.IGRCOL(2, 1) == excluded ? 0 : 1;
    }
}

// Fills rectangles (op 9), triangles (op 11) and quadrilaterals (op 7) directly and leaves other
// shapes to scan lines that come back as op 2. I1 of -1 on entry means there is nothing to do.
void fillOp(int op) {
    RasterState& R = IRASTER;
    GrState& s = IGRSTAT;
    if (IGROPND.I1 == -1) return;
    IGRSTAT.HCPAGE = true;
    const int style = s.IFSTYL;
    if (style <= 2) {
        if (op == 5) IGROPND.I1 = -1;
        return;
    }
    R.mixed = style == 3 && s.IGRCOL(1, 1) != s.IGRCOL(2, 1);
    if (s.ITXFIL != 0) {
        // Each of the three conditions flips the solid fill: colour 0 alone gives 1, odd, so all
        // bits are set; colour 0 with reverse gives 2, even, so all are clear.
        const int odd =
            (s.IGRCOL(2, 1) == 0 ? 1 : 0) + (gZConfig.reverse != 0 ? 1 : 0) + (opt(6) != 0 ? 1 : 0);
        R.mono = odd % 2 == 1 ? ~std::uint32_t(0) : 0u;
    } else {
        R.mono = R.pat[0];
    }
    // Must follow the choice of mono above. With three planes neither word is used, as
    // ZRasterSpanFill then reads pat and prevPat.
    R.mono2 = R.mixed ? R.prevPat[0] : R.mono;
    // A triangle with a corner beyond the bitmap reach is filled by the
    // library's scan lines, worked out in floating point, as polygons are:
    // its corners held to the reach would give it another shape.
    bool far_triangle = false;
    if (op == 11)
        for (int i = 1; i <= 3; ++i) {
            const double x = double(R.scalex) * double(IGROPND.RX(i));
            const double y = double(R.scaley) * double(IGROPND.RY(i));
            // Written as a negated "less than" so that a NaN co-ordinate also counts as far and
            // never reaches the integer code.
            far_triangle = far_triangle || !(std::fabs(x) < kNearBitmap && std::fabs(y) < kNearBitmap);
        }
    if (op == 5 || op == 13 || op == 15 || far_triangle) {
        // With this flag set, op 2 paints pattern spans instead of lines. HCFSPC is the height of
        // one bitmap row in device units: DEVH 7200 on 1440 rows gives 5, so the scan lines meet
        // without gaps.
        s.IFLREQ(2) = 1;
        s.HCFSPC = R.height > 0 ? s.DEVH / real(R.height) : 1.0f;
        return;
    }
    // The corners may come in any order; min and max sort them before the clip is applied.
    if (op == 9) {
        const int x1 = scaleX(IGROPND.RX(1)), y1 = scaleY(IGROPND.RY(1));
        const int x2 = scaleX(IGROPND.RX(2)), y2 = scaleY(IGROPND.RY(2));
        for (int row = std::max(std::min(y1, y2), R.clipB);
             row <= std::min(std::max(y1, y2), R.clipT); ++row)
            ZRasterSpanFill(std::max(std::min(x1, x2), R.clipL),
                            std::min(std::max(x1, x2), R.clipR), row);
        return;
    }
    if (op == 11) {
        struct P {
            int x, y;
        } p[3];
        for (int i = 0; i < 3; ++i) p[i] = {scaleX(IGROPND.RX(i + 1)), scaleY(IGROPND.RY(i + 1))};
        // After sorting, edge 1-3 spans the full height and corner 2 lies on one side of it, so a
        // row needs edge 1-3 and just one of the others.
        std::stable_sort(p, p + 3, [](const P& a, const P& b) { return a.y < b.y; });
        const int x1 = p[0].x, y1 = p[0].y, x2 = p[1].x, y2 = p[1].y, x3 = p[2].x, y3 = p[2].y;
        // The slopes are change of x per row, 0 for a horizontal edge. For corners (0,0), (10,5),
        // (0,10) s12 is 2 and s13 is 0, so row 3 runs from x 0 to (3 - 5) x 2 + 10 = 6.
        const real s12 = y1 != y2 ? real(x1 - x2) / real(y1 - y2) : 0.0f;
        const real s13 = y1 != y3 ? real(x1 - x3) / real(y1 - y3) : 0.0f;
        const real s23 = y2 != y3 ? real(x2 - x3) / real(y2 - y3) : 0.0f;
        for (int row = std::min(y3, R.clipT); row >= std::max(y1, R.clipB); --row) {
            int a, b;
            if (row < y2) {
                a = ZGrTrunc(real(row - y2) * s12 + real(x2));
                b = ZGrTrunc(real(row - y3) * s13 + real(x3));
            } else if (row > y2) {
                a = ZGrTrunc(real(row - y3) * s13 + real(x3));
                b = ZGrTrunc(real(row - y3) * s23 + real(x3));
            } else {
                a = x2;
                // On the row of corner 2 the span runs to the long edge, or to the other corner of
                // that height when the triangle has a flat bottom or top.
                b = y1 == y2 ? x1 : y2 == y3 ? x3 : ZGrTrunc(real(row - y3) * s13 + real(x3));
            }
            ZRasterSpanFill(std::max(R.clipL, std::min(a, b)), std::min(R.clipR, std::max(a, b)),
                            row);
        }
        return;
    }
    // Corners 1 and 2 are the bottom and 4 and 3 the top, left before right; the arrays count from
    // 1 and entry 0 is not used.
    if (op == 7) {
        int x[5], y[5];
        for (int i = 1; i <= 4; ++i) {
            x[i] = scaleX(IGROPND.RX(i));
            y[i] = scaleY(IGROPND.RY(i));
        }
        const int top = std::min(R.clipT, std::max(y[3], y[4]));
        const int bottom = std::max(R.clipB, std::min(y[1], y[2]));
        // On a single row the edges may be horizontal, where ZRasterEdgeX has no useful answer, so
        // the span is taken from the corners.
        if (top == bottom) {
            ZRasterSpanFill(std::max(R.clipL, std::min(x[1], x[4])),
                            std::min(R.clipR, std::max(x[2], x[3])), top);
            return;
        }
        auto within = [](int row, int a, int b) {
            return row >= std::min(a, b) && row <= std::max(a, b);
        };
        for (int row = top; row >= bottom; --row) {
            int l, r;
            // Unless I1 is 1, the sides 1-4 and 2-3 bound each row and may slope.
            if (IGROPND.I1 != 1) {
                l = std::max(R.clipL, ZRasterEdgeX(x[1], y[1], x[4], y[4], row));
                r = std::min(R.clipR, ZRasterEdgeX(x[2], y[2], x[3], y[3], row));
            } else {
                // With I1 of 1 the sides are upright at x[1] and x[2], while the top and bottom
                // may slope. A row that both sides reach is filled from side to side; on other
                // rows the sloping edge takes the place of the side that does not reach it.
                const int L0 = std::max(R.clipL, x[1]), R0 = std::min(R.clipR, x[2]);
                const bool inL = within(row, y[1], y[4]), inR = within(row, y[2], y[3]);
                l = L0;
                r = R0;
                if (!(inL && inR)) {
                    const int b = ZRasterEdgeX(x[1], y[1], x[2], y[2], row);
                    const int t = ZRasterEdgeX(x[4], y[4], x[3], y[3], row);
                    const bool bi = b >= L0 && b <= R0, ti = t >= L0 && t <= R0;
                    if (bi && ti) {
                        if (!inL) l = std::min(b, t);
                        if (!inR) r = std::max(b, t);
                    } else if (ti) {
                        // Example: sides at x 0 and 10, bottom at 0, left top at 4, right top at
                        // 8. Row 6 is above the left side, the top edge crosses it at 2 x 10 / 4 =
                        // 5, and the span becomes 5 to 10.
                        if (y[4] < y[3]) {
                            if (!inL) l = t;
                        } else if (!inR) {
                            r = t;
                        }
                    } else if (bi) {
                        if (y[2] < y[1]) {
                            if (!inL) l = b;
                        } else if (!inR) {
                            r = b;
                        }
                    }
                }
            }
            ZRasterSpanFill(l, r, row);
        }
    }
}

// Draws the string from the 8 x 8 glyphs, each dot enlarged to a block of cw x ch pixels in the
// line value. Only ink is written, so the background shows between the strokes.
void textOp() {
    RasterState& R = IRASTER;
    const GrText& t = IGRTEXT;
    IGRSTAT.HCPAGE = true;
    const int font = opt(14) >= 1 ? opt(14) : t.IHWFNT;
    // Only quarter turns can be drawn, so the angle is rounded: 50 gives 95 / 90 x 90 = 90, and 44
    // gives 0. The double remainder brings a negative turn into 0 to 270.
    const long long turn = ((long long)ZGrTrunc(t.TXANG) + 45) / 90 * 90;
    const int a = int((turn % 360 + 360) % 360);
    const bool turned = a == 90 || a == 270;
    // On a quarter turn the character's height lies along x and its width along y, so the two
    // sizes change places.
    const real cwr = turned ? IGROPND.RY(2) : IGROPND.RX(2);
    const real chr = turned ? IGROPND.RX(2) : IGROPND.RY(2);
    // A glyph is never larger than the page.
    const int big = std::max(1, std::max(R.width, R.height) / 8);
    const int cw = std::clamp(ZGrTrunc(cwr * 0.125f * R.scalex), 1, big);
    const int ch = std::clamp(ZGrTrunc(chr * 0.125f * R.scaley), 1, big);
    // Dots are whole pixels, so part of the cell is left over, and half of it is put in front to
    // centre the glyph. A cell 30 pixels wide has dots of 3 and an offset of (30 % 8) / 2 = 3.
    const int ox = (std::clamp(ZGrTrunc(cwr * R.scalex), 0, 8 * big) % 8) / 2;
    const int oy = (std::clamp(ZGrTrunc(chr * R.scaley), 0, 8 * big) % 8) / 2;
    const int x0 = scaleX(IGROPND.RX(1)) - ox + 4 * cw;
    const int y0 = scaleY(IGROPND.RY(1)) - 4 * ch;
    // The count comes from the operand and is held to the buffer size, as it indexes the text
    // below.
    const int n = std::clamp(int(IGROPND.IX(1)), 0, kGrTextBuffer);
    const std::string_view text = IPATHBF.buf.view();
    for (int i = 0; i < n; ++i) {
        const int code = static_cast<unsigned char>(text[std::size_t(i)]);
        // A blank still takes its place, because positions come from the index i and not from the
        // glyphs drawn.
        if (!((code >= 33 && code <= 126) || code >= 161)) continue;
        // the cell's lower left corner along the baseline
        int cx = x0, cy = y0;
        auto far = [](int v) { return std::clamp(v, -kFar, kFar); };
        // Only the co-ordinate along the baseline changes here; the other keeps x0 or y0. It is
        // worked out from the start of the string for each character, so rounding errors do not
        // add up. At 90 and 180 the anchor is the far end of the cell, hence i + 1.
        switch (a) {
            case 0:
                cx = far(ox + far(ZGrTrunc((IGROPND.RX(1) + real(i) * IGROPND.RX(2)) * R.scalex)));
                break;
            case 90:
                cy = far(oy +
                         far(ZGrTrunc((IGROPND.RY(1) + real(i + 1) * IGROPND.RX(2)) * R.scaley)));
                break;
            case 180:
                cx = far(far(ZGrTrunc((IGROPND.RX(1) - real(i + 1) * IGROPND.RX(2)) * R.scalex)) -
                         ox);
                break;
            default:
                cy = far(oy + far(ZGrTrunc((IGROPND.RY(1) - real(i) * IGROPND.RX(2)) * R.scaley)));
                break;
        }
        for (int w = 0; w < 2; ++w) {
            const std::uint32_t word =
                code < 161 ? ZRasterGlyphLow(w, code, font) : ZRasterGlyphHigh(w, code, font);
            for (int b = 0; b < 4; ++b) {
                const int row = w * 4 + b;  // 0 = top
                const int bits = int((word >> (8 * b)) & 0xFFu);
                for (int col = 0; col < 8; ++col) {
                    if (!((bits >> (7 - col)) & 1)) continue;
                    // glyph position (u right, v up from the bottom row), turned by a
                    const int u = col, v = 7 - row;
                    int px, py;
                    switch (a) {
                        case 0:
                            px = cx + u * cw;
                            py = cy + v * ch;
                            break;
                        case 90:
                            px = cx - (v + 1) * cw;
                            py = cy + u * ch - 8 * ch;
                            break;
                        case 180:
                            px = cx + (7 - u) * cw;
                            py = cy + (7 - v) * ch;
                            break;
                        default:
                            px = cx - 8 * cw + v * cw;
                            py = cy - (u + 1) * ch;
                            break;
                    }
                    // Dots wholly outside the clip are dropped early; those partly inside are
                    // trimmed row by row below.
                    if (px > R.clipR || px + cw - 1 < R.clipL || py > R.clipT ||
                        py + ch - 1 < R.clipB)
                        continue;
                    for (int yy = 0; yy < ch; ++yy)
                        if (py + yy >= R.clipB && py + yy <= R.clipT)
                            ZRasterSpan(R.lineValue, std::max(px, R.clipL), py + yy,
                                        std::min(px + cw - 1, R.clipR));
                }
            }
        }
    }
}

void lineTypeOp() {
    RasterState& R = IRASTER;
    static constexpr int kMasks[7] = {4095, 260, 3591, 481, 969, 3303, 2275};
    const int t = IGRSTAT.ILTYPE;
    // A set bit means that the pixels of that step are drawn. A type outside 0..6 is drawn solid.
    R.ltPattern = (t >= 0 && t <= 6) ? kMasks[t] : 4095;
    R.ltBit = 0;
    R.ltStep = 1;
    // Pixels per pattern bit, about one point's worth: 180 / 72 = 2.5 gives 3 pixels. At least 1
    // is kept.
    R.segX = std::max(1, int(std::lround(real(R.hres) / 72.0f)));
    R.segY = std::max(1, int(std::lround(real(R.vres) / 72.0f)));
    // Forgets the last end point, so that the next line does not pass for a continuation and draws
    // its first pixel.
    R.lastX = R.lastY = -1;
}

void penOp() {
    RasterState& R = IRASTER;
    const int o9 = std::clamp(opt(9), 0, 7200);  // tenths of a point, checked
    // Tenths of a point to pixels, rounded: option 9 at 10 on 300 dots per inch gives 4.67, cut to
    // 4. penX and penY hold the pixels beyond the first, here 3, so 0 stands for the thinnest
    // line.
    const int w1 = std::max(1, int(real(o9) * real(R.vres) / 720.0f + 0.5f));
    const int w2 = std::max(1, int(real(o9) * real(R.hres) / 720.0f + 0.5f));
    R.penX = w1 - 1;
    R.penY = w2 - 1;
    // Option 5 turns the page, which exchanges the two resolutions and so the two pen sizes.
    if (opt(5) != 0) std::swap(R.penX, R.penY);
    R.halfX = R.penX / 2;
    R.halfY = R.penY / 2;
}

}  // namespace

// Carries out the drawing ops on the bitmap that beginOp has set up. Ops within 1..35 that have no
// case here are ignored, and numbers outside are handled as op 1.
void ZRasterRender(int op) {
    RasterState& R = IRASTER;
    GrState& s = IGRSTAT;
    switch (op) {
        case 2: {
            IGRSTAT.HCPAGE = true;
            const int x1 = scaleX(IGROPND.RX(1)), y1 = scaleY(IGROPND.RY(1));
            const int x2 = scaleX(IGROPND.RX(2)), y2 = scaleY(IGROPND.RY(2));
            // After fillOp has asked for scan lines, op 2 brings one row of the shape and is
            // painted with the pattern; the pen and the last end point stay as they are.
            if (s.IFLREQ(2) != 0) {
                ZRasterSpanFill(std::max(std::min(x1, x2), R.clipL),
                                std::min(std::max(x1, x2), R.clipR), y1);
                return;
            }
            // A line that starts where the last one ended skips the shared pixel, so the dash
            // pattern counts it once.
            ZRasterLine(x1, y1, x2, y2, x1 == R.lastX && y1 == R.lastY);
            R.lastX = x2;
            R.lastY = y2;
            return;
        }
        case 3:
        case 35:
            colourOp();
            return;
        case 5:
        case 7:
        case 9:
        case 11:
        case 13:
        case 15:
            fillOp(op);
            return;
        case 17:
            std::fill(R.bitmap.begin(), R.bitmap.end(), R.background);
            return;
        case 18:
            // Only a positive I1 opens the file and starts a plot; other values just work out the
            // scales again. If the file cannot be opened, IHCON is 0 and the scales are left
            // alone.
            if (IGROPND.I1 > 0) {
                ZPlotFileOpen(2);
                if (gZPlotIo.status != 0) {
                    IDEVSEL.IHCON = 0;
                    return;
                }
                R.xmax = R.width - 1;
                R.ymax = R.height - 1;
                R.format = R.depth == 3 ? 2 : 1;
                colourOp();
                IDEVSEL.hcColours = std::min(1 << R.depth, 256);
                R.lastX = R.lastY = -9999;
            }
            IDEVSEL.hwMaxSize(2) = 16.0f;
            // Bitmap pixels per device unit; a device size of 0 gives scale 0 and so no division
            // by zero.
            R.scalex = s.IDEVW > 0 ? real(R.width) / real(s.IDEVW) : 0.0f;
            R.scaley = s.IDEVH > 0 ? real(R.height) / real(s.IDEVH) : 0.0f;
            IDEVSEL.hcScale(1) = R.scalex;
            IDEVSEL.hcScale(2) = R.scaley;
            return;
        case 19:
            ZPlotFileClose(2);
            IGRSTAT.HCPAGE = false;
            R.bitmap.clear();
            R.bitmap.shrink_to_fit();
            // With size 0 and xmax and ymax at -1, drawing ops that still arrive find no pixel to
            // write.
            R.width = R.height = 0;
            R.xmax = R.ymax = -1;
            return;
        case 21:
            IDEVSEL.hwStyles(2) = 8;
            return;
        case 22:
            textOp();
            return;
        case 24:
            // The clip is held within the page. If it lies wholly outside, a lower limit ends up
            // above its upper one and nothing is drawn.
            R.clipL = std::max(0, scaleX(s.CLIPX1));
            R.clipR = std::min(R.xmax, scaleX(s.CLIPX2));
            R.clipB = std::max(0, scaleY(s.CLIPY1));
            R.clipT = std::min(R.ymax, scaleY(s.CLIPY2));
            return;
        case 26: {
            IGRSTAT.HCPAGE = true;
            const int x = scaleX(IGROPND.RX(1)), y = scaleY(IGROPND.RY(1));
            if (y < R.clipB || y > R.clipT) return;
            ZRasterSpan(R.lineValue, std::max(R.clipL, x - R.halfX), y,
                        std::min(R.clipR, x - R.halfX + R.penX));
            return;
        }
        case 29:
            lineTypeOp();
            return;
        case 30:
            penOp();
            return;
        case 32: {
            IGRSTAT.HCPAGE = true;
            const int n = std::clamp(int(IGROPND.I2), 0, kGrMaxPoints);
            for (int i = 1; i < n; ++i) {
                const int x1 = scaleX(IGRPOINTS.PX(i)), y1 = scaleY(IGRPOINTS.PY(i));
                const int x2 = scaleX(IGRPOINTS.PX(i + 1)), y2 = scaleY(IGRPOINTS.PY(i + 1));
                // Inside the polyline each joint has already been drawn as the end of the segment
                // before; the first point is skipped only if it continues the last line.
                const bool skip = i > 1 || (x1 == R.lastX && y1 == R.lastY);
                ZRasterLine(x1, y1, x2, y2, skip);
                R.lastX = x2;
                R.lastY = y2;
            }
            return;
        }
        default:
            if (op == 1 || op < 1 || op > 35) {
                ZGrHardcopyDefaults();
                IDEVSEL.angleStep(2) = 4;
                IDEVSEL.wideLines(2) = 2;
                IDEVSEL.manyColours(2) = 1;
            }
            return;
    }
}

namespace {

// Sizes the bitmap for the current resolution number and moves on to the next number while the
// page is too large or memory runs out. beginOp must have checked the model first: nres of 0 would
// give clamp crossed limits, and lfstep of 0 a division by zero. False means that no resolution
// fits.
bool allocate() {
    RasterState& R = IRASTER;
    const RasterModel& m = model();
    const int nres = std::clamp(m.nres, 0, 4);
    for (;;) {
        R.resNumber = std::clamp(R.resNumber, 1, nres);
        const int h = m.res[R.resNumber - 1];
        int v;
        if (m.cls >= 6)
            v = h;
        else if (m.cls == 5)
            v = 180;
        else
            v = m.pins * 216 / m.lfstep * (h > 100 ? 2 : 1);
        const bool rot = opt(5) != 0;
        // Options 1 and 2 are the page size in points: 576 x 432 at 300 gives 2400 x 1800 pixels.
        // On a turned page the two resolutions change places.
        const long long w = (long long)opt(1) * (rot ? v : h) / 72;
        const long long hh = (long long)opt(2) * (rot ? h : v) / 72;
        bool ok = h > 0 && v > 0 && w > 0 && hh > 0 && w <= 1000000 && hh <= 1000000;
        long long words = 0;
        if (ok) {
            // Rows are rounded up to whole words: 2400 pixels take 75 words, so 1800 rows of one
            // plane need 135000 words and the one added.
            const long long wpr = (w + 31) / 32;
            words = R.planes * wpr * hh + 1;
            ok = words <= g_word_limit;
            if (ok) {
                try {
                    R.bitmap.assign(std::size_t(words), 0u);
                } catch (const std::bad_alloc&) {
                    ok = false;
                }
            }
            if (ok) {
                R.hres = h;
                R.vres = v;
                R.width = int(w);
                R.height = int(hh);
                R.wordsPerRow = int(wpr);
                R.planeSize = int(wpr * hh);
                // The bitmap is held as it is drawn; outW and outH are its sides as the printer
                // gets them, exchanged on a turned page.
                R.outW = rot ? R.height : R.width;
                R.outH = rot ? R.width : R.height;
                R.xmax = R.width - 1;
                R.ymax = R.height - 1;
                R.clipL = 0;
                R.clipB = 0;
                R.clipR = R.xmax;
                R.clipT = R.ymax;
                return true;
            }
        }
        R.bitmap.clear();
        // A page of no size would stay so at the other resolutions, so no retry is made for it.
        // The number reached is kept in resNumber, and the next op 18 starts from there.
        if (R.resNumber < nres && w > 0 && hh > 0) {
            ++R.resNumber;
            continue;
        }
        return false;
    }
}

// Starts a plot: checks the model, picks planes and depth, allocates the bitmap, opens the file
// and blanks the page, in that order, as each step uses what the one before has set. A failure
// sets IHCON to 0.
void beginOp() {
    RasterState& R = IRASTER;
    const RasterModel& m = model();
    if (IGROPND.I1 <= 0) {
        ZRasterRender(18);
        return;
    }
    // A model with no usable resolution (or dot-matrix values of no size).
    bool usable = m.nres >= 1 && m.nres <= 4;
    for (int i = 0; usable && i < m.nres; ++i) usable = m.res[i] > 0;
    // allocate() divides by lfstep and multiplies by pins for these classes, so neither may be 0.
    if (usable && m.cls <= 4) usable = m.pins > 0 && m.lfstep > 0;
    if (!usable) {
        ZLibErrorReport(5);
        IDEVSEL.IHCON = 0;
        return;
    }
    // Option 6 at 1 forces a single plane even on a three-plane model.
    R.planes = opt(6) == 1 ? 1 : (m.planes == 3 ? 3 : 1);
    R.depth = R.planes == 1 ? 1 : 3;
    if (R.planes == 1) IDEVSEL.manyColours(2) = 0;
    R.background = (R.depth == 3 && m.coding == 1) ? ~std::uint32_t(0) : 0u;
    if (!allocate()) {
        ZLibErrorReport(34);
        IDEVSEL.IHCON = 0;
        return;
    }
    ZRasterRender(18);
    if (IDEVSEL.IHCON == 0) {
        // The file could not be opened, so the bitmap is given up and later drawing ops have no
        // effect.
        R.bitmap.clear();
        return;
    }
    ZRasterRender(17);
    // Blanking is not drawing: without this mark an op 20 right after the start could print an
    // empty page.
    IGRSTAT.HCPAGE = false;
}

}  // namespace

void ZGrRasterDriver(int op) {
    RasterState& R = IRASTER;
    // The model is read afresh on each call, so a change of printer model is seen at the next op.
    const RasterModel& m = model();
    switch (op) {
        case 1: {
            // I2 of -999 is a query: it is answered with 4, the number stored in HCKIND below, and
            // no option is changed.
            if (IGROPND.I2 == -999) {
                IGROPND.I2 = 4;
                return;
            }
            // The general defaults have to come first, as the options set below replace some of
            // them.
            ZRasterRender(1);
            auto set = [](int n, int v) { ZGrHcOpt(n) = v; };
            set(1, 576);
            set(2, 432);
            if (m.cls > 5) {
                set(3, 100);
                set(4, 70);
                set(5, 1);
            } else {
                set(3, 0);
                set(4, 0);
                set(5, 0);
            }
            set(13, std::min(std::max(m.nres, 0), 2));
            // The start resolution is the second one if the model has several; allocate() moves up
            // from it when the bitmap does not fit.
            R.resNumber = opt(13);
            set(19, 3);
            set(20, 0);
            set(24, std::clamp(m.complimit, 0, 2));
            IDEVSEL.hcColours = 1 << (m.planes == 3 ? 3 : 1);
            IDEVSEL.hcColours2 = 8;
            IDEVSEL.hcCapDigits = "00000111111111110010011011000";
            IGRSTAT.HCSPOOL = true;
            IGRSTAT.HCKIND = 4;
            ZGrHardcopySync();
            return;
        }
        case 3:
            ZRasterRender(3);
            // Complements the three plane bits, 5 becoming 2, to match the inversion that
            // ZRasterColourPattern makes for fills on this coding.
            if (R.planes == 3 && m.coding == 2) R.lineValue = 7 - R.lineValue;
            return;
        case 18:
            beginOp();
            return;
        case 20:
            // Prints only when something has been drawn since the last page, then clears the mark
            // and the bitmap, so a second op 20 in a row sends nothing and the next page starts
            // blank.
            if (IGRSTAT.HCPAGE && !R.bitmap.empty()) {
                ZRasterCommands(R.outW, R.outH);
                ZRasterPageOut(2, 1, 1, ZRasterReaderFor());
                IGRSTAT.HCPAGE = false;
                ZRasterRender(17);
            }
            return;
        case 4:
        case 6:
        case 8:
        case 10:
        case 12:
        case 14:
        case 16:
        case 25:
        case 27:
        case 31:
        case 34:
            return;
        default:
            ZRasterRender(op);
            return;
    }
}

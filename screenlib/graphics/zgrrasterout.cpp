// Raster printer output: control strings, pixel readers, dot packing,
// compression and the page written to the plot file.
#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>

#include "screenlib/graphics/zgrhardcopy.h"
#include "screenlib/graphics/zgrraster.h"
#include "screenlib/graphics/zgrtextside.h"
#include "screenlib/graphics/zplotfile.h"

namespace {

// Capacity in bytes of the line buffer shared with the plot-file layer. The dot-matrix branch
// streams a wider row in pieces; the other two branches send at most this many bytes per plane of
// a row.
constexpr int kLineBuffer = kPlotLineBytes;

using Bytes = std::basic_string<unsigned char>;

// Control strings and values of the page being written.
struct RasterCommands {
    Bytes begin, end, lineFeed;
    std::array<Bytes, 3> row;  // per plane (PCL) or the one row command
    std::array<Bytes, 2> spacing;
    std::array<Bytes, 4> colourSel;
    // left and top are margins in 1/72 inch, L is the left margin in dots, and W and H count
    // output columns and rows.
    int r = 0, W = 0, H = 0, left = 0, top = 0, passes = 1, planes = 1, compression = 0;
    int copies = 1, L = 0, marginBytes = 0, fullCount = 0, bytesPerRow = 0;
};
// Rebuilt by ZRasterCommands and then only read by ZRasterPageOut, so the commands must be made
// before the first page is put out.
RasterCommands IRASCMD;

int g_pass = -1;  // colour pass of the readers: plane 0-2, -1 black (state of one page's output)
// Both packings cost at most two bytes per input byte (a lone byte becomes a count and the byte),
// so twice the line buffer is enough.
std::array<unsigned char, 2 * kLineBuffer + 16> g_packed;  // scratch of one call (static for its size)

RasterModel model() { return ZRasterModel(); }
// The line buffer of the plot-file layer holds one row of dots at a time.
unsigned char* lineBuf() { return IPLTLINE.bytes.data(); }
int opt(int n) { return ZGrHcOpt(n); }

// Keeps just the low 8 bits of a value, so 300 would go out as 44; callers split two-byte counts
// into low and high byte themselves.
void append(Bytes& s, std::initializer_list<int> bytes) {
    for (int b : bytes) s.push_back(static_cast<unsigned char>(b & 0xFF));
}
void appendText(Bytes& s, const std::string& t) {
    for (char c : t) s.push_back(static_cast<unsigned char>(c));
}
// Pads with zeros to the width but never cuts: 360 at width 4 gives "0360", 12345 stays "12345".
std::string digits(int v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// Writes and tells whether the page may go on.
bool put(const unsigned char* b, int n) {
    // An empty string writes nothing but still reports the failure flag. Plot unit 2 is index 1 of
    // that flag array.
    if (n > 0) ZPlotFileWriteBytes(2, std::span<const unsigned char>(b, std::size_t(n)), false);
    return !gZPlotIo.writeFailed[1];
}
bool put(const Bytes& s) { return put(s.data(), int(s.size())); }

// Pixel of the bitmap at output column a of output row b.
inline void outputToBitmap(int a, int b, int& x, int& y) {
    const RasterState& R = IRASTER;
    // With option 5 set the page is turned: an output row is a bitmap column taken from the right
    // edge, and a runs down it from the top. Otherwise only y is flipped, because output rows
    // count from the top and bitmap rows from the bottom.
    if (opt(5) != 0) {
        x = R.xmax - b;
        y = R.ymax - a;
    } else {
        x = a;
        y = R.ymax - b;
    }
}

bool readOnePlane(int a, int b) {
    int x, y;
    outputToBitmap(a, b, x, y);
    return ZRasterBit(0, x, y);
}
bool readColour(int a, int b) {
    int x, y;
    outputToBitmap(a, b, x, y);
    const bool p0 = ZRasterBit(0, x, y), p1 = ZRasterBit(1, x, y), p2 = ZRasterBit(2, x, y);
    const bool all = p0 && p1 && p2;
    // A pixel with all three planes set belongs to the black pass alone, so it is not printed
    // again in the plane passes. Value 7 shows only at pass -1, while value 3 shows at passes 0
    // and 1.
    if (g_pass < 0) return all;
    const bool mine = g_pass == 0 ? p0 : g_pass == 1 ? p1 : p2;
    return mine && !all;
}
bool readPlane(int a, int b) {
    int x, y;
    outputToBitmap(a, b, x, y);
    return ZRasterBit(std::max(g_pass, 0), x, y);
}

// The reader of the page being put out: set by ZRasterPageOut for each page
// (state of one page's output).
RasterReader g_reader = readOnePlane;

// PackBits-style runs and literals; a run longer than 128 leaves no single
// byte behind (129 goes as 127 + 2).  Returns the packed length.
int packRuns(const unsigned char* in, int n, unsigned char* out) {
    int o = 0, i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && in[i + run] == in[i]) ++run;
        if (run >= 2) {
            int rest = run;
            // Each pair is the control byte 1 - take, kept as an unsigned byte, and the repeated
            // value. A run of 257 goes as 128 + 127 + 2, with control bytes 129, 130 and 255.
            while (rest >= 2) {
                int take = rest > 128 ? (rest == 129 ? 127 : 128) : rest;
                out[o++] = static_cast<unsigned char>(1 - take);
                out[o++] = in[i];
                rest -= take;
                i += take;
            }
            if (rest == 1) {
                out[o++] = 0;
                out[o++] = in[i];
                ++i;
            }
            continue;
        }
        // literal: up to where two equal bytes begin
        int j = i;
        while (j < n && j - i < 128 && !(j + 1 < n && in[j] == in[j + 1])) ++j;
        // At least 1 here, since the run test above found no equal neighbour at i. For A B C C the
        // literal stops before the pair: 1, A, B, and the next turn of the loop adds 255, C.
        const int len = j - i;
        out[o++] = static_cast<unsigned char>(len - 1);
        for (int k = 0; k < len; ++k) out[o++] = in[i + k];
        i = j;
    }
    return o;
}

}  // namespace

// PCL method 1: (repeat count - 1, byte) pairs; method 2: runs and literals.
int ZRasterCompressRow(int n, int method, const unsigned char* in, unsigned char* out) {
    if (method == 1) {
        int o = 0;
        for (int i = 0; i < n;) {
            // A run stops at 256 so that count - 1 fits a byte; 300 equal bytes become the pairs
            // (255, b) and (43, b).
            int run = 1;
            while (i + run < n && run < 256 && in[i + run] == in[i]) ++run;
            out[o++] = static_cast<unsigned char>(run - 1);
            out[o++] = in[i];
            i += run;
        }
        return o;
    }
    return packRuns(in, n, out);
}

int ZRasterCompressEsc(int n, const unsigned char* in, unsigned char* out) {
    return packRuns(in, n, out);
}

// Count of the dot-matrix row command for N data bytes; the data may be
// padded (24-pin class 5) and N is updated.
int ZRasterCountBytes(int& n) {
    const RasterModel& m = model();
    // Class 4 counts bytes plus one, because the mode byte that ends its row command is part of
    // the counted data.
    if (m.cls == 4) return n + 1;
    // A 24-pin column takes three bytes and the count is in columns. Trimming may have cut into a
    // column, so 10 bytes are padded to 12 and give 4. The zeros go straight into the line buffer,
    // which must still hold the row.
    if (m.pins == 24) {
        while (n % 3 != 0 && n < kLineBuffer) lineBuf()[std::size_t(n++)] = 0;
        return n / 3;
    }
    return n;
}

RasterReader ZRasterReaderFor() {
    const RasterModel& m = model();
    const int planes = IRASTER.planes;
    // PCL classes send the planes as they are, so black is not split off there; the other classes
    // with three planes print black in a pass of its own.
    if (m.cls >= 7) return readPlane;
    return planes == 3 ? readColour : readOnePlane;
}

// Answers through the reader of the latest ZRasterPageOut call, or the one-plane reader before the
// first.
bool ZRasterInk(int a, int b) { return g_reader(a, b); }

void ZRasterCommands(int w, int h) {
    RasterCommands& c = IRASCMD;
    const RasterModel& m = model();
    const RasterState& R = IRASTER;
    c = RasterCommands{};
    c.r = R.hres;
    c.W = std::max(0, w);
    c.H = std::max(0, h);
    const bool rot = opt(5) != 0;
    // On a turned page the two margin options change places, because they belong to the unturned
    // drawing.
    c.left = std::max(0, rot ? opt(4) : opt(3));
    c.top = std::max(0, rot ? opt(3) : opt(4));
    // Above 100 dpi, classes 1-4 print each band twice with the paper moved a little between,
    // which doubles the vertical density.
    c.passes = (c.r > 100 && m.cls >= 1 && m.cls <= 4) ? 2 : 1;
    c.planes = R.planes;
    c.compression = std::clamp(opt(24), 0, std::clamp(m.complimit, 0, 2));
    c.copies = std::clamp(opt(8), 1, 99);
    // From 1/72 inch to dots: a margin of 36 at 240 dpi is 120 dots.
    c.L = std::min(c.r * c.left / 72, kLineBuffer - 1);
    c.bytesPerRow = (c.W + 7) / 8;
    const int ESC = 27;
    if (m.cls >= 1 && m.cls <= 5) {
        const int s = std::clamp(m.lfstep, 1, 255);
        append(c.begin, {ESC, 'U', 1});
        // The top margin in the printer's feed steps, 1/216 inch or 1/180 inch for class 5: 36
        // becomes 108 or 90. The command takes one byte, hence the limit of 255.
        const int n = std::min(m.cls == 5 ? c.top * 5 / 2 : c.top * 3, 255);
        if (n > 0) append(c.begin, {ESC, 'J', n});
        if (c.passes == 1) append(c.begin, {ESC, '3', s});
        // Feeds after the first and second pass of a band. Together they make the full step s, so
        // a step of 23 goes as 1 + 22 and the next band joins on without a gap.
        append(c.spacing[0], {ESC, '3', 1});
        append(c.spacing[1], {ESC, '3', s - 1});
        c.marginBytes = std::min(m.pins == 24 ? 3 * c.L : c.L, kLineBuffer - 1);
        Bytes& rc = c.row[0];
        int count = c.W + c.L;
        if (m.cls == 4) {
            const int g = c.r == 60 ? 8 : c.r == 120 ? 9 : c.r == 180 ? 11 : 12;
            // Three bytes per column plus the mode byte g. This full count is sent unchanged only
            // when a row is too long for the line buffer; otherwise ZRasterPageOut patches in the
            // trimmed one.
            count = 3 * (c.W + c.L) + 1;
            append(rc, {ESC, '[', 'g', count & 255, (count >> 8) & 255, g});
        } else if (m.cls == 5) {
            const int g = c.r == 90 ? '&' : c.r == 120 ? '!' : c.r == 180 ? '\'' : '(';
            append(rc, {ESC, '*', g, count & 255, (count >> 8) & 255});
        } else {
            if (c.r == 60 || (m.cls == 3 && c.r == 80))
                append(rc, {ESC, 'K'});
            else if (c.r == 80)
                append(rc, {ESC, '*', 4});
            else if (c.r == 90)
                append(rc, {ESC, '*', 6});
            else if (c.r == 240)
                append(rc, {ESC, 'Z'});
            else
                append(rc, {ESC, 'L'});
            append(rc, {count & 255, (count >> 8) & 255});
        }
        c.fullCount = count;
        append(c.end, {ESC, '2'});
        if (opt(19) % 2 != 0) append(c.end, {12});
    } else if (m.cls == 6) {
        // Dot pitch in 1/3600 inch, the unit the row printer's commands take: 720 dpi gives 5, 360
        // dpi gives 10.
        const int u = c.r > 0 ? 3600 / c.r : 1;
        const int v = c.r * c.top / 72;
        append(c.begin, {ESC, '@', ESC, '(', 'G', 1, 0, 1, ESC, '(', 'U', 1, 0, u});
        append(c.begin, {ESC, '(', 'V', 2, 0, v & 255, (v >> 8) & 255});
        // ZRasterPageOut patches this template by position: byte 6 is the compression flag, bytes
        // 10 and 11 the dot count. Adding or removing a byte here means changing those indexes
        // too.
        append(c.row[0], {ESC, '\\', c.L & 255, (c.L >> 8) & 255, ESC, '.', 0, u, u, 1, 0, 0});
        append(c.lineFeed, {ESC, '(', 'v', 2, 0, 1, 0});
        append(c.end, {ESC, '@'});
        if (opt(19) % 2 != 0) append(c.end, {12});
    } else {
        if (opt(19) >= 2) append(c.begin, {ESC, 'E'});
        append(c.begin, {ESC, '&', 'a'});
        // PCL positions are in 1/720 inch, ten times the margin unit, so a left margin of 36 is
        // sent as "0360h". The small letter keeps the escape sequence open for the next value and
        // the capital ends it.
        appendText(c.begin, digits(10 * c.left, 4) + "h" + digits(10 * c.top, 4) + "V");
        append(c.begin, {ESC, '*', 't'});
        appendText(c.begin, digits(c.r, 3) + "R");
        append(c.begin, {ESC, '*', 'r'});
        if (m.number > 11) appendText(c.begin, digits(8 * c.bytesPerRow, 4) + "s");
        if (c.planes == 3) appendText(c.begin, m.coding == 1 ? "3u" : "-3u");
        appendText(c.begin, "1A");
        if (c.compression > 0) {
            append(c.begin, {ESC, '*', 'b'});
            appendText(c.begin, std::to_string(c.compression) + "M");
        }
        if (m.cls == 7 || m.number == 32) {
            append(c.end, {ESC, '&', 'l'});
            appendText(c.end, digits(c.copies, 2) + "X");
        }
        append(c.end, {ESC, '*', 'r', 'B'});
        if (opt(19) % 2 != 0) append(c.end, {ESC, 'E'});
    }
    // Order of the colour passes: entries 0 to 2 go with planes 2, 1 and 0, and entry 3 with the
    // black pass. The pass loops in ZRasterPageOut rely on this order.
    for (int k = 0; k < 4; ++k)
        append(c.colourSel[std::size_t(k)], {ESC, 'r', k == 0 ? 4 : k == 1 ? 1 : k == 2 ? 2 : 0});
}

void ZRasterPageOut(int unit, int page, int pages, RasterReader reader) {
    (void)unit;
    const RasterCommands& c = IRASCMD;
    const RasterModel& m = model();
    g_reader = reader ? reader : readOnePlane;
    if (m.nres <= 0) {
        zgrTextSide.error(5);
        return;
    }
    // The opening string goes out with page 1 and the closing one with the last page. A failed
    // write leaves the function at once, here and below.
    if (page == 1 && !put(c.begin)) return;
    const unsigned char CR = 13, LF = 10;
    const unsigned char crlf[2] = {CR, LF};
    const int ESC = 27;
    if (m.cls >= 1 && m.cls <= 5) {
        const int pins = m.pins == 24 ? 24 : 8;
        const int groups = pins / 8;
        const int band = pins * c.passes;
        const int colour_passes = c.planes == 3 ? 4 : 1;
        for (int b0 = 0; b0 < c.H; b0 += band) {
            for (int k = 0; k < c.passes; ++k) {
                if (c.passes == 2 && !put(c.spacing[std::size_t(k)])) return;
                for (int cp = 0; cp < colour_passes; ++cp) {
                    if (c.planes == 3) {
                        // Counts down through planes 2, 1, 0 and then black, in step with
                        // colourSel.
                        g_pass = cp == 3 ? -1 : 2 - cp;
                        if (!put(c.colourSel[std::size_t(cp)])) return;
                    } else {
                        g_pass = -1;
                    }
                    const long long total = (long long)c.marginBytes + (long long)c.W * groups;
                    // A row that fits the buffer is built whole, so its trailing blanks can be
                    // dropped and the real count sent. A longer one needs its command first, with
                    // the full count, and its data then follows in buffer-sized pieces.
                    const bool fits = total <= kLineBuffer;
                    int n = 0;
                    std::fill(lineBuf(), lineBuf() + c.marginBytes, 0);
                    n = c.marginBytes;
                    if (!fits && !put(c.row[0])) return;
                    for (int a = 0; a < c.W; ++a) {
                        for (int g = 0; g < groups; ++g) {
                            int byte = 0;
                            for (int j = 0; j < 8; ++j) {
                                // Output row under this pin, the top pin being bit 0x80. With two
                                // passes the pins take every second row: for b0 = 16, k = 1, g =
                                // 0, j = 3 it is row 23. Rows past the page stay blank, so the
                                // last band may be partial.
                                const int row = b0 + k + (g * 8 + j) * c.passes;
                                if (row < c.H && g_reader(a, row)) byte |= 0x80 >> j;
                            }
                            if (n == kLineBuffer) {
                                if (!put(lineBuf(), n)) return;
                                n = 0;
                            }
                            lineBuf()[std::size_t(n++)] = static_cast<unsigned char>(byte);
                        }
                    }
                    if (fits) {
                        while (n > 0 && lineBuf()[std::size_t(n - 1)] == 0) --n;
                        // Must come before the data is written, since it may add padding to the
                        // buffer and raise n.
                        const int count = ZRasterCountBytes(n);
                        Bytes rc = c.row[0];
                        // The count is the last two bytes of the command, except in class 4, where
                        // the mode byte follows it.
                        const std::size_t at = rc.size() - (m.cls == 4 ? 3 : 2);
                        rc[at] = static_cast<unsigned char>(count & 255);
                        rc[at + 1] = static_cast<unsigned char>((count >> 8) & 255);
                        if (!put(rc)) return;
                    }
                    if (!put(lineBuf(), n)) return;
                    // Passes before the last end with a carriage return alone, so the next colour
                    // prints over the same line; the last one also feeds the paper.
                    const bool last = cp == colour_passes - 1;
                    if (!put(crlf, last ? 2 : 1)) return;
                }
            }
        }
    } else if (m.cls == 6) {
        const int colour_passes = c.planes == 3 ? 4 : 1;
        const int nbytes = std::min(c.bytesPerRow, kLineBuffer);
        for (int b = 0; b < c.H; ++b) {
            for (int cp = 0; cp < colour_passes; ++cp) {
                if (c.planes == 3) {
                    g_pass = cp == 3 ? -1 : 2 - cp;
                    if (!put(c.colourSel[std::size_t(cp)])) return;
                } else {
                    g_pass = -1;
                }
                std::fill(lineBuf(), lineBuf() + nbytes, 0);
                for (int a = 0; a < std::min(c.W, 8 * nbytes); ++a)
                    if (g_reader(a, b))
                        lineBuf()[std::size_t(a / 8)] |= static_cast<unsigned char>(0x80 >> (a % 8));
                int n = nbytes;
                while (n > 0 && lineBuf()[std::size_t(n - 1)] == 0) --n;
                const int packed = ZRasterCompressEsc(n, lineBuf(), g_packed.data());
                // Packed data is used only when it is shorter. A blank row has n = 0 and goes out
                // as a command with no dots.
                const bool comp = packed < n;
                Bytes rc = c.row[0];
                // The count describes the unpacked dots even when the data is packed: 3 bytes give
                // 24.
                const int dots = n * 8;
                rc[6] = comp ? 1 : 0;
                rc[10] = static_cast<unsigned char>(dots & 255);
                rc[11] = static_cast<unsigned char>((dots >> 8) & 255);
                if (!put(rc)) return;
                if (!put(comp ? g_packed.data() : lineBuf(), comp ? packed : n)) return;
                if (!put(crlf, 1)) return;
            }
            if (!put(c.lineFeed)) return;
        }
    } else {
        const int nbytes = std::min(c.bytesPerRow, kLineBuffer);
        for (int b = 0; b < c.H; ++b) {
            for (int p = 0; p < c.planes; ++p) {
                g_pass = p;
                std::fill(lineBuf(), lineBuf() + nbytes, 0);
                for (int a = 0; a < std::min(c.W, 8 * nbytes); ++a)
                    if (g_reader(a, b))
                        lineBuf()[std::size_t(a / 8)] |= static_cast<unsigned char>(0x80 >> (a % 8));
                // In this coding set bits in all three planes mean white, so the unused bits past
                // the right edge are set to keep them from printing. For W = 13 the mask is 0xFF
                // >> 5, the low three bits.
                if (c.planes == 3 && m.coding == 1 && c.W % 8 != 0 && nbytes > 0)
                    lineBuf()[std::size_t(nbytes - 1)] |=
                        static_cast<unsigned char>(0xFF >> (c.W % 8));
                // V hands over a plane with more to follow; W hands over the last plane and
                // completes the row.
                const char final = p == c.planes - 1 ? 'W' : 'V';
                Bytes rc;
                append(rc, {ESC, '*', 'b'});
                if (c.compression == 0) {
                    // Without compression trailing zero bytes are left off, as PCL fills the rest
                    // of a row with zeros. The compressed branch packs the whole row instead.
                    int n = nbytes;
                    while (n > 0 && lineBuf()[std::size_t(n - 1)] == 0) --n;
                    appendText(rc, digits(n, 3));
                    rc.push_back(static_cast<unsigned char>(final));
                    if (!put(rc) || !put(lineBuf(), n)) return;
                } else {
                    const int packed =
                        ZRasterCompressRow(nbytes, c.compression, lineBuf(), g_packed.data());
                    appendText(rc, std::to_string(packed));
                    rc.push_back(static_cast<unsigned char>(final));
                    if (!put(rc) || !put(g_packed.data(), packed)) return;
                }
            }
        }
    }
    if (page == pages) put(c.end);
}

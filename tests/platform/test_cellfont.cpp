// The cell font: frames join across cells, glyphs stay inside their cell,
// bold and underline show, and the code pages map bytes as Python's codecs do.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/cellfont.h"
#include "platform/codepage.h"
#include "tests/shellquote.h"

namespace {

struct Size {
    int cw, ch;
};
// The sizes the text screen picks, odd ones, and the extremes.
const Size kSizes[] = {{4, 6}, {5, 12}, {6, 8}, {7, 12}, {8, 12}, {9, 15}, {10, 18}, {12, 16}, {11, 23}, {16, 32}};

constexpr std::uint32_t kFg = 0xFFFFFF, kBg = 0x000000;

// Draws rows of cp437 bytes, one row per string, at cell (1, 1) of a
// framebuffer with a one-cell margin.
Framebuffer drawRows(Size s, const std::vector<std::string>& rows, unsigned style = 0) {
    Framebuffer fb;
    fb.resize(int(rows[0].size() + 2) * s.cw, int(rows.size() + 2) * s.ch);
    for (std::size_t r = 0; r < rows.size(); ++r)
        drawCells(fb, s.cw, int(r + 1) * s.ch, s.cw, s.ch, reinterpret_cast<const unsigned char*>(rows[r].data()),
                  int(rows[r].size()), kFg, kBg, CodePage::CP437, style);
    return fb;
}

// Connected regions of pixels that are (or are not) foreground; 4-neighbours
// for lines, 8-neighbours for the space between them (so a line must be
// closed edge to edge to separate two regions).
int components(const Framebuffer& fb, bool ink) {
    std::vector<char> seen(fb.px.size(), 0);
    int n = 0;
    std::vector<int> stack;
    for (int start = 0; start < int(fb.px.size()); ++start) {
        if (seen[std::size_t(start)] || (fb.px[std::size_t(start)] == kFg) != ink) continue;
        ++n;
        stack.push_back(start);
        seen[std::size_t(start)] = 1;
        while (!stack.empty()) {
            int p = stack.back();
            stack.pop_back();
            int x = p % fb.width, y = p / fb.width;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (ink && dx != 0 && dy != 0)) continue;
                    int nx = x + dx, ny = y + dy;
                    if (!fb.inside(nx, ny)) continue;
                    int q = ny * fb.width + nx;
                    if (seen[std::size_t(q)] || (fb.px[std::size_t(q)] == kFg) != ink) continue;
                    seen[std::size_t(q)] = 1;
                    stack.push_back(q);
                }
        }
    }
    return n;
}

std::string python(const std::string& code) {
    std::string out;
    std::string cmd = "/usr/bin/python3 -c " + shq(code);
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

}  // namespace

TEST(CellFont, FramesJoinAcrossCells) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int ink_regions, space_regions;
    };
    const Case cases[] = {
        // Double frame: two closed rings; outside, the channel between them, inside.
        {"double frame",
         {"\xC9\xCD\xCD\xCD\xCD\xBB", "\xBA    \xBA", "\xBA    \xBA", "\xC8\xCD\xCD\xCD\xCD\xBC"},
         2,
         3},
        // Single grid of four boxes: one network of lines, five regions.
        {"single grid",
         {"\xDA\xC4\xC4\xC2\xC4\xC4\xBF", "\xB3  \xB3  \xB3", "\xC3\xC4\xC4\xC5\xC4\xC4\xB4", "\xB3  \xB3  \xB3",
          "\xC0\xC4\xC4\xC1\xC4\xC4\xD9"},
         1,
         5},
        // Double grid: an outer ring and one inner ring per box; the channel
        // between the double lines runs through every tee and the cross.
        {"double grid",
         {"\xC9\xCD\xCD\xCB\xCD\xCD\xBB", "\xBA  \xBA  \xBA", "\xCC\xCD\xCD\xCE\xCD\xCD\xB9", "\xBA  \xBA  \xBA",
          "\xC8\xCD\xCD\xCA\xCD\xCD\xBC"},
         5,
         6},
        // Double frame, single dividers (tees of mixed weight): the dividers
        // meet the inner ring only.
        {"double frame, single dividers",
         {"\xC9\xCD\xCD\xD1\xCD\xCD\xBB", "\xBA  \xB3  \xBA", "\xC7\xC4\xC4\xC5\xC4\xC4\xB6", "\xBA  \xB3  \xBA",
          "\xC8\xCD\xCD\xCF\xCD\xCD\xBC"},
         2,
         6},
    };
    for (const Size& s : kSizes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(s.cw) + "x" + std::to_string(s.ch));
            Framebuffer fb = drawRows(s, c.rows);
            EXPECT_EQ(components(fb, true), c.ink_regions);
            EXPECT_EQ(components(fb, false), c.space_regions);
        }
    }
}

TEST(CellFont, LinesAndBlocksReachTheCellEdges) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(std::to_string(s.cw) + "x" + std::to_string(s.ch));
        // A horizontal line has ink in the first and last pixel column of the
        // cell, a vertical one in the first and last pixel row, at the same
        // place in every cell.
        Framebuffer h = drawRows(s, {"\xC4\xCD"});
        Framebuffer v = drawRows(s, {"\xB3\xBA"});
        for (int k = 0; k < 2; ++k) {
            int x0 = (1 + k) * s.cw, y0 = s.ch;
            int hl = 0, hr = 0, vt = 0, vb = 0;
            for (int y = y0; y < y0 + s.ch; ++y) {
                hl += h.at(x0, y) == kFg;
                hr += h.at(x0 + s.cw - 1, y) == kFg;
            }
            for (int x = x0; x < x0 + s.cw; ++x) {
                vt += v.at(x, y0) == kFg;
                vb += v.at(x, y0 + s.ch - 1) == kFg;
            }
            EXPECT_GT(hl, 0);
            EXPECT_EQ(hl, hr);
            EXPECT_GT(vt, 0);
            EXPECT_EQ(vt, vb);
        }
        // Blocks: full cell; the lower and upper halves tile the cell; so do left and right.
        Framebuffer b = drawRows(s, {"\xDB\xDC\xDF\xDD\xDE"});
        int y0 = s.ch;
        for (int y = y0; y < y0 + s.ch; ++y)
            for (int x = 0; x < s.cw; ++x) {
                EXPECT_EQ(b.at(s.cw + x, y), kFg);
                EXPECT_NE(b.at(2 * s.cw + x, y) == kFg, b.at(3 * s.cw + x, y) == kFg);
                EXPECT_NE(b.at(4 * s.cw + x, y) == kFg, b.at(5 * s.cw + x, y) == kFg);
            }
    }
}

TEST(CellFont, GlyphsStayInsideTheirCell) {
    constexpr std::uint32_t kSentinel = 0x123456;
    for (const Size& s : kSizes)
        for (CodePage cp : {CodePage::CP437, CodePage::CP1252})
            for (unsigned style : {0u, unsigned(kCellBold), unsigned(kCellBold | kCellUnderline)}) {
                SCOPED_TRACE(std::to_string(s.cw) + "x" + std::to_string(s.ch) + " style " + std::to_string(style));
                Framebuffer fb;
                fb.resize(3 * s.cw, 3 * s.ch);
                for (int b = 0; b < 256; ++b) {
                    std::fill(fb.px.begin(), fb.px.end(), kSentinel);
                    unsigned char c = static_cast<unsigned char>(b);
                    drawCells(fb, s.cw, s.ch, s.cw, s.ch, &c, 1, kFg, kBg, cp, style);
                    int outside = 0, untouched = 0;
                    for (int y = 0; y < fb.height; ++y)
                        for (int x = 0; x < fb.width; ++x) {
                            bool in = x >= s.cw && x < 2 * s.cw && y >= s.ch && y < 2 * s.ch;
                            if (!in && fb.at(x, y) != kSentinel) ++outside;
                            if (in && fb.at(x, y) == kSentinel) ++untouched;
                        }
                    EXPECT_EQ(outside, 0) << "byte " << b;
                    EXPECT_EQ(untouched, 0) << "byte " << b;
                }
            }
}

// Every printable character leaves ink inside its own cell at every cell size
// the program uses (the text window's cells, a graphics window's 8 x 16, 16 x
// 26 and 15 x 30, the hard copy's 16 x 16): a glyph that lies partly outside
// its cell, like the underscore below the descender, must not vanish.
TEST(CellFont, EveryPrintableCharacterHasInk) {
    const Size sizes[] = {{4, 6}, {5, 12}, {6, 8},  {7, 12},  {8, 12},  {10, 18},
                          {12, 16}, {8, 16}, {16, 26}, {15, 30}, {16, 16}};
    for (const Size& s : sizes)
        for (CodePage cp : {CodePage::CP437, CodePage::CP1252})
            for (unsigned style : {0u, unsigned(kCellBold)}) {
                SCOPED_TRACE(std::to_string(s.cw) + "x" + std::to_string(s.ch) +
                             (cp == CodePage::CP437 ? " cp437" : " cp1252") + (style ? " bold" : ""));
                const std::uint16_t* table = cp == CodePage::CP437 ? kCp437Unicode : kCp1252Unicode;
                std::string missing;
                for (int b = 1; b < 256; ++b) {
                    const std::uint16_t u = table[b];
                    if (u == 0 || u == 0x20 || u == 0xA0) continue;  // unassigned, blank
                    Framebuffer fb;
                    fb.resize(s.cw, s.ch);
                    const unsigned char c = static_cast<unsigned char>(b);
                    drawCells(fb, 0, 0, s.cw, s.ch, &c, 1, kFg, kBg, cp, style);
                    // At least one pixel more foreground than background.
                    bool ink = false;
                    for (std::uint32_t p : fb.px) ink = ink || (p & 0xFF) >= 0x80;
                    if (!ink) missing += " " + std::to_string(b);
                }
                EXPECT_EQ(missing, "") << "bytes without ink";
            }
    // The underscore in particular: a run of them is a line near the cell's
    // foot, so a name like "fe512_th.b" shows its underscore.
    for (const Size& s : sizes) {
        Framebuffer u = drawRows(s, {"__"});
        int lowest = -1;
        for (int y = 0; y < s.ch; ++y)
            for (int x = 0; x < 2 * s.cw; ++x)
                if ((u.at(s.cw + x, s.ch + y) & 0xFF) >= 0x80) lowest = y;
        EXPECT_GE(lowest, s.ch / 2) << s.cw << "x" << s.ch;
    }
}

TEST(CellFont, ClipsAtTheFramebufferEdges) {
    Framebuffer fb;
    fb.resize(20, 10);
    const unsigned char s[] = "ABCDEFGH";
    drawCells(fb, -5, -4, 8, 12, s, 8, kFg, 0x0000FF, CodePage::CP1252, kCellUnderline);
    drawCells(fb, 15, 7, 8, 12, s, 8, kFg, 0x0000FF, CodePage::CP437, 0);
    drawCells(fb, 100, 100, 8, 12, s, 8, kFg, 0x0000FF, CodePage::CP437, 0);
    EXPECT_EQ(fb.at(15, 7), 0x0000FFu);  // the top-left pixel of the second run: background
    for (int x = 0; x < 20; ++x) EXPECT_EQ(fb.at(x, 6), kFg);  // the first run's underline, cut to the width
    for (Size bad : {Size{0, 12}, Size{8, 0}, Size{-1, 5}, Size{500, 500}})
        drawCells(fb, 0, 0, bad.cw, bad.ch, s, 8, kFg, kBg, CodePage::CP437, 0);
}

TEST(CellFont, BoldAndUnderline) {
    for (const Size& s : kSizes) {
        if (s.ch < 8) continue;  // 4 x 6 has no room for a heavier stroke
        SCOPED_TRACE(std::to_string(s.cw) + "x" + std::to_string(s.ch));
        Framebuffer plain = drawRows(s, {"AMW"}), bold = drawRows(s, {"AMW"}, kCellBold);
        long ink_plain = 0, ink_bold = 0;
        for (std::size_t k = 0; k < plain.px.size(); ++k) {
            ink_plain += plain.px[k] & 0xFF;
            ink_bold += bold.px[k] & 0xFF;
        }
        EXPECT_GT(ink_bold, ink_plain);
        // Underline: one pixel row in the foreground at cell height - 2 (- 1
        // below 12 pixels), the rest of a blank cell stays background.
        Framebuffer u = drawRows(s, {"  "}, kCellUnderline);
        int want = s.ch - (s.ch < 12 ? 1 : 2);
        for (int y = 0; y < s.ch; ++y)
            for (int x = 0; x < 2 * s.cw; ++x)
                EXPECT_EQ(u.at(s.cw + x, s.ch + y), y == want ? kFg : kBg) << x << "," << y;
    }
}

// The tables against Python's codecs: code page 437 from 0x20 up (Python
// maps the low bytes to control characters where the text screen shows
// symbols), code page 1252 from 0x20 up (its five unassigned bytes none).
TEST(CodePages, TablesMatchPythonCodecs) {
    std::string out = python(
        "for cp in ('cp437','cp1252'):\n"
        "  for b in range(32,256):\n"
        "    try: u=ord(bytes([b]).decode(cp))\n"
        "    except UnicodeDecodeError: u=0\n"
        "    print(cp,b,u)\n");
    ASSERT_FALSE(out.empty()) << "/usr/bin/python3 is needed";
    int rows = 0;
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t end = out.find('\n', pos);
        std::string line = out.substr(pos, end - pos);
        pos = end + 1;
        char cp[16];
        int b, u;
        if (std::sscanf(line.c_str(), "%15s %d %d", cp, &b, &u) != 3) continue;
        ++rows;
        bool is437 = std::strcmp(cp, "cp437") == 0;
        int mine = is437 ? kCp437Unicode[b] : kCp1252Unicode[b];
        if (b == 0x7F) {  // DEL: a house on text screens, nothing in code page 1252
            EXPECT_EQ(mine, is437 ? 0x2302 : 0);
            continue;
        }
        EXPECT_EQ(mine, u) << cp << " byte " << b;
        if (!is437) {
            EXPECT_EQ(unicodeToCp1252(std::uint32_t(u)), u ? b : -1) << "byte " << b;
        }
    }
    EXPECT_EQ(rows, 2 * 224);
    EXPECT_EQ(unicodeToCp1252(0x0100), -1);
    EXPECT_EQ(unicodeToCp1252(0), -1);
    EXPECT_EQ(cp1252ToUtf8("M\xF6ssbauer \x80"), "M\xC3\xB6ssbauer \xE2\x82\xAC");
}

TEST(CodePages, SameCharacterSameGlyphInBothCodePages) {
    // (code page 437 byte, code page 1252 byte) of one character.
    const std::pair<unsigned char, unsigned char> same[] = {{0x82, 0xE9}, {0xE1, 0xDF}, {0x9C, 0xA3}, {0x94, 0xF6},
                                                            {0xF8, 0xB0}, {'A', 'A'}};
    for (const Size& s : kSizes)
        for (auto [a, b] : same) {
            Framebuffer f1, f2;
            f1.resize(s.cw, s.ch);
            f2.resize(s.cw, s.ch);
            drawCells(f1, 0, 0, s.cw, s.ch, &a, 1, kFg, kBg, CodePage::CP437, 0);
            drawCells(f2, 0, 0, s.cw, s.ch, &b, 1, kFg, kBg, CodePage::CP1252, 0);
            EXPECT_EQ(f1.px, f2.px) << int(a) << " / " << int(b) << " at " << s.cw << "x" << s.ch;
        }
    // And a byte whose characters differ: 0xC9 is a frame corner in 437, É in 1252.
    unsigned char c = 0xC9;
    Framebuffer f1, f2;
    f1.resize(8, 12);
    f2.resize(8, 12);
    drawCells(f1, 0, 0, 8, 12, &c, 1, kFg, kBg, CodePage::CP437, 0);
    drawCells(f2, 0, 0, 8, 12, &c, 1, kFg, kBg, CodePage::CP1252, 0);
    EXPECT_NE(f1.px, f2.px);
}

// The cache of rendered glyph sets never changes what is drawn: the same
// cells drawn with a cleared cache, and after more sizes than the cache
// holds, are the same pixels.
TEST(CellFont, GlyphCacheChangesNothingDrawn) {
    const std::vector<std::string> rows = {"Ab\xC9\xCD\xBB", "g_\xB3\xDB "};
    const Framebuffer first = drawRows(Size{8, 12}, rows, kCellBold);
    cellFontCacheClear();
    EXPECT_EQ(drawRows(Size{8, 12}, rows, kCellBold).px, first.px);
    for (int cw = 4; cw < 14; ++cw)
        for (int ch = 6; ch < 14; ++ch) drawRows(Size{cw, ch}, {"x"});
    EXPECT_EQ(drawRows(Size{8, 12}, rows, kCellBold).px, first.px);
}

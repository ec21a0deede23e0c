/*
 * Draws text either as strokes read from character set files or as text ops that a device renders
 * with its own characters. A set file is read into one work buffer, with a copy kept in a pooled
 * cache, and glyphs are looked up in the work buffer. ZGrCharOut turns the position into device
 * co-ordinates; charOutAt then moves the current point, picks strokes or hardware characters for
 * each device and sets the advance and up vectors in IGRTEXT. ZGrStrokeText and hardwareText read
 * those vectors, so they must be set before either is called. Size, angle, slant and set selection
 * stay in IGRTEXT from one call to the next.
 */
#include "screenlib/graphics/zgrchar.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrclip.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/text/zstate.h"

namespace {

constexpr int kStrokeMax = 17000;  // stroke data of one set
constexpr int kPoolMax = 70000;    // stroke data of all cached sets
constexpr int kCacheMax = 20;
constexpr int kLowCodes = 95;  // codes 33..127
constexpr int kUpCodes = 96;   // codes 161..256
constexpr real kDeg = 0.017453292f;

// A loaded set: what the work buffer holds.
struct StrokeSet {
    std::string name;
    int kind = 0;
    int upr = 7;
    real grdw = 1, grdh = 1, celw = 1, celh = 1;
    // Entry k is the 1-based start of the glyph for code 33 + k and also the end of the glyph
    // before it, so the last entry serves just to close code 126.
    std::array<int, kLowCodes> low{};
    std::array<int, kUpCodes> up{};
    int len = 0;  // characters of stroke data
};

// The loaded stroke set, kept from one call to the next: the set in the work
// buffer, its stroke data, and the kind and upper flag of the last set loaded
// through ZGrCharSet.  ZGrCharSetForget gives the start values.
struct StrokeWork {
    StrokeSet set;
    std::array<char, kStrokeMax + 1> data{};
    int lastKind = 0, lastUpr = 7;
};
StrokeWork gZGrStroke;
// These refer to members of gZGrStroke, so assigning a fresh StrokeWork to it resets what they
// show and leaves them valid.
StrokeSet& g_set = gZGrStroke.set;
std::array<char, kStrokeMax + 1>& g_data = gZGrStroke.data;

// Cache: the sets read so far and their stroke data in one pool (a set file
// reads the same every time, so it never changes a result);
// ZGrCharCacheClear empties it.
struct Cached {
    StrokeSet set;
    // Offsets stay valid because the pool only grows until it is cleared as a whole; no single set
    // is ever removed.
    int offset = 0;  // in the pool
};
std::array<Cached, kCacheMax> g_cache;
int g_cached = 0;
std::array<char, kPoolMax> g_pool{};
int g_pool_used = 0;

// Grid co-ordinate of one stroke character: digits give 0 to 9, capitals 10 to 35 and 'a' to 't'
// 36 to 55, so 'C' is 12. Everything else, 'u' and 'v' included, gives -1, which ends a run of
// points.
int alphabetValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 't') return c - 'a' + 36;
    return -1;
}

// Byte-stream reading of a set file.
struct ChrFile {
    std::FILE* f = nullptr;
    explicit ChrFile(const std::string& path) { f = std::fopen(path.c_str(), "rb"); }
    ~ChrFile() {
        if (f) std::fclose(f);
    }
    bool bytes(void* p, std::size_t n) { return f && std::fread(p, 1, n, f) == n; }
    bool i32(int& v) {
        unsigned char b[4];
        if (!bytes(b, 4)) return false;
        // The value is put together byte by byte, lowest first, so the result does not depend on
        // the byte order of the machine.
        std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                          std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        std::int32_t s;
        std::memcpy(&s, &u, 4);
        v = s;
        return true;
    }
    bool f32(real& v) {
        unsigned char b[4];
        if (!bytes(b, 4)) return false;
        std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                          std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        std::memcpy(&v, &u, 4);
        return true;
    }
};

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The grid sizes become divisors in ZGrStrokeText, so zero, negative and non-finite values are
// refused on reading.
bool goodSize(real v) { return std::isfinite(v) && v > 0.0f && v < 1.0e6f; }

// Checks that entries lie in [lo, hi] and never decrease.
template <std::size_t N>
bool goodIndex(const std::array<int, N>& e, int lo, int hi) {
    // Equal neighbours are allowed: they mark a code that has no strokes.
    int prev = lo;
    for (int v : e) {
        if (v < prev || v > hi) return false;
        prev = v;
    }
    return true;
}

// Reads PATH into SET and DATA; false when the file breaks the layout.
bool readSetFile(const std::string& path, StrokeSet& set, std::array<char, kStrokeMax + 1>& data) {
    // DATA is written to directly, so after a false return it may hold a mixture of old and new
    // strokes and the caller must drop whatever set it described.
    ChrFile f(path);
    if (!f.f) return false;
    int nlow = 0;
    if (!f.i32(nlow) || nlow < 0 || nlow > kStrokeMax) return false;
    if (!f.f32(set.grdw) || !f.f32(set.grdh) || !goodSize(set.grdw) || !goodSize(set.grdh))
        return false;
    for (int& v : set.low)
        if (!f.i32(v)) return false;
    // The upper bound is one past the data because an entry also serves as an end. With 10
    // characters of data the entries run from 1 to 11.
    if (!goodIndex(set.low, 1, nlow + 1)) return false;
    if (nlow > 0 && !f.bytes(data.data(), std::size_t(nlow))) return false;
    set.len = nlow;
    set.upr = 7;
    set.celw = set.grdw;
    set.celh = set.grdh;
    real cw = 0, ch = 0;
    // What follows the lower strokes is optional. A file that ends here keeps the grid size as its
    // cell size and stays a 7-bit set.
    if (f.f32(cw) && f.f32(ch)) {
        if (!goodSize(cw) || !goodSize(ch)) return false;
        set.celw = cw;
        set.celh = ch;
        int nup = 0;
        if (f.i32(nup)) {
            // Both halves share one buffer, so the upper one gets only the room the lower one
            // left.
            if (nup < 0 || nup > kStrokeMax - nlow) return false;
            std::array<int, kUpCodes> up{};
            bool whole = true;
            for (int& v : up)
                if (!f.i32(v)) {
                    whole = false;
                    break;
                }
            if (whole) {
                // Upper entries count on through the joined buffer: with 100 lower and 50 upper
                // characters they run from 101 to 151.
                if (!goodIndex(up, nlow + 1, nlow + nup + 1)) return false;
                // The table, the length and the flag change together and only after the strokes
                // are read in full. A short read leaves a usable 7-bit set whose length hides the
                // partial bytes.
                if (nup == 0 || f.bytes(data.data() + nlow, std::size_t(nup))) {
                    set.up = up;
                    set.len = nlow + nup;
                    set.upr = 8;
                }
            }
        }
    }
    // Kind: "u" before any "v" in the lower stroke data.
    set.kind = 2;
    // Kind 2 is drawn as filled outlines and kind 1 as plain lines. Data with neither letter
    // remains kind 2.
    for (int i = 0; i < nlow; ++i) {
        if (data[std::size_t(i)] == 'v') break;
        if (data[std::size_t(i)] == 'u') {
            set.kind = 1;
            break;
        }
    }
    return true;
}

void selectHardware() {
    // The work buffer is left alone; only the selection in IGRTEXT changes.
    IGRTEXT.name = "H";
    IGRTEXT.ICHSET = 0;
}

// Glyph of CODE in the work buffer: [first, last) 0-based; false when none.
bool glyphRange(int code, int& first, int& last) {
    // 'A' (65) runs from low[32] to low[33]; taking 1 off both turns the 1-based entries into
    // offsets with an exclusive end.
    if (code >= 33 && code <= 126) {
        first = g_set.low[std::size_t(code - 33)] - 1;
        last = g_set.low[std::size_t(code - 32)] - 1;
    } else if (code >= 161 && code <= 255 && g_set.upr == 8) {
        first = g_set.up[std::size_t(code - 161)] - 1;
        last = g_set.up[std::size_t(code - 160)] - 1;
    } else {
        return false;
    }
    // An emptied set has zeros in its table, which give -1 here; the clamp turns that into an
    // empty range, reported as no glyph.
    first = std::clamp(first, 0, g_set.len);
    last = std::clamp(last, first, g_set.len);
    return last > first;
}

real justifyFraction() {
    // The share of the text's length that lies before the anchor point: none for left, all for
    // right, half for any other value.
    switch (IGRTEXT.ITXJUS) {
        case 1:
            return 0.0f;
        case 2:
            return 1.0f;
        default:
            return 0.5f;
    }
}

// Direction for hardware text on a device with angle step STEP.
void hardwareDirection(int step, real& c, real& sx, real& sy, real& shown) {
    const GrText& t = IGRTEXT;
    const GrState& s = IGRSTAT;
    // STEP is the number of directions in a full turn. A device with 360 of them takes the wanted
    // direction as it is, and one with 1 or fewer writes horizontally.
    if (step == 360) {
        c = t.TXCOS;
        sx = t.TXSINX;
        sy = t.TXSINY;
        shown = t.TXANG;
        return;
    }
    if (step <= 1) {
        c = 1.0f;
        sx = sy = 0.0f;
        shown = 0.0f;
        return;
    }
    // Adding half a step before truncating rounds to the nearest direction. With 4 directions the
    // step is 90 degrees: 50 gives (45 + 50) / 90, cut to 1, so 90, while 40 gives 0. An angle of
    // 350 comes out as 360, which the caller's comparison treats as 0.
    real st = 360.0f / real(step);
    real a = real(ZGrTrunc((180.0f / real(step) + t.TXANG) / st)) * st;
    real q = s.ASPECT * s.AREADH / s.AREADW;
    c = std::cos(a * kDeg);
    sx = q * std::sin(a * kDeg);
    sy = std::sin(a * kDeg) / q;
    shown = a;
}

// Hardware text to one device (1 screen, 2 hardcopy).
void hardwareText(int dev, real sx0, real sy0, std::string_view text, int n, real wa, real ha) {
    const GrText& t = IGRTEXT;
    const GrState& s = IGRSTAT;
    // Leading and trailing characters whose cell lies wholly outside the
    // clip rectangle are left out; a character whose cell is only partly
    // inside is sent, and each device cuts it at the clip rectangle (the
    // screen and the raster printers at its pixels, PostScript with its clip
    // path, the plotter at its window), as stroke text is cut.  Character
    // k's cell runs from k to k + 1 advances along the baseline and half a
    // character height to either side of it.
    auto cellMeetsClip = [&](int k) {
        const double ax = double(sx0) + double(k) * double(t.TXADVX);
        const double ay = double(sy0) + double(k) * double(t.TXADVY);
        const double hx = 0.5 * double(t.TXUPX), hy = 0.5 * double(t.TXUPY);
        double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
        for (int along = 0; along <= 1; ++along)
            for (int side = -1; side <= 1; side += 2) {
                const double x = ax + along * double(t.TXADVX) + side * hx;
                const double y = ay + along * double(t.TXADVY) - side * hy;
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y);
            }
        return x2 >= double(s.VISX1) && x1 <= double(s.VISX2) && y2 >= double(s.VISY1) &&
               y1 <= double(s.VISY2);
    };
    int first = 0, last = n;
    while (first < last && !cellMeetsClip(first)) ++first;
    while (last > first && !cellMeetsClip(last - 1)) --last;
    // At most kGrTextBuffer characters are sent; the tail of a longer text is dropped.
    int count = std::min(last - first, kGrTextBuffer);
    if (count <= 0) return;
    // The start moves on by one advance for each leading character left out, so the remaining ones
    // keep their places. The driver takes the start point, cell size, count and characters from
    // these shared fields, so they are filled before the op is sent.
    IGROPND.RX(1) = sx0 + real(first) * t.TXADVX;
    IGROPND.RY(1) = sy0 + real(first) * t.TXADVY;
    IGROPND.RX(2) = wa;
    IGROPND.RY(2) = ha;
    IGROPND.IX(1) = count;
    IPATHBF.buf = text.substr(std::size_t(first), std::size_t(count));
    if (dev == 1)
        ZGrScreenDriverCall(GrOpText);
    else
        ZGrHardcopyDriverCall(GrOpText);
}

}  // namespace

void ZGrCharCacheClear() {
    // Resetting the counts is enough, since lookups stop at g_cached. The set in the work buffer
    // stays loaded.
    g_cached = 0;
    g_pool_used = 0;
}

// IGRTEXT keeps its set name, but the length of 0 left here stops ZGrCharSet from taking its
// shortcut and makes it load the set again.
void ZGrCharSetForget() { gZGrStroke = StrokeWork{}; }

void ZGrCharCells() {
    GrText& t = IGRTEXT;
    const GrState& s = IGRSTAT;
    if (IDEVSEL.ISCRON == 0) {
        // Chosen so that DEVW / CHCOLS equals the nominal character width in charOutAt. With DEVW
        // and AREADW both 800, CHNX 80 and a width factor of 2 there are 40 columns, each 20 wide.
        t.CHCOLS = s.DEVW * t.CHNX / (s.AREADW * t.CHWFAC);
        t.CHROWS = s.DEVH * t.CHNY / (s.AREADH * t.CHHFAC);
    } else {
        t.CHCOLS = real(gZGeo.cols);
        t.CHROWS = real(gZGeo.rows);
        if (t.ICHSET == 0) ZGrScreenDriverCall(GrOpCharSize);
    }
}

void ZGrCharSize(real width, real height) {
    // A factor that is zero, negative or not finite becomes 1, which keeps the later divisions by
    // character size valid.
    IGRTEXT.CHWFAC = (std::isfinite(width) && width > 0.0f) ? width : 1.0f;
    IGRTEXT.CHHFAC = (std::isfinite(height) && height > 0.0f) ? height : 1.0f;
    ZGrHardcopyDriverCall(GrOpCharSize);
    ZGrCharCells();
}

void ZGrCharJustify(const char* how) {
    // A null or empty string, like any other letter, selects centring.
    char c = how ? how[0] : ' ';
    IGRTEXT.ITXJUS = (c == 'L' || c == 'l') ? 1 : (c == 'R' || c == 'r') ? 2 : 0;
}

void ZGrCharAngle(real degrees) {
    GrText& t = IGRTEXT;
    const GrState& s = IGRSTAT;
    if (!std::isfinite(degrees) || std::fabs(degrees) > 1.0e7f) degrees = 0.0f;
    // Enough whole turns are added to make the angle positive before fmod, which would keep a
    // minus sign. For -400 that is 2 turns: -400 + 720 = 320.
    int turns = ZGrTrunc(std::fabs(degrees)) / 360 + 1;
    t.TXANG = std::fmod(degrees + 360.0f * real(turns), 360.0f);
    // The two sine terms are scaled by q and 1/q to allow for unequal scales in x and y. Their
    // product stays the squared sine, so turning a glyph does not change its area. The factor
    // holds for the plot area as it is at this call.
    real q = (s.AREAFW / s.AREAFH) * (s.AREADH / s.AREADW) * s.ASPECT;
    if (!std::isfinite(q) || q <= 0.0f) q = 1.0f;
    real r = degrees * kDeg;
    t.TXCOS = std::cos(r);
    t.TXSINX = q * std::sin(r);
    t.TXSINY = std::sin(r) / q;
    ZGrBothDriverCall(GrOpTextAngle);
}

void ZGrCharSlant(real degrees) {
    // The limit keeps the tangent finite and moderate: at 60 degrees it is about 1.73, near 90 it
    // would grow without bound.
    real d = std::clamp(std::isfinite(degrees) ? degrees : 0.0f, -60.0f, 60.0f);
    IGRTEXT.TXSLNT = std::tan(d * kDeg);
}

bool ZGrCharSetLoad(std::string_view path_in) {
    // Makes PATH the current set, from the cache when its exact path text was read before, so a
    // file changed on disk is not seen until the cache is cleared. IGRTEXT.name is left for
    // ZGrCharSet to set.
    std::string path(path_in);
    for (int i = 0; i < g_cached; ++i) {
        Cached& c = g_cache[std::size_t(i)];
        if (c.set.name == path) {
            g_set = c.set;
            std::memcpy(g_data.data(), g_pool.data() + c.offset, std::size_t(c.set.len));
            IGRTEXT.CHGRDW = g_set.grdw;
            IGRTEXT.CHGRDH = g_set.grdh;
            IGRTEXT.CHCELW = g_set.celw;
            IGRTEXT.CHCELH = g_set.celh;
            IGRTEXT.ICHUPR = g_set.upr;
            IGRTEXT.ICHSET = g_set.kind;
            return true;
        }
    }
    {
        // Opening the file once beforehand separates a file that cannot be opened (error 1,
        // current set kept) from one with a bad layout (error 2).
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        if (!probe) {
            gZError.detail = "Character set file " + path + ": " + std::strerror(errno);
            ZLibErrorReport(1);
            return false;
        }
        std::fclose(probe);
    }
    StrokeSet set;
    if (!readSetFile(path, set, g_data)) {
        // Reading went straight into the work buffer, so the strokes of the former set are gone as
        // well and text falls back to hardware characters.
        selectHardware();
        ZGrCharCells();
        gZError.detail = "Character set file " + path + " is damaged";
        ZLibErrorReport(2);
        // The work buffer may hold part of the refused file: nothing refers to it.
        g_set = StrokeSet{};
        return false;
    }
    set.name = path;
    g_set = set;
    IGRTEXT.CHGRDW = set.grdw;
    IGRTEXT.CHGRDH = set.grdh;
    IGRTEXT.CHCELW = set.celw;
    IGRTEXT.CHCELH = set.celh;
    IGRTEXT.ICHUPR = set.upr;
    IGRTEXT.ICHSET = set.kind;
    // A set that finds no free entry or too little pool is still usable; it is just read from its
    // file again next time.
    if (g_cached < kCacheMax && g_pool_used + set.len <= kPoolMax) {
        Cached& c = g_cache[std::size_t(g_cached++)];
        c.set = set;
        c.offset = g_pool_used;
        std::memcpy(g_pool.data() + g_pool_used, g_data.data(), std::size_t(set.len));
        g_pool_used += set.len;
    }
    return true;
}

void ZGrCharSet(std::string_view name_in) {
    GrText& t = IGRTEXT;
    // An empty name stands for the configured set. A name is tried first as a path of its own and
    // then in the configured directory; when neither is a regular file, the current selection
    // stays.
    std::string name(trimRight(name_in));
    if (name == "H" || name == "h") {
        selectHardware();
        ZGrCharCells();
        ZGrHardcopyDriverCall(GrOpCharSize);
        return;
    }
    if (name.empty()) name = gZConfig.charset.trimmed();
    // The same name again needs no file access while its strokes are in the work buffer. The
    // length test catches a buffer that was reset in the meantime.
    if (!name.empty() && t.name == std::string_view(name) && g_set.len > 0) {
        t.ICHSET = gZGrStroke.lastKind;
        t.ICHUPR = gZGrStroke.lastUpr;
        ZGrHardcopyDriverCall(GrOpCharSize);
        return;
    }
    const std::string chardir = gZConfig.chardir.trimmed();
    std::string path = name;
    if (name.empty() || !fileExists(path)) {
        path.clear();
        // The two are joined without a separator, so the directory text has to end with one.
        if (!name.empty() && !chardir.empty() && fileExists(chardir + name)) path = chardir + name;
    }
    if (path.empty()) {
        gZError.detail = "Character set file " + name + " not found" +
                         (chardir.empty() ? std::string() : " (nor in " + chardir + ")");
        ZLibErrorReport(1);
        return;
    }
    if (ZGrCharSetLoad(path)) {
        // The name is kept as the caller gave it, not as the path found, because the shortcut
        // above compares it with the next request.
        t.name = name;
        gZGrStroke.lastKind = t.ICHSET;
        gZGrStroke.lastUpr = t.ICHUPR;
    }
    // Also sent after a failed load, since that may have switched to hardware characters.
    ZGrHardcopyDriverCall(GrOpCharSize);
}

// Width in character advances: each character counts as one, whatever its glyph.
real ZGrTextWidth(std::string_view, int n) { return real(n); }

void ZGrStrokeText(real x0, real y0, std::string_view text, int n, real w, real h) {
    GrText& t = IGRTEXT;
    GrState& s = IGRSTAT;
    if (t.ICHSET == 0 || g_set.len <= 0) return;
    // xs and ys turn grid units into device units. The shear is scaled by w / h so that a point
    // one character height up moves sideways by TXSLNT character widths.
    const real xs = w / t.CHGRDW, ys = h / t.CHGRDH;
    const real shear = t.TXSLNT * w / h;
    const bool filled = t.ICHSET == 2;
    const int style = s.IFSTYL;
    const bool bord = s.IFBORD;
    // Fill style and border are borrowed for the glyph outlines and put back at the end, so no
    // return may be added between here and there.
    if (filled) {
        s.IFSTYL = 4;
        s.IFBORD = true;
        s.ITXFIL = 1;
    }
    // (x0, y0) is the middle of the first cell's left edge. The origin goes down half a character
    // height, and the set's own cell is centred in the advance: with an advance of 16 and a scaled
    // cell width of 12, unturned text starts 2 further right.
    real ox = x0 + (t.TXADVX - t.CHCELW * t.TXCOS * xs + t.TXUPX) / 2.0f;
    real oy = y0 + (t.TXADVY - t.CHCELW * t.TXSINX * xs - t.TXUPY) / 2.0f;
    static std::array<real, 2 * kStrokeMax> px, py;  // scratch of one call (static for its size)
    n = std::min(n, int(text.size()));
    for (int k = 0; k < n; ++k, ox += t.TXADVX, oy += t.TXADVY) {
        int code = static_cast<unsigned char>(text[std::size_t(k)]);
        int first = 0, last = 0;
        // A space or a code without strokes draws nothing, but the loop still steps on by one
        // advance.
        if (!glyphRange(code, first, last)) continue;
        int m = 0;
        auto flush = [&] {
            // A run of one point draws nothing, and two points make a line even in a filled set,
            // as they enclose no area.
            if (m == 2)
                ZGrLineDevice(px[0], py[0], px[1], py[1]);
            else if (m > 2 && filled)
                ZGrPolygonComplex(px.data(), py.data(), m, 1);
            else if (m > 2)
                ZGrPolyline(px.data(), py.data(), m, 1);
            m = 0;
        };
        for (int i = first; i < last;) {
            int gx = alphabetValue(g_data[std::size_t(i)]);
            int gy = i + 1 < last ? alphabetValue(g_data[std::size_t(i + 1)]) : -1;
            // A separator ends the run and is skipped alone, so pairing starts afresh after it.
            // "A0AKuC0CK" gives two lines, (10,0) to (10,20) and (12,0) to (12,20). An odd
            // character at the end of a glyph is dropped.
            if (gx < 0 || gy < 0) {
                flush();
                ++i;
                continue;
            }
            i += 2;
            real u = real(gx) * xs + real(gy) * ys * shear, v = real(gy) * ys;
            if (m < kStrokeMax) {
                // Slanting was done in u, before the turn, so the slant follows the baseline.
                px[std::size_t(m)] = t.TXCOS * u - t.TXSINY * v + ox;
                py[std::size_t(m)] = t.TXSINX * u + t.TXCOS * v + oy;
                ++m;
            }
        }
        flush();
    }
    if (filled) {
        s.IFSTYL = style;
        s.IFBORD = bord;
        s.ITXFIL = 0;
    }
}

namespace {

void charOutAt(real p0x, real p0y, std::string_view text) {
    GrText& t = IGRTEXT;
    GrState& s = IGRSTAT;
    const int n = int(text.size());
    const real j = justifyFraction();
    // With a factor of 1, CHNX characters span the width of the plot area and CHNY lines its
    // height.
    const real w = t.CHWFAC * s.AREADW / t.CHNX;
    const real h = t.CHHFAC * s.AREADH / t.CHNY;
    const bool stroke = t.ICHSET != 0;
    const bool scr = IDEVSEL.ISCRON > 0, hc = IDEVSEL.IHCON > 0;
    // End point: the current point afterwards.
    if (scr || hc) {
        // Worked out from the nominal width rather than a device's own cell width, so the current
        // point does not depend on which device is on. With both off it stays where it was.
        real ex = p0x + t.TXCOS * (w * real(n) * (1.0f - j) + w * j);
        real ey = p0y + t.TXSINX * (w * real(n) * (1.0f - j) + w * j);
        ZGrDeviceToUnits(ex, ey, s.UXCUR, s.UYCUR);
    }
    if (n <= 0) return;
    // Per device: set the advance and up vectors, then draw.
    auto setVectors = [&](real wa, real ha, real c, real sx, real sy) {
        // TXUPX is stored with its sign reversed: the up direction on the device is (-TXUPX,
        // TXUPY).
        t.TXADVX = wa * c;
        t.TXADVY = wa * sx;
        t.TXUPY = ha * c;
        t.TXUPX = ha * sy;
    };
    auto start = [&](real wa, real c, real sx, real& x, real& y) {
        // Goes back along the baseline by the justified share of the length: 4 characters 10 wide,
        // centred, start 20 before the anchor.
        x = p0x - c * wa * real(n) * j;
        y = p0y - sx * wa * real(n) * j;
    };
    auto strokeFor = [&](real wa, real ha) {
        // Glyphs are drawn with line type 0 whatever type is set for lines; the caller's type is
        // put back below.
        int lt = s.ILTYPE;
        if (lt != 0) ZGrLineType(0);
        setVectors(wa, ha, t.TXCOS, t.TXSINX, t.TXSINY);
        if (t.ITXVRT != 0) {
            // Vertical text: one character below the other, the column
            // centred on P0 across it and justified along it (left: it
            // begins at P0, right: it ends there).  Character k's middle
            // lies (k + 1/2) character heights below the column's top.
            const real upx = -t.TXUPX, upy = t.TXUPY;  // up, one character high
            const real topx = p0x + upx * real(n) * j, topy = p0y + upy * real(n) * j;
            for (int k = 0; k < n; ++k) {
                const real mx = topx - upx * (real(k) + 0.5f), my = topy - upy * (real(k) + 0.5f);
                // ZGrStrokeText expects the middle of the cell's left edge, which is half an
                // advance before the character's middle.
                ZGrStrokeText(mx - t.TXADVX / 2.0f, my - t.TXADVY / 2.0f,
                              text.substr(std::size_t(k)), 1, wa, ha);
            }
        } else {
            real x, y;
            start(wa, t.TXCOS, t.TXSINX, x, y);
            ZGrStrokeText(x, y, text, n, wa, ha);
        }
        if (lt != 0) ZGrLineType(lt);
    };
    // With a font option set, the hardcopy device uses its own characters even while a stroke set
    // is selected.
    const bool hc_hw = hc && IDEVSEL.hcFontOption > 0;
    if (stroke) {
        if (!hc_hw) {
            strokeFor(w, h);
            return;
        }
        {
            // The strokes are meant for the screen alone here; the hardcopy device gets its text
            // in the loop below.
            int keep = IDEVSEL.IHCON;
            IDEVSEL.IHCON = 0;
            strokeFor(w, h);
            IDEVSEL.IHCON = keep;
        }
    }
    // Hardware characters, per device that is on.
    for (int dev = 1; dev <= 2; ++dev) {
        if (dev == 1 && (!scr || stroke)) continue;
        if (dev == 2 && !hc) continue;
        real wa = w, ha = h;
        if (dev == 1) {
            // The screen's own cells follow from its columns and rows, so they can differ from the
            // nominal size.
            wa = s.DEVW / t.CHCOLS;
            ha = s.DEVH / t.CHROWS;
        }
        real c, sx, sy, shown;
        hardwareDirection(IDEVSEL.angleStep(dev), c, sx, sy, shown);
        real scale_x = dev == 1 ? 1.0f : IDEVSEL.hcScale(1);
        real scale_y = dev == 1 ? 1.0f : IDEVSEL.hcScale(2);
        // Text counts as too big only when both its width and its height exceed the device's
        // limit.
        bool too_big =
            IDEVSEL.hwMaxSize(dev) < wa * scale_x && IDEVSEL.hwMaxSize(dev) < ha * scale_y;
        // Difference of the two angles across the wrap at 360: shown 360 against a wanted 359.5
        // gives 0.5. More than 1 degree off, the text is drawn with strokes instead.
        real diff = std::fabs(std::fmod(shown - t.TXANG + 540.0f, 360.0f) - 180.0f);
        bool fit = !too_big && diff <= 1.0f;
        if (!fit) {
            int u = (dev == 2 && IDEVSEL.hcFontOption > 0) ? IDEVSEL.hcFontOption : t.IHWFNT;
            bool bold = u == 3 || u == 4 || u == 7 || u == 8;
            // Fonts 3, 4, 7 and 8 take the bold substitute set, and even numbers are slanted. If
            // the substitute is not available, error 53 is reported and the text still goes out as
            // hardware characters.
            int avail = t.ICHAVL(bold ? 6 : 5);
            if (avail == 0) {
                ZLibErrorReport(53);
            } else {
                // Loading the substitute replaces the selected set and its slant, so both are
                // noted first.
                std::string saved = t.name.trimmed();
                real slant = t.TXSLNT;
                ZGrCharSet(bold ? "fixedbld.chr" : "fixed.chr");
                ZGrCharSlant(u % 2 == 0 ? 25.0f : 0.0f);
                // The other device is switched off meanwhile, as it draws the same text in its own
                // pass or has already done so.
                int ks = IDEVSEL.ISCRON, kh = IDEVSEL.IHCON;
                if (dev == 1)
                    IDEVSEL.IHCON = 0;
                else
                    IDEVSEL.ISCRON = 0;
                strokeFor(w, h);
                IDEVSEL.ISCRON = ks;
                IDEVSEL.IHCON = kh;
                // An empty name would select the configured set, so "H" takes its place. The slant
                // is put back directly because TXSLNT holds a tangent, while ZGrCharSlant takes
                // degrees.
                ZGrCharSet(saved.empty() ? std::string("H") : saved);
                t.TXSLNT = slant;
                continue;
            }
        }
        setVectors(wa, ha, c, sx, sy);
        if (t.ITXVRT != 0) {
            // Vertical text: each character on its own, one below the other
            // down the up vector, placed as stroke text places them.
            const real upx = -t.TXUPX, upy = t.TXUPY;
            const real topx = p0x + upx * real(n) * j, topy = p0y + upy * real(n) * j;
            for (int k = 0; k < n; ++k) {
                const real mx = topx - upx * (real(k) + 0.5f), my = topy - upy * (real(k) + 0.5f);
                hardwareText(dev, mx - t.TXADVX / 2.0f, my - t.TXADVY / 2.0f,
                             text.substr(std::size_t(k)), 1, wa, ha);
            }
            continue;
        }
        real x, y;
        start(wa, c, sx, x, y);
        hardwareText(dev, x, y, text, n, wa, ha);
    }
}

}  // namespace

void ZGrCharOut(real x, real y, std::string_view text) {
    real dx, dy;
    ZGrUnitsToDevice(x, y, dx, dy);
    // A position that does not map to finite device co-ordinates draws nothing and leaves the
    // current point unchanged.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    charOutAt(dx, dy, text);
}

void ZGrCharOutCurrent(std::string_view text) {
    real dx, dy;
    // Starts from the point the previous text left behind, so successive calls continue one
    // another.
    ZGrUnitsToDevice(IGRSTAT.UXCUR, IGRSTAT.UYCUR, dx, dy);
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    charOutAt(dx, dy, text);
}

// The picture of casespicture.h on the headless screen, in PostScript
// rendered by Ghostscript, in HP-GL read back (and rendered by hp2xx) and on
// a PCL printer decoded by rp_ref.py: on every one the Y title stands as a
// column of characters in the left margin, the scatter's points stand where
// the box axes put them, and the far hatched shapes cover their areas.  The
// pictures are left in the build directory as PNG files to be looked at.
#include <cmath>
#include <functional>
#include <sstream>

#include "casespicture.h"
#include "hcfixture.h"
#include "screenlib/graphics/zgrraster.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"

namespace {

// Is there ink within about a pixel of (x, y), in device units?
using InkAt = std::function<bool(float x, float y)>;

// The corners start inverted, so the first ink point sets all four. Both axes are updated
// together, so comparing x is enough to tell that nothing was found.
struct Extent {
    float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
    bool empty() const { return x2 < x1; }
};

// Samples the box every `step` units, so ink narrower than the step can fall between two samples.
// Callers pass a step matched to what their ink test resolves.
Extent inkExtent(const InkAt& ink, const cases::Box& b, float step) {
    Extent e;
    for (float y = b.y1; y <= b.y2; y += step)
        for (float x = b.x1; x <= b.x2; x += step)
            if (ink(x, y)) {
                e.x1 = std::min(e.x1, x);
                e.x2 = std::max(e.x2, x);
                e.y1 = std::min(e.y1, y);
                e.y2 = std::max(e.y2, y);
            }
    return e;
}

// Searches a square of half-width r around p, not a circle, and stops at the first hit. Its
// corners lie about 1.4 r away.
bool inkNear(const InkAt& ink, cases::Pt p, float r, float step) {
    for (float dy = -r; dy <= r; dy += step)
        for (float dx = -r; dx <= r; dx += step)
            if (ink(p.x + dx, p.y + dy)) return true;
    return false;
}

// The title: a tall narrow column (the characters one below the other).
void checkTitle(const InkAt& ink, const cases::Probes& pr, float step, const std::string& dev) {
    const Extent e = inkExtent(ink, pr.margin, step);
    // ASSERT leaves this function but not the calling test. It keeps the inverted extent of an
    // empty margin out of the two size checks below.
    ASSERT_FALSE(e.empty()) << dev << ": no title";
    EXPECT_GE(e.y2 - e.y1, 5.0f * pr.cellH) << dev << ": the title is not a column";
    EXPECT_LE(e.x2 - e.x1, 2.0f * pr.cellW) << dev << ": the title reads across";
}

void checkScatter(const InkAt& ink, const cases::Probes& pr, float step, const std::string& dev) {
    // The marker size plus two steps is allowed around each point, since a marker may be open at
    // its centre and its outline may be rounded to a neighbouring pixel.
    for (std::size_t i = 0; i < pr.points.size(); ++i)
        EXPECT_TRUE(inkNear(ink, pr.points[i], pr.marker + 2.0f * step, step))
            << dev << ": point " << i + 1 << " is not where the axes put it";
    // The radius is tighter here than above, so that a neighbouring marker is less likely to be
    // taken for ink at this place.
    EXPECT_FALSE(inkNear(ink, pr.flat, 1.5f * step, step))
        << dev << ": a point at the flat chart's place";
}

void checkFar(const InkAt& ink, const cases::Probes& pr, float step, const std::string& dev) {
    // The names are picked by position in pr.far, so they must keep its order, and it may hold at
    // most three boxes.
    static const char* const kWhat[3] = {"triangle", "polygon", "circle"};
    for (std::size_t k = 0; k < pr.far.size(); ++k) {
        const Extent e = inkExtent(ink, pr.far[k], step);
        EXPECT_FALSE(e.empty()) << dev << ": the far " << kWhat[k] << " draws nothing";
        // EXPECT does not stop the loop, so a shape without ink is skipped here and the next one
        // is still checked.
        if (e.empty()) continue;
        // hatching across the whole middle of the area
        EXPECT_LE(e.y1 - pr.far[k].y1, 0.15f * (pr.far[k].y2 - pr.far[k].y1)) << kWhat[k];
        // Both gaps are measured vertically: in a box 100 units high, ink must begin within 15
        // units of the bottom and reach within 15 of the top.
        EXPECT_LE(pr.far[k].y2 - e.y2, 0.15f * (pr.far[k].y2 - pr.far[k].y1)) << kWhat[k];
    }
}

// Writes a PPM as PNG (python3 with zlib).
bool ppmToPng(const fs::path& ppm, const fs::path& png) {
    const fs::path py = ppm.string() + ".py";
    // The script reads four header fields, which leaves i on the single whitespace byte before the
    // pixels, hence d[i + 1:]. PNG wants a filter byte before each row; 0 means the row is stored
    // unfiltered.
    writeFile(py, R"PY(
import sys, zlib, struct
d = open(sys.argv[1], 'rb').read()
fields, i = [], 0
while len(fields) < 4:
    while d[i:i+1].isspace(): i += 1
    if d[i:i+1] == b'#':
        i = d.index(b'\n', i); continue
    j = i
    while not d[j:j+1].isspace(): j += 1
    fields.append(d[i:j]); i = j
w, h = int(fields[1]), int(fields[2]); px = d[i + 1:]
rows = b''.join(b'\x00' + px[y * w * 3:(y + 1) * w * 3] for y in range(h))
def ch(t, b): return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t + b) & 0xffffffff)
open(sys.argv[2], 'wb').write(b'\x89PNG\r\n\x1a\n' + ch(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    + ch(b'IDAT', zlib.compress(rows)) + ch(b'IEND', b''))
)PY");
    return runCommand("/usr/bin/python3 " + shq(py.string()) + " " + shq(ppm.string()) + " " +
                      shq(png.string())) == 0;
}

// Files put here outlast the test, whereas those in env.dir() are removed with the fixture.
fs::path buildFile(const std::string& name) { return fs::path(ZORVA_BINARY_DIR) / name; }

// kx and ky are pixels per device unit. The pixmap is captured by reference, so it must outlive
// the returned function.
InkAt pixmapInk(const Pixmap& pm, float kx, float ky, bool dark_ink) {
    return [&pm, kx, ky, dark_ink](float x, float y) {
        // floor sends -0.4 to -1, which the range check rejects; a plain cast would turn it into
        // pixel 0 and count points just off the page.
        const int px = int(std::floor(x * kx)), py = int(std::floor(y * ky));
        if (px < 0 || py < 0 || px >= pm.w || py >= pm.h) return false;
        int r, g, b;
        pm.at(px, py, r, g, b);
        // The channel sum runs from 0 to 765. On paper anything clearly below white counts,
        // including the grey of smoothed edges; on the screen anything clearly above black does.
        return dark_ink ? r + g + b < 650 : r + g + b > 100;
    };
}

class CasesPaper : public ::testing::Test {
protected:
    void TearDown() override {
        // A test that stops at an ASSERT has not reached its own "S", so it is sent here, before
        // resetGraphics takes the hardcopy dispatch away.
        ZGrHardcopy("S");
        resetGraphics();
        ZStateReset();
    }
    // resetGraphics clears the hardcopy dispatch, so the driver is installed after it, and before
    // ZGrInit starts the graphics on it.
    void start(ZGrDriverFn driver) {
        resetGraphics();
        IPRNMODEL = GrPrinterModel{};
        IHCTEXT = GrHardcopyTexts{};
        ZGrHardcopySelect(0, 0, 0);
        ZGrHardcopyTempName();
        ZGrSetHardcopyDispatch(driver);
        ZGrInit("H");
        ZGrArea(0, 0, 1, 1);
    }
    TempDirEnv env;
};

}  // namespace

TEST_F(ScreenTest, CasesPictureOnTheScreen) {
    const cases::Probes pr = cases::drawCasesPicture();
    // Each framebuffer value holds red, green and blue in its low 24 bits: 0xFF8000 gives 255,
    // 128, 0. Rows are copied in order, as both sides store the top row first.
    const Pixmap pm = [this] {
        Pixmap p;
        p.w = fb().width;
        p.h = fb().height;
        for (std::uint32_t v : fb().px) {
            p.rgb.push_back(std::uint8_t(v >> 16));
            p.rgb.push_back(std::uint8_t(v >> 8));
            p.rgb.push_back(std::uint8_t(v));
        }
        return p;
    }();
    const InkAt ink = pixmapInk(pm, 1.0f, 1.0f, false);
    checkTitle(ink, pr, 1.0f, "screen");
    checkScatter(ink, pr, 1.0f, "screen");
    checkFar(ink, pr, 1.0f, "screen");
    const fs::path ppm = buildFile("cases_screen.ppm");
    std::ofstream f(ppm, std::ios::binary);
    f << "P6\n" << pm.w << " " << pm.h << "\n255\n";
    f.write(reinterpret_cast<const char*>(pm.rgb.data()), std::streamsize(pm.rgb.size()));
    // Closing flushes the stream; the Python process started next would otherwise find the file
    // incomplete.
    f.close();
    EXPECT_TRUE(ppmToPng(ppm, buildFile("cases_screen.png")));
}

TEST_F(CasesPaper, CasesPictureInPostScript) {
    start(ZGrPostScriptDriver);
    ZGrHardcopyOption(22, 1);  // EPSF
    ZGrHardcopyOption(5, 0);   // portrait: a point per device unit
    ZGrHardcopyOption(6, 2);   // white lines come out black on the paper
    ZGrHardcopyOption(14, 1);  // the printer's own characters
    const fs::path eps = env.dir() / "cases.eps", ppm = env.dir() / "cases.ppm";
    ZGrHardcopy(eps.string());
    // Without the hardcopy channel on, the drawing calls would not reach the file and the later
    // checks would fail for a misleading reason.
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    const cases::Probes pr = cases::drawCasesPicture();
    // The output is ended before the file is copied and rendered, so that both see the whole
    // picture.
    ZGrHardcopy("S");
    std::error_code ec;
    // The copy is for looking at, so its error code is ignored and a failure does not fail the
    // test.
    fs::copy_file(eps, buildFile("cases.eps"), fs::copy_options::overwrite_existing, ec);
    std::string log;
    // At 72 dots per inch a pixel is one point, and in portrait a point is one device unit, so the
    // probes apply to the pixmap with scale 1.
    ASSERT_EQ(
        runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -dEPSCrop -sOutputFile=" +
                       shq(ppm.string()) + " " + shq(eps.string()),
                   &log),
        0)
        << log;
    Pixmap pm;
    ASSERT_TRUE(readPpm(ppm, pm));
    const InkAt ink = pixmapInk(pm, 1.0f, 1.0f, true);
    checkTitle(ink, pr, 1.0f, "PostScript");
    checkScatter(ink, pr, 1.0f, "PostScript");
    checkFar(ink, pr, 1.0f, "PostScript");
    EXPECT_TRUE(ppmToPng(ppm, buildFile("cases_ps.png")));
}

TEST_F(CasesPaper, CasesPictureInHpgl) {
    start(ZGrHpglDriver);
    ZGrHardcopyOption(14, 1);  // the plotter's own labels
    const fs::path plt = env.dir() / "cases.plt";
    ZGrHardcopy(plt.string());
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    const cases::Probes pr = cases::drawCasesPicture();
    const float W = IGRSTAT.DEVW, H = IGRSTAT.DEVH;
    ZGrHardcopy("S");
    std::error_code ec;
    fs::copy_file(plt, buildFile("cases.plt"), fs::copy_options::overwrite_existing, ec);
    std::string log;
    // EXPECT, not ASSERT: the checks below work on the plot file itself and still run when this
    // rendering fails.
    EXPECT_EQ(runCommand("cd " + shq(env.dir().string()) + " && hp2xx -q -m png -f cases.png " +
                             shq(plt.string()),
                         &log),
              0)
        << log;
    fs::copy_file(env.dir() / "cases.png", buildFile("cases_hpgl.png"),
                  fs::copy_options::overwrite_existing, ec);

    // Strokes and labels read back on their own, in plotter units.
    const fs::path py = env.dir() / "read.py";
    // Prints one S line per pen-down stroke and one L line per label. "PU0,0;PD100,0,100,50;"
    // gives S 0 0 100 0 and S 100 0 100 50. Label text goes out as hex so that blanks survive the
    // word-by-word reading below.
    writeFile(py, R"PY(
import re, sys
data = open(sys.argv[1], 'rb').read().decode('latin-1')
term = '\x04'
i, down, pos = 0, False, None
while i < len(data):
    c = data[i]
    if c in ' \r\n;':
        i += 1; continue
    mn = data[i:i+2].upper(); i += 2
    if mn == 'LB':
        j = data.index(term, i)
        print('L %g %g %s' % (pos[0], pos[1], data[i:j].encode('latin-1').hex())); i = j + 1; continue
    if mn == 'DT':
        term = data[i]; i += 1; continue
    m = re.match(r'[-0-9., ]*', data[i:]); args = m.group(0); i += len(args)
    nums = [float(x) for x in re.findall(r'-?[0-9]*\.?[0-9]+', args)]
    if mn in ('PU', 'PD'):
        down = mn == 'PD'
        for k in range(0, len(nums) - 1, 2):
            p = (nums[k], nums[k + 1])
            if down and pos is not None:
                print('S %g %g %g %g' % (pos + p))
            pos = p
)PY");
    std::string out;
    ASSERT_EQ(runCommand("/usr/bin/python3 " + shq(py.string()) + " " + shq(plt.string()), &out), 0)
        << out;
    struct Seg {
        float x1, y1, x2, y2;
    };
    struct Label {
        float x, y;
        std::string text;
    };
    std::vector<Seg> segs;
    std::vector<Label> labels;
    // Scales plotter units to device units on each axis: a plotter x of 16380 becomes W / 2.
    const float sx = W / 32760.0f, sy = H / 32760.0f;
    std::istringstream in(out);
    for (std::string kind; in >> kind;) {
        if (kind == "S") {
            Seg s;
            in >> s.x1 >> s.y1 >> s.x2 >> s.y2;
            segs.push_back({s.x1 * sx, s.y1 * sy, s.x2 * sx, s.y2 * sy});
        } else {
            Label l;
            std::string hex;
            in >> l.x >> l.y >> hex;
            // Two hex digits make one character: "41" becomes 'A'.
            for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
                l.text += char(std::stoi(hex.substr(k, 2), nullptr, 16));
            labels.push_back({l.x * sx, l.y * sy, l.text});
        }
    }
    const float pt = H / float(std::max(ZGrHcOpt(2), 1));  // device units per point
    // Ink is any place within one point of a stroke. The place is projected onto the stroke and t
    // clamped to its ends: for a stroke from (0,0) to (10,0), (12,0) gives t = 1.2, clamped to 1,
    // a distance of 2. A stroke of no length uses its start, which avoids dividing by zero.
    const InkAt ink = [&segs, pt](float x, float y) {
        for (const Seg& g : segs) {
            const float vx = g.x2 - g.x1, vy = g.y2 - g.y1, len2 = vx * vx + vy * vy;
            float t = len2 > 0 ? ((x - g.x1) * vx + (y - g.y1) * vy) / len2 : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float ex = g.x1 + t * vx - x, ey = g.y1 + t * vy - y;
            if (ex * ex + ey * ey <= pt * pt) return true;
        }
        return false;
    };
    // The title: one label per character, one below the other, in the margin.
    std::string column;
    // The huge start value lets the first character pass the "below the previous one" check.
    float last_y = 1e30f, first_x = 0;
    for (const Label& l : labels) {
        if (l.x < pr.margin.x1 || l.x > pr.margin.x2) continue;
        EXPECT_EQ(l.text.size(), 1u) << "label \"" << l.text << "\" of the title";
        if (column.empty()) first_x = l.x;
        EXPECT_NEAR(l.x, first_x, 0.5f * pr.cellW) << "character " << l.text;
        // Labels are taken in file order, so the characters must also be sent from top to bottom.
        EXPECT_LT(l.y, last_y - 0.5f * pr.cellH) << "character " << l.text;
        last_y = l.y;
        column += l.text;
    }
    EXPECT_EQ(column, cases::kTitle);
    // A stroke counts as ink for one point on either side, so steps of two points do not jump over
    // it.
    checkScatter(ink, pr, 2.0f * pt, "HP-GL");
    checkFar(ink, pr, 2.0f * pt, "HP-GL");
}

TEST_F(CasesPaper, CasesPictureOnAPclPrinter) {
    // start() is not used here, because the printer is selected through the configuration text and
    // the library's hook instead of ZGrHardcopySelect(0, 0, 0).
    resetGraphics();
    IPRNMODEL = GrPrinterModel{};
    ZLibConfigText("PRINTER=22\n");
    ASSERT_NE(gZLibGraphicsHooks.hardcopy_select, nullptr);
    gZLibGraphicsHooks.hardcopy_select();
    ZGrSetHardcopyDispatch(ZGrRasterDriver);
    ZGrInit("H");
    ZGrArea(0, 0, 1, 1);
    ZGrHardcopyOption(24, 2);
    const fs::path prn = env.dir() / "cases.prn", ppm = env.dir() / "page.ppm";
    ZGrHardcopy(prn.string());
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    // The raster size is read while the hardcopy is on; it is passed to the decoder and compared
    // with the page that comes back.
    const int w = IRASTER.width, h = IRASTER.height;
    const cases::Probes pr = cases::drawCasesPicture();
    const float W = IGRSTAT.DEVW, H = IGRSTAT.DEVH;
    ZGrHardcopy("S");
    const fs::path boxes = env.dir() / "boxes.txt";
    writeFile(boxes, "0 0 1 1\n");
    std::string out;
    runCommand("/usr/bin/python3 " + shq(sourceDir() + "/tests/screenlib/graphics/rp_ref.py") +
                   " page " + shq(prn.string()) + " 8 1 0 0 " + std::to_string(w) + " " +
                   std::to_string(h) + " 1 1 " + shq(boxes.string()) + " " + shq(ppm.string()),
               &out);
    // The command's exit status is not looked at; a failure shows as output starting with "ERROR"
    // or as a page that cannot be read.
    ASSERT_EQ(out.rfind("ERROR", 0), std::string::npos) << out;
    Pixmap pm;
    ASSERT_TRUE(readPpm(ppm, pm)) << out;
    ASSERT_EQ(pm.w, w);
    ASSERT_EQ(pm.h, h);
    // Pixels per device unit. With w twice W, kx is 2 and the step 1 / kx below is half a unit,
    // one pixel across.
    const float kx = float(w) / W, ky = float(h) / H;
    const InkAt ink = pixmapInk(pm, kx, ky, true);
    checkTitle(ink, pr, 1.0f / kx, "PCL");
    checkScatter(ink, pr, 1.0f / kx, "PCL");
    checkFar(ink, pr, 1.0f / kx, "PCL");
    EXPECT_TRUE(ppmToPng(ppm, buildFile("cases_pcl.png")));
}

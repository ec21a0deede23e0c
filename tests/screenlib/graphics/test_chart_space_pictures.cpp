// The depth and angle chart forms drawn on the headless screen, as PostScript
// rendered by Ghostscript and as HP-GL rendered by hp2xx: the pixels are
// checked where the faces, outlines, circle and box edges must be.  The
// pictures are left in the build directory to be looked at.
#include <cmath>
#include <functional>

#include "hcfixture.h"
#include "screenlib/graphics/zgrcolour.h"
#include "spacepicture.h"

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb paletteRgb(int n) {
    Rgb c;
    ZGrPaletteRgbGet(n, c.r, c.g, c.b);
    return c;
}
bool near(const Rgb& a, const Rgb& b, int tol = 40) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Reads a pixel of a picture at device co-ordinates (y upwards).
using PixelAt = std::function<Rgb(float x, float y)>;

// Faces filled in the bar colour, the edge between front and side in the
// outline colour with filled faces on either side.
void checkBars(const PixelAt& at, const BarProbes& p, const Rgb& face, const Rgb& paper,
               const Rgb& outline, float px) {
    EXPECT_TRUE(near(at(p.front.x, p.front.y), face)) << "front";
    EXPECT_TRUE(near(at(p.side.x, p.side.y), face)) << "side";
    EXPECT_TRUE(near(at(p.top.x, p.top.y), face)) << "top";
    EXPECT_TRUE(near(at(p.empty.x, p.empty.y), paper)) << "above the bar";
    bool drawn = false;
    for (float d = -1.5f * px; d <= 1.5f * px; d += 0.5f * px)
        drawn = drawn || near(at(p.edge.x + d, p.edge.y), outline, 60);
    EXPECT_TRUE(drawn) << "outline between front and side";
    EXPECT_TRUE(near(at(p.edge.x - 4 * px, p.edge.y), face)) << "left of the outline";
    EXPECT_TRUE(near(at(p.edge.x + 4 * px, p.edge.y), face)) << "right of the outline";
}

// Distance from the polar centre to the first ink along a direction, looked
// for between 0.85 and 1.15 of the radius R (device units).
float inkDistance(const PixelAt& at, DevPt c, float dx, float dy, float r, const Rgb& paper) {
    for (float d = 0.85f * r; d <= 1.15f * r; d += 0.25f)
        if (!near(at(c.x + dx * d, c.y + dy * d), paper, 60)) return d;
    return -1.0f;
}

// The circle is where the map puts radius 1, and round on a device whose
// units are square (SQUARE: pixels per device unit across over up).
void checkCircle(const PixelAt& at, const PolarProbes& p, const Rgb& paper, float square) {
    const float left = inkDistance(at, p.centre, -1, 0, p.rx, paper);
    const float down = inkDistance(at, p.centre, 0, -1, p.ry, paper);
    EXPECT_NEAR(left, p.rx, 1.5f);
    EXPECT_NEAR(down, p.ry, 1.5f);
    EXPECT_NEAR(left * square, down, 2.0f) << "the circle is round";
}

// Box edges of the space panel have ink; the open floor has none.
void checkSpace(const PixelAt& at, const Rgb& paper) {
    const PgState& p = IPGSTAT;
    float ax, ay, bx, by;
    auto inked_near = [&](float x, float y) {
        DevPt d = devOf(x, y);
        for (float ox = -1.0f; ox <= 1.0f; ox += 1.0f)
            for (float oy = -1.0f; oy <= 1.0f; oy += 1.0f)
                if (!near(at(d.x + ox, d.y + oy), paper, 60)) return true;
        return false;
    };
    ZPgMap3(p.XMAX, 1, p.YMIN, ax, ay);
    ZPgMap3(p.XMAX, real(p.NY), p.YMIN, bx, by);
    EXPECT_TRUE(inked_near(0.5f * (ax + bx), 0.5f * (ay + by))) << "right floor edge";
    ZPgMap3(p.XMIN, real(p.NY), p.YMIN, ax, ay);
    ZPgMap3(p.XMIN, real(p.NY), p.YMAX, bx, by);
    EXPECT_TRUE(inked_near(0.5f * (ax + bx), 0.5f * (ay + by))) << "back left edge";
    ZPgMap3(0.5f * (p.XMIN + p.XMAX), 0.5f * (1 + real(p.NY)), p.YMIN, ax, ay);
    EXPECT_FALSE(inked_near(ax, ay)) << "floor";
    // a Y tick halfway up the front left edge, pointing left
    ZPgMap3(p.XMIN, 1, 50, ax, ay);
    const float tick = (ZPgMapX(p.XMAX) - ZPgMapX(p.XMIN)) / 80;
    EXPECT_TRUE(inked_near(ax - 0.5f * tick, ay)) << "Y tick at 50";
}

}  // namespace

TEST_F(ScreenTest, DepthAndAnglePicturesOnTheScreen) {
    ZGrCharSet("simplexr.chr");
    auto at = [this](float x, float y) {
        std::uint32_t v = this->at(int(x), int(y));
        return Rgb{int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
    };
    const Rgb black{0, 0, 0};
    drawBarPanel();
    checkBars(at, barProbes(), paletteRgb(kBarColour1), black, paletteRgb(0), 1.0f);
    drawPolarPanel();
    checkCircle(at, polarProbes(IGRSTAT.ASPECT), black, 1.0f);
    drawSpacePanel();
    checkSpace(at, black);
    const std::string base = std::string(ZORVA_BINARY_DIR) + "/chart_space";
    std::ofstream f(base + ".ppm", std::ios::binary);
    f << "P6\n" << fb().width << " " << fb().height << "\n255\n";
    for (std::uint32_t p : fb().px) {
        char c[3] = {char(p >> 16), char(p >> 8), char(p)};
        f.write(c, 3);
    }
}

namespace {

class PaperTest : public ::testing::Test {
protected:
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
    void TearDown() override {
        ZGrHardcopy("S");
        resetGraphics();
    }
    TempDirEnv env;
};

// Keeps a copy of FILE in the build directory under NAME.
void keep(const fs::path& file, const std::string& name) {
    std::error_code ec;
    fs::copy_file(file, fs::path(ZORVA_BINARY_DIR) / name, fs::copy_options::overwrite_existing,
                  ec);
}

}  // namespace

TEST_F(PaperTest, DepthAndAnglePicturesInPostScript) {
    start(ZGrPostScriptDriver);
    ZGrHardcopyOption(22, 1);  // EPSF
    ZGrHardcopyOption(5, 0);   // portrait: a point per device unit
    ZGrHardcopyOption(7, 0);
    ZGrHardcopyOption(6, 2);  // black and white exchanged: the outlines come out white
    const fs::path eps = env.dir() / "space.eps", ppm = env.dir() / "space.ppm";
    ZGrHardcopy(eps.string());
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    ZGrCharSet("simplexr.chr");
    // the probes are taken while each panel's chart is in force
    drawBarPanel();
    const BarProbes bars = barProbes();
    drawPolarPanel();
    const PolarProbes polar = polarProbes(IDEVSEL.hcPaperAspect);
    drawSpacePanel();
    const Rgb face = paletteRgb(kBarColour1);
    ZGrHardcopy("S");
    keep(eps, "chart_space.eps");

    std::string log;
    ASSERT_EQ(
        runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -dEPSCrop -sOutputFile=" +
                       shq(ppm.string()) + " " + shq(eps.string()),
                   &log),
        0)
        << log;
    EXPECT_TRUE(log.empty()) << log;
    Pixmap pm;
    ASSERT_TRUE(readPpm(ppm, pm));
    ASSERT_EQ(pm.w, 756);
    ASSERT_EQ(pm.h, 540);
    auto at = [&pm](float x, float y) {
        Rgb c;
        pm.at(std::clamp(int(x), 0, pm.w - 1), std::clamp(int(y), 0, pm.h - 1), c.r, c.g, c.b);
        return c;
    };
    const Rgb white{255, 255, 255};
    checkBars(at, bars, face, white, white, 1.0f);
    checkCircle(at, polar, white, 1.0f);
    checkSpace(at, white);
}

TEST_F(PaperTest, DepthAndAnglePicturesInHpgl) {
    start(ZGrHpglDriver);
    const fs::path plt = env.dir() / "space.plt";
    ZGrHardcopy(plt.string());
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    ZGrCharSet("simplexr.chr");
    drawBarPanel();
    const BarProbes bars = barProbes();
    drawPolarPanel();
    const PolarProbes polar = polarProbes(IDEVSEL.hcPaperAspect);
    drawSpacePanel();
    const real W = IGRSTAT.DEVW, H = IGRSTAT.DEVH;
    const float pt = H / float(std::max(ZGrHcOpt(2), 1));  // device units per point
    ZGrHardcopy("S");
    keep(plt, "chart_space.plt");

    // hp2xx reads and renders the file without complaint
    std::string log;
    EXPECT_EQ(runCommand("cd " + shq(env.dir().string()) + " && hp2xx -q -m png -f space.png " +
                             shq(plt.string()),
                         &log),
              0)
        << log;
    EXPECT_TRUE(fs::exists(env.dir() / "space.png"));
    keep(env.dir() / "space.png", "chart_space_hpgl.png");

    // The pen's strokes, read back independently, in device units.
    const fs::path py = env.dir() / "strokes.py";
    writeFile(py, R"PY(
import re, sys
data = open(sys.argv[1], 'rb').read().decode('latin-1')
term = '\x04'
i, down, pos, scale = 0, False, None, None
while i < len(data):
    c = data[i]
    if c in ' \r\n;':
        i += 1; continue
    mn = data[i:i+2].upper(); i += 2
    if mn == 'LB':
        j = data.index(term, i); i = j + 1; continue
    if mn == 'DT':
        term = data[i]; i += 1; continue
    m = re.match(r'[-0-9., ]*', data[i:]); args = m.group(0); i += len(args)
    nums = [float(x) for x in re.findall(r'-?[0-9]*\.?[0-9]+', args)]
    if mn == 'SC' and len(nums) == 4:
        scale = nums
    if mn in ('PU', 'PD'):
        down = mn == 'PD'
        for k in range(0, len(nums) - 1, 2):
            p = (nums[k], nums[k + 1])
            if down and pos is not None and scale == [0, 32760, 0, 32760]:
                print('%g %g %g %g' % (pos + p))
            pos = p
)PY");
    std::string out;
    ASSERT_EQ(runCommand("/usr/bin/python3 " + shq(py.string()) + " " + shq(plt.string()), &out), 0)
        << out;
    struct Seg {
        float x1, y1, x2, y2;
    };
    std::vector<Seg> segs;
    std::istringstream in(out);
    Seg s;
    const float sx = W / 32760.0f, sy = H / 32760.0f;
    while (in >> s.x1 >> s.y1 >> s.x2 >> s.y2)
        segs.push_back({s.x1 * sx, s.y1 * sy, s.x2 * sx, s.y2 * sy});
    ASSERT_GT(segs.size(), 500u);
    // strokes passing within R device units of a point
    auto strokes_near = [&](DevPt p, float r) {
        int n = 0;
        for (const Seg& g : segs) {
            const float vx = g.x2 - g.x1, vy = g.y2 - g.y1, len2 = vx * vx + vy * vy;
            float t = len2 > 0 ? ((p.x - g.x1) * vx + (p.y - g.y1) * vy) / len2 : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float ex = g.x1 + t * vx - p.x, ey = g.y1 + t * vy - p.y;
            if (ex * ex + ey * ey <= r * r) ++n;
        }
        return n;
    };
    // faces are filled with strokes, the paper above the bar is bare
    EXPECT_GT(strokes_near(bars.front, 1.5f * pt), 0) << "front";
    EXPECT_GT(strokes_near(bars.side, 1.5f * pt), 0) << "side";
    EXPECT_GT(strokes_near(bars.top, 1.5f * pt), 0) << "top";
    EXPECT_EQ(strokes_near(bars.empty, 1.5f * pt), 0) << "above the bar";
    // the polar circle passes at radius 1 across and down, not inside it
    EXPECT_GT(strokes_near({polar.centre.x - polar.rx, polar.centre.y}, pt), 0);
    EXPECT_GT(strokes_near({polar.centre.x, polar.centre.y - polar.ry}, pt), 0);
    EXPECT_EQ(
        strokes_near({polar.centre.x - 0.93f * polar.rx, polar.centre.y + 0.1f * polar.ry}, pt), 0);
}

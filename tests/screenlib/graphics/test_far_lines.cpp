// Lines drawn in user units with an end far beyond the area (up to the
// largest reals, each co-ordinate of its own size, and ends that are not
// finite; both ends up to 1e20 times the area out) on the screen, compared with an exact rational reference
// (far_ref.py) that maps the ends to the device and clips them without
// holding or rounding anything on the way.  What is drawn lies on the true
// segment, a pixel's rounding aside: a far end held somewhere on the way
// must not turn the part inside the area.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "clipsweep.h"
#include "hcfixture.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"

namespace {

struct FarSegment {
    float umin, vmin, umax, vmax, u1, v1, u2, v2;
    int kind;
};

constexpr int kFarSegments = 400;

// A user co-ordinate far out: 1e6 to the largest real times the range,
// either sign, or one that is not finite.
float farValue(std::mt19937& rng, float lo, float range) {
    std::uniform_real_distribution<double> U(0.0, 1.0);
    const double r = U(rng);
    if (r < 0.03) return std::numeric_limits<float>::infinity();
    if (r < 0.06) return -std::numeric_limits<float>::infinity();
    if (r < 0.08) return std::numeric_limits<float>::quiet_NaN();
    const double mag = std::min(std::pow(10.0, 6.0 + 33.0 * U(rng)) * double(range), 3.4e38);
    return float(double(lo) + (U(rng) < 0.5 ? -mag : mag));
}

std::vector<FarSegment> makeFarSegments(unsigned seed, int n) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> U(0.0, 1.0);
    std::vector<FarSegment> out;
    for (int k = 0; k < n; ++k) {
        FarSegment g{};
        g.kind = k % 4;
        const double su = std::pow(10.0, -3.0 + 9.0 * U(rng)), sv = std::pow(10.0, -3.0 + 9.0 * U(rng));
        g.umin = float((2 * U(rng) - 1) * su);
        g.vmin = float((2 * U(rng) - 1) * sv);
        g.umax = float(double(g.umin) + su);
        g.vmax = float(double(g.vmin) + sv);
        const float ru = g.umax - g.umin, rv = g.vmax - g.vmin;
        // The near end inside the area, on its edge or just beside it.
        auto near = [&](float lo, float r) {
            const double t = U(rng);
            return float(double(lo) + double(r) * (t < 0.15 ? 0.0 : t < 0.3 ? 1.0 : -0.1 + 1.2 * U(rng)));
        };
        g.u1 = near(g.umin, ru);
        g.v1 = near(g.vmin, rv);
        switch (g.kind) {
            case 0:  // both co-ordinates far, each of its own size
                g.u2 = farValue(rng, g.umin, ru);
                g.v2 = farValue(rng, g.vmin, rv);
                break;
            case 1:  // one co-ordinate far
                g.u2 = farValue(rng, g.umin, ru);
                g.v2 = near(g.vmin, rv);
                break;
            case 2:
                g.u2 = near(g.umin, ru);
                g.v2 = farValue(rng, g.vmin, rv);
                break;
            default: {  // both ends far (up to 1e20 times the area), the segment through it
                const double ang = 6.283185307179586 * U(rng);
                const double a = std::pow(10.0, 6.0 + 14.0 * U(rng)), b = std::pow(10.0, 1.0 + 19.0 * U(rng));
                auto held = [](double x) { return float(std::clamp(x, -3.4e38, 3.4e38)); };
                g.u2 = held(double(g.u1) + a * double(ru) * std::cos(ang));
                g.v2 = held(double(g.v1) + a * double(rv) * std::sin(ang));
                g.u1 = held(double(g.u1) - b * double(ru) * std::cos(ang));
                g.v1 = held(double(g.v1) - b * double(rv) * std::sin(ang));
                break;
            }
        }
        if (U(rng) < 0.5) std::swap(g.u1, g.u2), std::swap(g.v1, g.v2);
        out.push_back(g);
    }
    return out;
}

std::string hex(float f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a ", double(f));
    return buf;
}

}  // namespace

TEST(FarLines, ALineReachingFarBeyondTheAreaIsDrawnAlongItsTrueCourse) {
    TempDirEnv env;
    HeadlessHost host(1280, 1024);
    setHost(&host);
    struct LetGo {
        ~LetGo() {
            setHost(nullptr);
            resetGraphics();
        }
    } let_go;
    resetGraphics();
    gZGeo.mode(2, 2) = 24;
    gZGeo.mode(3, 2) = 10;
    gZGeo.mode(4, 2) = gZGeo.mode(7, 2) = 240;
    gZGeo.mode(5, 2) = gZGeo.mode(8, 2) = 180;
    ZGrInit("G");
    ZGrArea(0.13f, 0.17f, 0.81f, 0.86f);
    const GrState& s = IGRSTAT;
    const std::vector<FarSegment> segs = makeFarSegments(20261213u, kFarSegments);
    std::string lines;
    for (const FarSegment& g : segs) {
        ZGrUserUnits(g.umin, g.vmin, g.umax, g.vmax);
        for (float f : {s.CLIPX1, s.CLIPY1, s.CLIPX2, s.CLIPY2, s.VISX1, s.VISY1, s.VISX2, s.VISY2,
                        s.UXMIN, s.UYMIN, s.UXSCAL, s.UYSCAL, s.CLIPX1, s.CLIPY1, g.u1, g.v1, g.u2,
                        g.v2})
            lines += hex(f);
        lines += "\n";
    }
    const fs::path cases = env.dir() / "far_cases.txt";
    writeFile(cases, lines);
    std::string out;
    ASSERT_EQ(runCommand("/usr/bin/python3 " +
                             shq(sourceDir() + "/tests/screenlib/graphics/far_ref.py") + " " +
                             shq(cases.string()),
                         &out),
              0)
        << out;
    std::istringstream in(out);
    Framebuffer& f = host.framebuffer();
    ASSERT_EQ(f.width, 240);
    const std::uint32_t bg = f.at(0, 0);
    int failed = 0, must = 0, mustNot = 0;
    std::string first;
    for (std::size_t k = 0; k < segs.size(); ++k) {
        int verdict = -1;
        double v[4] = {};
        ASSERT_TRUE(in >> verdict >> v[0] >> v[1] >> v[2] >> v[3]) << "reference line " << k;
        const FarSegment& g = segs[k];
        std::fill(f.px.begin(), f.px.end(), bg);
        ZGrUserUnits(g.umin, g.vmin, g.umax, g.vmax);
        ZGrLineUser(g.u1, g.v1, g.u2, g.v2);
        int lit = 0, off = 0, outside = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                if (f.at(x, f.height - 1 - y) == bg) continue;
                ++lit;
                off += verdict == 0 || clipsweep::distance(x + 0.5, y + 0.5, v) > 1.5;
                outside += x < s.ICLPX1 || x > s.ICLPX2 || y < s.ICLPY1 || y > s.ICLPY2;
            }
        must += verdict == 2;
        mustNot += verdict == 0;
        std::ostringstream why;
        if (verdict == 2 && lit == 0) why << "dropped; ";
        if (off) why << off << " pixels lit off the true segment; ";
        if (outside) why << outside << " pixels lit outside the clip; ";
        if (!why.str().empty() && ++failed <= 5) {
            std::ostringstream o;
            o.precision(9);
            o << "#" << k << " kind " << g.kind << " units (" << g.umin << ", " << g.vmin << ")-("
              << g.umax << ", " << g.vmax << ") segment (" << g.u1 << ", " << g.v1 << ")-(" << g.u2
              << ", " << g.v2 << "): " << why.str() << "the true part inside (" << v[0] << ", "
              << v[1] << ")-(" << v[2] << ", " << v[3] << ")\n";
            first += o.str();
        }
    }
    EXPECT_EQ(failed, 0) << failed << " of " << segs.size() << " wrong\n" << first;
    EXPECT_GT(must, kFarSegments / 4);
    EXPECT_GT(mustNot, kFarSegments / 20);
}

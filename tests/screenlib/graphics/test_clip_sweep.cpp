// Lines against the clip rectangle on every device: a seeded sweep of
// segments (clipsweep.h) drawn on the screen, in PostScript (page and EPSF),
// HP-GL and on a PCL printer, and what each device drew for each segment
// compared with an exact rational clip (clip_ref.py).  A segment with any
// part in the clip rectangle, an end or a point on its edge or corner
// included, is drawn, and its part inside is covered; one that misses the
// visibility rectangle (the clip rectangle widened by 0.001) draws nothing;
// whatever is drawn lies on the segment and inside the clip rectangle.
// Tolerances are the devices' own rounding: a pixel or a dot (the lines'
// pixels stand within 1.5 of the exact segment), a hundredth of a point in
// PostScript, one plotter unit in HP-GL, and the 0.001 of the visibility
// rectangle.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "clipsweep.h"
#include "hcfixture.h"
#include "screenlib/graphics/zgrhpgl.h"
#include "screenlib/graphics/zgrpostscript.h"
#include "screenlib/graphics/zgrraster.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"

using namespace clipsweep;

namespace {

constexpr int kSegments = 600;
constexpr unsigned kSeed = 20261213u;

std::vector<Reference> references(const std::vector<Segment>& segs, const fs::path& dir) {
    std::string lines;
    for (const Segment& g : segs) lines += referenceLine(g) + "\n";
    const fs::path file = dir / "clip_cases.txt";
    writeFile(file, lines);
    std::string out;
    EXPECT_EQ(runCommand("/usr/bin/python3 " +
                             shq(sourceDir() + "/tests/screenlib/graphics/clip_ref.py") + " " +
                             shq(file.string()),
                         &out),
              0)
        << out;
    return parseReferences(out);
}

// Failures counted by kind of segment, with the first few described.
struct Tally {
    int must = 0, mustNot = 0, failed = 0;
    std::map<int, int> byKind;
    std::string first;
    void add(const Segment& g, const Reference& r, const std::string& why, int k) {
        must += r.verdict == 2;
        mustNot += r.verdict == 0;
        if (why.empty()) return;
        ++failed;
        ++byKind[g.kind];
        if (failed <= 5) {
            std::ostringstream o;
            o.precision(9);
            float x1, y1, x2, y2;
            deviceEnds(g, x1, y1, x2, y2);
            o << "#" << k << " " << kindName(g.kind) << " (" << x1 << ", " << y1 << ") - (" << x2
              << ", " << y2 << "): " << why << "\n";
            first += o.str();
        }
    }
    std::string summary() const {
        std::ostringstream o;
        o << failed << " of the segments wrong (" << must << " must be drawn, " << mustNot
          << " must not); by kind:";
        for (auto [k, n] : byKind) o << " " << kindName(k) << " " << n;
        return o.str() + "\n" + first;
    }
};

// Checks the pixels (or dots) a device lit for one segment: INK in device
// pixels counted from the bottom left, SCALE dots per device unit, BOX the
// clip rectangle in dots.
std::string checkInk(const Reference& ref, const std::vector<std::pair<int, int>>& ink, double kx,
                     double ky, const int box[4]) {
    std::ostringstream why;
    if (ref.verdict == 2 && ink.empty()) why << "dropped; ";
    if (ref.verdict == 0 && !ink.empty()) why << "drawn though wholly outside; ";
    if (ref.verdict == 2 && !ink.empty())
        for (int e = 0; e < 2; ++e) {
            const int tx = int(std::trunc(ref.c[2 * e] * kx)), ty = int(std::trunc(ref.c[2 * e + 1] * ky));
            bool near = false;
            for (auto [x, y] : ink) near = near || (std::abs(x - tx) <= 1 && std::abs(y - ty) <= 1);
            if (!near) why << "inside part's end " << e + 1 << " not lit; ";
        }
    if (ref.verdict != 0) {
        const double v[4] = {ref.v[0] * kx, ref.v[1] * ky, ref.v[2] * kx, ref.v[3] * ky};
        int off = 0, out = 0;
        for (auto [x, y] : ink) {
            off += distance(x + 0.5, y + 0.5, v) > 1.5;
            out += x < box[0] || x > box[2] || y < box[1] || y > box[3];
        }
        if (off) why << off << " lit off the segment; ";
        if (out) why << out << " lit outside the clip; ";
    }
    return why.str();
}

}  // namespace

TEST(ClipSweep, TheScreenDrawsThePartInsideOfEverySegmentAndNothingElse) {
    TempDirEnv env;
    HeadlessHost host(1280, 1024);
    setHost(&host);
    // The host is let go of however the test ends.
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
    const std::vector<Segment> segs = makeSegments(kSeed, kSegments);
    const std::vector<Reference> refs = references(segs, env.dir());
    ASSERT_EQ(refs.size(), segs.size());
    Framebuffer& f = host.framebuffer();
    ASSERT_EQ(f.width, 240);
    const std::uint32_t bg = f.at(0, 0);
    const int box[4] = {s.ICLPX1, s.ICLPY1, s.ICLPX2, s.ICLPY2};
    Tally tally;
    for (std::size_t k = 0; k < segs.size(); ++k) {
        std::fill(f.px.begin(), f.px.end(), bg);
        draw(segs[k]);
        std::vector<std::pair<int, int>> ink;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (f.at(x, f.height - 1 - y) != bg) ink.push_back({x, y});
        tally.add(segs[k], refs[k], checkInk(refs[k], ink, 1.0, 1.0, box), int(k));
    }
    EXPECT_EQ(tally.failed, 0) << tally.summary();
    EXPECT_GT(tally.must, kSegments / 3);
    EXPECT_GT(tally.mustNot, kSegments / 10);
}

// HP-GL, a PostScript page and EPSF: each segment is followed by a marker
// line of its own, which splits the file's pen-down moves among them.
TEST(ClipSweep, EveryPlotFileDrawsThePartInsideOfEverySegmentAndNothingElse) {
    for (int device = 0; device < 3; ++device) {
        SCOPED_TRACE(device == 0 ? "HP-GL" : device == 1 ? "PostScript" : "EPSF");
        TempDirEnv env;
        resetGraphics();
        IPRNMODEL = GrPrinterModel{};
        IHCTEXT = GrHardcopyTexts{};
        ZGrHardcopySelect(0, 0, 0);
        ZGrHardcopyTempName();
        ZGrSetHardcopyDispatch(device == 0 ? ZGrHpglDriver : ZGrPostScriptDriver);
        ZGrInit("H");
        if (device > 0) ZGrHardcopyOption(5, 0);  // portrait: no turn of the page
        if (device == 2) ZGrHardcopyOption(22, 1);
        const fs::path file = env.dir() / (device == 0 ? "sweep.plt" : "sweep.ps");
        ZGrHardcopy(file.string());
        ASSERT_EQ(IDEVSEL.IHCON, 1);
        ZGrArea(0.11f, 0.07f, 0.93f, 0.89f);
        const GrState& s = IGRSTAT;
        const std::vector<Segment> segs = makeSegments(kSeed + unsigned(device) + 1, kSegments);
        const std::vector<Reference> refs = references(segs, env.dir());
        ASSERT_EQ(refs.size(), segs.size());
        // File units per device unit, and the file's rounding in device units.
        const double kx = device == 0 ? double(32760.0f / s.DEVW) : double(real(ZGrHcOpt(1)) / s.DEVW);
        const double ky = device == 0 ? double(32760.0f / s.DEVH) : double(real(ZGrHcOpt(2)) / s.DEVH);
        const double tol = 0.002 + (device == 0 ? 1.5 : 0.011) / std::min(kx, ky);
        // A point is drawn in PostScript as a stroke a line width long.
        const double dot = device == 0 ? 0.0 : std::max(ZGrHcOpt(9) / 10.0, 0.72) / 2.0 / kx;
        const float mark[4] = {s.CLIPX1 + 0.3f * s.CLIPDW, s.CLIPY1 + 0.6f * s.CLIPDH,
                               s.CLIPX1 + 0.4f * s.CLIPDW, s.CLIPY1 + 0.6f * s.CLIPDH};
        ZGrLineDevice(mark[0], mark[1], mark[2], mark[3]);
        for (const Segment& g : segs) {
            draw(g);
            ZGrLineDevice(mark[0], mark[1], mark[2], mark[3]);
        }
        ZGrHardcopy("S");
        // The pen-down moves of the file in device units.
        std::vector<Piece> pieces;
        std::istringstream in(readFile(file));
        double cx = 0, cy = 0;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            double x, y;
            std::string op;
            if (device == 0) {
                if (line.size() < 2) continue;
                op = line.substr(0, 2);
                if (op != "PU" && op != "PD") continue;
                std::istringstream a(line.substr(2));
                if (!(a >> x >> y)) continue;
            } else {
                std::istringstream a(line);
                if (!(a >> x >> y >> op) || (op != "m" && op != "l")) continue;
            }
            x /= kx;
            y /= ky;
            if (op == "PD" || op == "l") pieces.push_back({cx, cy, x, y});
            cx = x;
            cy = y;
        }
        auto isMark = [&](const Piece& p) {
            return std::fabs(p.x1 - mark[0]) < tol && std::fabs(p.y1 - mark[1]) < tol &&
                   std::fabs(p.x2 - mark[2]) < tol && std::fabs(p.y2 - mark[3]) < tol;
        };
        std::vector<std::vector<Piece>> drawn;
        bool started = false;
        for (Piece p : pieces) {
            // A point drawn as a stroke a line width long across it.
            if (dot > 0 && p.y1 == p.y2 && std::fabs(p.x2 - p.x1 - 2.0 * dot) < 0.02 / kx)
                p = {0.5 * (p.x1 + p.x2), p.y1, 0.5 * (p.x1 + p.x2), p.y1};
            if (isMark(p)) {
                drawn.emplace_back();
                started = true;
                continue;
            }
            if (started) drawn.back().push_back(p);
        }
        // The pieces after the last marker belong to nothing.
        ASSERT_EQ(drawn.size(), segs.size() + 1);
        ASSERT_TRUE(drawn.back().empty());
        Tally tally;
        for (std::size_t k = 0; k < segs.size(); ++k) {
            const Reference& r = refs[k];
            const bool point = r.v[0] == r.v[2] && r.v[1] == r.v[3];
            const std::string why = checkPieces(r, drawn[k], tol + (point ? dot : 0.0));
            tally.add(segs[k], r, why, int(k));
        }
        EXPECT_EQ(tally.failed, 0) << tally.summary();
        EXPECT_GT(tally.must, kSegments / 3);
        resetGraphics();
    }
}

// A PCL printer at 75 dots an inch: the page bitmap is read after each
// segment and cleared for the next.
TEST(ClipSweep, APclPrinterDrawsThePartInsideOfEverySegmentAndNothingElse) {
    TempDirEnv env;
    resetGraphics();
    IPRNMODEL = GrPrinterModel{};
    ZLibConfigText("PRINTER=22\n");
    ASSERT_NE(gZLibGraphicsHooks.hardcopy_select, nullptr);
    gZLibGraphicsHooks.hardcopy_select();
    ZGrSetHardcopyDispatch(ZGrRasterDriver);
    ZGrInit("H");
    ZGrHardcopyOption(13, 4);
    const fs::path prn = env.dir() / "sweep.prn";
    ZGrHardcopy(prn.string());
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    ZGrArea(0.09f, 0.12f, 0.91f, 0.87f);
    const GrState& s = IGRSTAT;
    RasterState& R = IRASTER;
    ASSERT_EQ(R.planes, 1);
    const double kx = R.scalex, ky = R.scaley;
    const std::vector<Segment> segs = makeSegments(kSeed + 7u, kSegments);
    const std::vector<Reference> refs = references(segs, env.dir());
    ASSERT_EQ(refs.size(), segs.size());
    const int box[4] = {int(std::trunc(s.CLIPX1 * kx)), int(std::trunc(s.CLIPY1 * ky)),
                        int(std::trunc(s.CLIPX2 * kx)), int(std::trunc(s.CLIPY2 * ky))};
    auto lit = [&] {
        std::vector<std::pair<int, int>> ink;
        for (int y = 0; y < R.height; ++y)
            for (int w = 0; w < R.wordsPerRow; ++w) {
                const std::uint32_t v = R.bitmap[std::size_t(y) * std::size_t(R.wordsPerRow) + std::size_t(w)];
                if (v == 0) continue;
                for (int b = 0; b < 32; ++b)
                    if (v >> b & 1u) ink.push_back({w * 32 + b, y});
            }
        std::fill(R.bitmap.begin(), R.bitmap.end(), 0u);
        // The next line's first dot is not taken for this one's last.
        R.lastX = R.lastY = -1000000;
        return ink;
    };
    lit();
    Tally tally;
    for (std::size_t k = 0; k < segs.size(); ++k) {
        draw(segs[k]);
        tally.add(segs[k], refs[k], checkInk(refs[k], lit(), kx, ky, box), int(k));
    }
    EXPECT_EQ(tally.failed, 0) << tally.summary();
    EXPECT_GT(tally.must, kSegments / 3);
    ZGrHardcopy("S");
    resetGraphics();
}

// Graphics benchmark: an exclusive-or curve drawn and erased, and a plot frame
// cleared and redrawn with stroke-font titles, on a 1200 x 800 headless window;
// the line clip over a sweep of 20000 segments (tests/screenlib/graphics/
// clipsweep.h) against the exact clip of clip_ref.py: segments dropped,
// drawn though wholly outside, or cut elsewhere, and the time per clip.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "tests/screenlib/graphics/clipsweep.h"

namespace {

// The mean wall time in seconds of one call of fn. The first call is not timed, so one-off work
// such as loading a font stays out of the mean; reps must be above 0, as it divides the total.
double secondsPer(int reps, auto&& fn) {
    fn();  // warm up
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) fn();
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    return d.count() / reps;
}

// One complete frame, starting from the whole window so that the clear is not confined to the plot
// area. Tick labels and titles are placed in user units beyond the frame's -12 to 12 and 0.90 to
// 1.01, which puts them in the margins around it.
void plotFrame() {
    ZGrArea(0, 0, 1, 1);
    ZGrAreaClear();
    ZGrArea(0.1f, 0.12f, 0.8f, 0.9f);
    ZGrUserUnits(-12.0f, 0.90f, 12.0f, 1.01f);
    ZGrColourN(223);
    ZGrFillStyle(0);
    ZGrRectangle(-12.0f, 0.90f, 12.0f, 1.01f);
    ZGrCharSet("simplexr.chr");
    ZGrCharSize(0.8f, 0.8f);
    ZGrCharJustify("C");
    ZGrCharAngle(0);
    for (int k = -12; k <= 12; k += 2) {
        ZGrLineSegment(float(k), 0.90f, float(k), 0.903f);
        ZGrCharOut(float(k), 0.893f, std::to_string(k));
    }
    for (int k = 0; k <= 11; ++k) {
        // Computed from k rather than summed, so rounding does not build up: k = 11 gives 1.01,
        // the top edge.
        float y = 0.90f + 0.01f * float(k);
        ZGrLineSegment(-12.0f, y, -11.8f, y);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2f", double(y));
        ZGrCharJustify("R");
        ZGrCharOut(-12.3f, y, buf);
        // Back to centred, which the titles after the loop rely on.
        ZGrCharJustify("C");
    }
    ZGrCharSet("duplexr.chr");
    ZGrCharSize(1.2f, 1.2f);
    ZGrCharOut(0.0f, 1.016f, "Fe-57 Moessbauer spectrum, 4.2 K, 50 kG");
    ZGrCharOut(0.0f, 0.882f, "Velocity [mm/s]");
    ZGrCharSet("complexg.chr");
    ZGrCharAngle(90);
    ZGrCharOut(-14.5f, 0.955f, "Transmission");
    ZGrCharAngle(0);
}

// The clip sweep: what ZGrClipLine makes of each segment against the exact
// clip (device units, 0.002 of room for the single-precision ends).
void clipSweep(int n) {
    using namespace clipsweep;
    ZGrArea(0.13f, 0.17f, 0.81f, 0.86f);
    const std::vector<Segment> segs = makeSegments(20261213u, n);
    namespace fs = std::filesystem;
    // The process number keeps runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("zorva_bench_clip_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The block closes the stream, so the cases are on disk before the script reads them.
        std::ofstream o(dir / "cases.txt");
        for (const Segment& g : segs) o << referenceLine(g) << "\n";
    }
    const std::string cmd = "/usr/bin/python3 " + std::string(ZORVA_SOURCE_DIR) +
                            "/tests/screenlib/graphics/clip_ref.py " + (dir / "cases.txt").string() +
                            " > " + (dir / "ref.txt").string();
    if (std::system(cmd.c_str()) != 0) {
        std::printf("graphics: clip sweep: the reference did not run\n");
        fs::remove_all(dir);
        return;
    }
    std::ifstream in(dir / "ref.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<Reference> refs = parseReferences(text.str());
    fs::remove_all(dir);
    // Verdicts and segments are paired by index alone, so with unequal counts nothing is compared
    // or printed.
    if (refs.size() != segs.size()) return;
    // Four floats a segment, x1 y1 x2 y2: segment 3 holds elements 12 to 15.
    std::vector<float> ends(4 * segs.size());
    for (std::size_t k = 0; k < segs.size(); ++k)
        deviceEnds(segs[k], ends[4 * k], ends[4 * k + 1], ends[4 * k + 2], ends[4 * k + 3]);
    int must = 0, dropped = 0, outside = 0, off = 0, margin = 0, marginDrawn = 0;
    std::map<int, int> wrongByKind;
    for (std::size_t k = 0; k < segs.size(); ++k) {
        // Copies, because ZGrClipLine writes the clipped ends back into its arguments and the
        // timing below needs the unclipped ones.
        float x1 = ends[4 * k], y1 = ends[4 * k + 1], x2 = ends[4 * k + 2], y2 = ends[4 * k + 3];
        bool vis = false;
        ZGrClipLine(x1, y1, x2, y2, vis);
        std::vector<Piece> drawn;
        if (vis) drawn.push_back({x1, y1, x2, y2});
        const Reference& r = refs[k];
        // Verdict 2 is a segment that must be drawn, 1 one that meets only the margin; the latter
        // is counted apart, drawn or not.
        must += r.verdict == 2;
        margin += r.verdict == 1;
        marginDrawn += r.verdict == 1 && vis;
        const std::string why = checkPieces(r, drawn, 0.002);
        if (why.empty()) continue;
        ++wrongByKind[segs[k].kind];
        // Sorted by the wording checkPieces returns, an empty text meaning agreement; any other
        // wording counts as cut elsewhere.
        if (why.find("dropped") != std::string::npos) ++dropped;
        else if (why.find("wholly outside") != std::string::npos) ++outside;
        else ++off;
    }
    std::vector<float> work(ends);
    const double per = secondsPer(20, [&] {
        for (std::size_t k = 0; k < segs.size(); ++k) {
            float* e = &work[4 * k];
            // Restored on every pass, or later passes would time segments already clipped; the
            // copying is part of the time.
            e[0] = ends[4 * k], e[1] = ends[4 * k + 1], e[2] = ends[4 * k + 2], e[3] = ends[4 * k + 3];
            bool vis = false;
            ZGrClipLine(e[0], e[1], e[2], e[3], vis);
        }
    });
    std::printf("graphics: clip sweep, %d segments (%d must be drawn): %d dropped, %d drawn though "
                "wholly outside, %d cut elsewhere; by kind:",
                n, must, dropped, outside, off);
    for (auto [kind, count] : wrongByKind) std::printf(" %s %d", kindName(kind), count);
    std::printf("\ngraphics: clip sweep: %d segments meet only the 0.001 margin, %d of them drawn\n",
                margin, marginDrawn);
    // per is for a whole pass: 0.001 s over 20000 segments would print 50 ns.
    std::printf("graphics: ZGrClipLine over the sweep: %.1f ns a segment\n", per / n * 1e9);
}

}  // namespace

int main() {
    HeadlessHost host;
    setHost(&host);
    ZLibInit("");
    gZConfig.chardir = std::string(ZORVA_SOURCE_DIR) + "/data/";
    ZGrInit("G");
    ZGrUserUnits(0, -1.2f, 1023, 1.2f);
    std::vector<float> x(1024), y(1024);
    for (int i = 0; i < 1024; ++i) {
        x[std::size_t(i)] = float(i);
        float v = float(i - 512) / 40.0f;
        // A dip from 1 to 0.2 at i = 512, half as deep 40 points to either side, with a ripple of
        // 0.05.
        y[std::size_t(i)] = 1.0f - 0.8f / (1.0f + v * v) + 0.05f * std::sin(float(i) * 0.3f);
    }
    ZGrDrawMode("E");
    ZGrColourN(79);
    // The second drawing erases the first, so every repetition starts from the same picture and
    // the time covers both.
    double curve = secondsPer(2000, [&] {
        ZGrPolyline(x.data(), y.data(), 1024, 0);
        ZGrPolyline(x.data(), y.data(), 1024, 0);
    });
    // Left in exclusive-or mode, the frames would combine with what is already drawn.
    ZGrDrawMode("N");
    double frame = secondsPer(200, plotFrame);
    std::printf(
        "graphics: 1024-point curve drawn and exclusive-or erased: %.3f ms (target < 1 ms)\n",
        curve * 1e3);
    std::printf(
        "graphics: 1200 x 800 plot frame cleared and redrawn with stroke-font titles: %.3f ms "
        "(target < 10 ms)\n",
        frame * 1e3);
    clipSweep(20000);
    // host is local to main, so it is unhooked before it goes out of scope.
    setHost(nullptr);
    return 0;
}

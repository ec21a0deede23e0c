// Graphics benchmark: an exclusive-or curve drawn and erased, and a plot frame
// cleared and redrawn with stroke-font titles, on a 1200 x 800 headless window.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"

namespace {

double secondsPer(int reps, auto&& fn) {
    fn();  // warm up
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) fn();
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    return d.count() / reps;
}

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
        float y = 0.90f + 0.01f * float(k);
        ZGrLineSegment(-12.0f, y, -11.8f, y);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2f", double(y));
        ZGrCharJustify("R");
        ZGrCharOut(-12.3f, y, buf);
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
        y[std::size_t(i)] = 1.0f - 0.8f / (1.0f + v * v) + 0.05f * std::sin(float(i) * 0.3f);
    }
    ZGrDrawMode("E");
    ZGrColourN(79);
    double curve = secondsPer(2000, [&] {
        ZGrPolyline(x.data(), y.data(), 1024, 0);
        ZGrPolyline(x.data(), y.data(), 1024, 0);
    });
    ZGrDrawMode("N");
    double frame = secondsPer(200, plotFrame);
    std::printf(
        "graphics: 1024-point curve drawn and exclusive-or erased: %.3f ms (target < 1 ms)\n",
        curve * 1e3);
    std::printf(
        "graphics: 1200 x 800 plot frame cleared and redrawn with stroke-font titles: %.3f ms "
        "(target < 10 ms)\n",
        frame * 1e3);
    setHost(nullptr);
    return 0;
}

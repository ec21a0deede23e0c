#pragma once
// Test fixtures of the graphics side: a recording driver that logs every op
// with its operands on either channel, and a reset of the whole graphics state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screenlib/graphics/zgraphics.h"

struct LoggedOp {
    int dev = 0;  // 1 screen, 2 hardcopy
    int op = 0;
    int IX[4] = {}, IY[4] = {};
    float RX[4] = {}, RY[4] = {};
    int I1 = 0, I2 = 0;
    std::vector<float> px, py;
    std::string text;
    int colour = 0;  // current palette index when sent
    int mode = 0;    // drawing mode when sent
};

inline std::vector<LoggedOp>& opLog() {
    static std::vector<LoggedOp> log;
    return log;
}

inline void logOp(int dev, int op) {
    LoggedOp e;
    e.dev = dev;
    e.op = op;
    for (int i = 0; i < 4; ++i) {
        e.IX[i] = IGROPND.IX(i + 1);
        e.IY[i] = IGROPND.IY(i + 1);
        e.RX[i] = IGROPND.RX(i + 1);
        e.RY[i] = IGROPND.RY(i + 1);
    }
    e.I1 = IGROPND.I1;
    e.I2 = IGROPND.I2;
    if (op == GrOpPolyline || op == GrOpPolygonFill || op == GrOpPolygonSolid)
        for (int i = 1; i <= IGROPND.I2 && i <= kGrMaxPoints; ++i) {
            e.px.push_back(IGRPOINTS.PX(i));
            e.py.push_back(IGRPOINTS.PY(i));
        }
    if (op == GrOpText)
        e.text = std::string(IPATHBF.buf.view().substr(0, std::size_t(IGROPND.IX(1))));
    e.colour = IGRSTAT.IGRCOL(2, 1);
    e.mode = IGRSTAT.IDRMOD;
    opLog().push_back(e);
}

inline void recordScreen(int op) { logOp(1, op); }
// The hardcopy recorder answers op 1 like a driver numbered 2.
inline int& hardcopyAnswer() {
    static int n = 2;
    return n;
}
inline void recordHardcopy(int op) {
    if (op == GrOpInit && IGROPND.I2 == -999) IGROPND.I2 = hardcopyAnswer();
    logOp(2, op);
}

inline std::vector<LoggedOp> opsOf(int dev, int op = -1) {
    std::vector<LoggedOp> r;
    for (const LoggedOp& e : opLog())
        if (e.dev == dev && (op < 0 || e.op == op)) r.push_back(e);
    return r;
}

inline std::string sourceDir() {
    const char* s = std::getenv("ZORVA_SOURCE_DIR");
    return s ? s : ZORVA_SOURCE_DIR;
}

// Puts the graphics side in its start state, with a 1200 x 800 graphics
// display described but no window.
inline void resetGraphics() {
    ZGrStateReset();
    ZGrTextSideDefaults();
    ZGrScreenReset();
    ZGrCharCacheClear();
    ZGrSetScreenDriver(nullptr);
    ZGrSetHardcopyDispatch(nullptr);
    zgrConfig = ZGrLibConfig{};
    zgrConfig.chardir = sourceDir() + "/data/";
    zgrDisplay = ZGrDisplay{};
    opLog().clear();
}

// Graphics started on a recording screen driver (1200 x 800, 256 colours).
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGraphics();
        ZGrSetScreenDriver(recordScreen);
        zgrDisplay.pixelW = 1200;
        zgrDisplay.pixelH = 800;
        ZGrInit("G");
        opLog().clear();
    }
    void TearDown() override { resetGraphics(); }
    void hardcopyOn() {
        ZGrSetHardcopyDispatch(recordHardcopy);
        IDEVSEL.IHCON = 1;
    }
    int errors() const { return ZGrStandInErrorCount(); }
    int lastError() const { return zgrTextSide.errorLast(); }
};

// Graphics started on the real screen driver over a headless host window.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setHost(&host);
        resetGraphics();
        ZGrInit("G");
    }
    void TearDown() override {
        resetGraphics();
        setHost(nullptr);
    }
    Framebuffer& fb() { return host.framebuffer(); }
    std::uint32_t at(int x, int y_up) { return fb().at(x, fb().height - 1 - y_up); }
    HeadlessHost host;
};

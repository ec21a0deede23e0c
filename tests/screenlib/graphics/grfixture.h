
#pragma once
// Test fixtures of the graphics side: a recording driver that logs every op
// with its operands on either channel, and a reset of the whole graphics state
// that starts the text side of the library under it, as the program does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "tests/fontdir.h"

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

// The directory of this test process, made when the process starts (before
// a test points TMPDIR elsewhere) and removed when it ends; the first reset
// makes it current: the library's debug log lands there.
struct GrTestDir {
    std::filesystem::path path, old;
    pid_t owner = ::getpid();
    GrTestDir() {
        old = std::filesystem::current_path();
        path = std::filesystem::temp_directory_path() / ("zgr_test_" + std::to_string(owner));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~GrTestDir() {
        if (::getpid() != owner) return;  // a forked child leaves it to its parent
        std::error_code ec;
        std::filesystem::current_path(old, ec);
        std::filesystem::remove_all(path, ec);
    }
};
inline const std::filesystem::path& testDir() {
    static GrTestDir d;
    return d.path;
}
inline const std::filesystem::path& gGrTestDirAtStart = testDir();

// A headless host of the fixtures' own, for tests that set none.
inline std::unique_ptr<HeadlessHost>& ownHost() {
    static std::unique_ptr<HeadlessHost> h;
    return h;
}

// Puts the graphics side in its start state and starts the text side of the
// library (ZLibInit without a configuration file) over the host the test
// set, else over a fresh headless host of the fixtures' own; the stroke
// fonts are taken from data/ of the source tree and the library's errors
// are written to its debug log, which starts empty.
inline void resetGraphics() {
    if (haveHost() && ownHost() && &hostInstance() == ownHost().get()) setHost(nullptr);
    if (!haveHost()) {
        ownHost() = std::make_unique<HeadlessHost>();
        setHost(ownHost().get());
    }
    for (const char* e : {"ZSCINIT", "ZSCTERM", "ZSCDEBUG", "ZSCCHDIR", "ZSCFMDIR", "ZSCHEDIR"})
        unsetenv(e);
    std::filesystem::current_path(testDir());
    setenv("HOME", testDir().c_str(), 1);
    ZLibDebugLogClose();
    std::filesystem::remove(testDir() / "debug");
    ZGrStateReset();
    ZGrLeaveTextSide();
    resetGrKept();
    ZGrScreenReset();
    ZGrCharCacheClear();
    ZGrSetScreenDriver(nullptr);
    ZGrSetHardcopyDispatch(nullptr);
    ZStateReset();
    ZLibInit("");
    static const std::string fonts = fontDirField(sourceDir() + "/data/");
    gZConfig.chardir = fonts;
    ZLibErrorMode(2);
    opLog().clear();
}

// The library errors reported since the last reset, in order: the numbers
// of the "Error=" lines of the debug log.
inline std::vector<int> reportedErrors() {
    std::vector<int> r;
    std::ifstream in(testDir() / "debug");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Error=", 0) == 0) r.push_back(std::atoi(line.c_str() + 6));
    return r;
}

// The text side's graphics display mode (mode 2) described as 1200 x 800
// pixels with an 80 x 25 text grid: the screen driver opens the window at
// exactly that size (cells of 15 x 32); a recording driver opens none.
inline void describeGraphicsMode() {
    gZGeo.mode(2, 2) = 80;
    gZGeo.mode(3, 2) = 25;
    gZGeo.mode(4, 2) = gZGeo.mode(7, 2) = 1200;
    gZGeo.mode(5, 2) = gZGeo.mode(8, 2) = 800;
}

// Graphics started on a recording screen driver (1200 x 800, 256 colours).
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGraphics();
        ZGrSetScreenDriver(recordScreen);
        describeGraphicsMode();
        ZGrInit("G");
        opLog().clear();
    }
    void TearDown() override { resetGraphics(); }
    void hardcopyOn() {
        ZGrSetHardcopyDispatch(recordHardcopy);
        IDEVSEL.IHCON = 1;
    }
    int errors() const { return int(reportedErrors().size()); }
    // The last library error the text side recorded (ZLibErrorQuery(1)
    // reads it and clears it).
    int lastError() const { return gZError.last; }
};

// Graphics started on the real screen driver over a headless host window
// (1200 x 800).
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setHost(&host);
        resetGraphics();
        describeGraphicsMode();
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

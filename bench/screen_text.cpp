// Figures of the text side of the screen library on the headless host:
// a key poll on an empty queue, and a full redraw of an 80 x 30 text screen
// over the graphics display into the framebuffer.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/headless.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/ztextdriver.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
    ScopedHeadlessHost hh(1920, 1080);
    ZStateReset();
    ZLibTerminalSetup(0);
    ZScreenTextMode(2);

    // Key poll on an empty queue.
    const int polls = 2000000;
    int key = 0;
    long sum = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < polls; ++i) {
        ZKeyPoll(key);
        sum += key;
    }
    const double poll_us = secondsSince(t0) / polls * 1e6;
    std::printf("key poll, empty queue:           %8.3f us   (target < 2 us)%s\n", poll_us,
                sum == -999L * polls ? "" : "  [unexpected key]");

    // Full 80 x 30 redraw over the graphics display (1200 x 800 pixels, 15 x 26 cells),
    // every cell in one of the sixteen colours.
    gHostRequest.pixelh = -1200;
    gHostRequest.pixelv = -800;
    ZTextDriverCall(1);
    ZScreenModeSet("G", 1200, 800, 256);
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 80; c += 8) {
            ZTextColourSet((r + c) % 16, (r * 3 + c) % 16);
            ZTextWriteAt(c, r, "Spectrum");
        }
    const int redraws = 200;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < redraws; ++i) ZTextRedisplay();
    const double redraw_ms = secondsSince(t0) / redraws * 1e3;
    std::printf("full 80 x 30 redraw (%d x %d px): %8.3f ms   (target < 2 ms)\n",
                hh.host.framebuffer().width, hh.host.framebuffer().height, redraw_ms);
    return 0;
}

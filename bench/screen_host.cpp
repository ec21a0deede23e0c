// Figures of the host layer: a full text-screen redraw into the framebuffer,
// a key poll on an empty queue, and the CPU time an idle wait uses.  The SDL
// window figures need an X display (DISPLAY); without one they are skipped.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cellfont.h"
#include "platform/headless.h"
#ifdef ZORVA_HAVE_SDL
#include "platform/sdl/sdl_host.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never steps back, so a change of the system time cannot spoil a figure.
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// User plus system time of the whole process. RUSAGE_SELF sums all its threads, so work done on a
// helper thread of a library counts as well.
double cpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

constexpr std::uint32_t kColours[16] = {
    0x000000, 0x0000BF, 0x00BF00, 0x00BFBF, 0xBF0000, 0xBF00BF, 0xBFBF00, 0xBFBFBF,
    0x404040, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// One full 80 x 30 screen: per_cell draws every cell on its own (the worst
// case of a driver that writes cell by cell), otherwise one run per row.
void redraw(Framebuffer& fb, int cw, int ch, bool per_cell, int frame) {
    unsigned char row[80];
    for (int r = 0; r < 30; ++r) {
        // Codes stay within 32..255, so no control codes are drawn. For example r = 2, c = 70,
        // frame = 0 gives 230 % 224 = 6, thus code 38. A new frame number shifts the text by one,
        // so successive redraws differ.
        for (int c = 0; c < 80; ++c) row[c] = static_cast<unsigned char>(32 + (r * 80 + c + frame) % 224);
        // Backgrounds come from the first eight colours only, text from all sixteen. fg serves the
        // run per row; the cell-by-cell path picks its own colour for each column.
        std::uint32_t fg = kColours[(r + frame) % 16], bg = kColours[(r + 7) % 8];
        unsigned style = r % 5 == 0 ? kCellBold : 0;
        if (per_cell) {
            // Neighbouring cells differ in colour here, and a screen takes 2400 calls of drawCells
            // instead of 30.
            for (int c = 0; c < 80; ++c)
                drawCells(fb, c * cw, r * ch, cw, ch, row + c, 1, kColours[(c + r) % 16], bg, CodePage::CP437, style);
        } else {
            drawCells(fb, 0, r * ch, cw, ch, row, 80, fg, bg, CodePage::CP437, style);
        }
    }
}

void benchRedraw() {
    struct Size {
        int cw, ch;
    };
    for (Size s : {Size{6, 8}, Size{8, 12}, Size{12, 16}}) {
        Framebuffer fb;
        fb.resize(80 * s.cw, 30 * s.ch);
        for (bool per_cell : {false, true}) {
            redraw(fb, s.cw, s.ch, per_cell, 0);  // glyph cache filled here, once
            const int n = 300;
            auto t0 = Clock::now();
            for (int k = 0; k < n; ++k) redraw(fb, s.cw, s.ch, per_cell, k);
            std::printf("full 80x30 text-screen redraw, %2dx%-2d cells, %-13s: %7.3f ms   (target < 2 ms)\n", s.cw,
                        s.ch, per_cell ? "cell by cell" : "run per row", msSince(t0) / n);
        }
    }
    // The size 9 x 14 must not occur in the list above, or its glyphs would already be cached. The
    // figure also includes the sizing of the framebuffer and one whole redraw.
    auto t0 = Clock::now();
    Framebuffer fb;
    fb.resize(80 * 9, 30 * 14);
    redraw(fb, 9, 14, false, 0);
    std::printf("first use of a new cell size (glyph cache of 256 glyphs made): %.3f ms\n", msSince(t0));
}

// Empties the queue first, so that the timed loop measures polls that find nothing. Events that
// still arrive are counted in got and printed, which shows whether the figure can be relied on.
void benchPoll(Host& host, const char* name) {
    HostEvent ev;
    while (host.pollEvent(ev)) {
    }
    const int n = 2000000;
    int got = 0;
    auto t0 = Clock::now();
    for (int k = 0; k < n; ++k) got += host.pollEvent(ev);
    // Milliseconds to microseconds per poll: 100 ms for the 2000000 polls would give 0.05 us.
    double us = msSince(t0) * 1000.0 / n;
    std::printf("key poll on an empty queue, %-8s host: %8.4f us per poll   (target < 2 us; %d events came)\n", name,
                us, got);
}

}  // namespace

int main() {
    benchRedraw();
    {
        HeadlessHost headless;
        headless.openWindow(640, 360, 0, 0);
        benchPoll(headless, "headless");
        std::printf("idle wait, headless host: runs on fake time, no CPU and no real time\n");
    }
#ifdef ZORVA_HAVE_SDL
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset. Skipping returns 0, so a machine without a display does
    // not report a failure.
    if (!display || !*display) {
        std::printf("SDL host: skipped (DISPLAY is not set)\n");
        return 0;
    }
    SdlHost sdl;
    if (!sdl.openWindow(640, 360, 0, 0)) {
        std::printf("SDL host: skipped (no window)\n");
        return 0;
    }
    redraw(sdl.framebuffer(), 8, 12, false, 0);
    sdl.markDirty();
    HostEvent ev;
    // Gives the new window up to 300 ms to settle before polls are timed; an event ends the wait
    // sooner.
    sdl.waitEvent(ev, 300);
    benchPoll(sdl, "SDL");
    {
        // A poll that asks the window system (at most one per 0.5 ms does).
        double total = 0;
        const int n = 500;
        for (int k = 0; k < n; ++k) {
            auto w = Clock::now();
            // Spins past the 0.5 ms limit before the timer starts, so the wait itself stays out of
            // the total.
            while (msSince(w) < 0.6) {
            }
            auto t0 = Clock::now();
            sdl.pollEvent(ev);
            total += msSince(t0);
        }
        std::printf("key poll that pumps SDL's event queue (once per 0.5 ms at most): %.3f us\n", total * 1000.0 / n);
    }
    {
        const int n = 100;
        auto t0 = Clock::now();
        for (int k = 0; k < n; ++k) {
            redraw(sdl.framebuffer(), 8, 12, false, k);
            sdl.markDirty();
            sdl.presentNow();
        }
        std::printf("SDL present of a 640x360 framebuffer (after a redraw): %.3f ms per frame incl. redraw\n",
                    msSince(t0) / n);
    }
    {
        // The loop below never calls presentNow, so the difference counts the presents the host
        // made by itself. At about 60 per second, half a second gives about 30, however many
        // redraws were done.
        long p0 = sdl.presents();
        auto t0 = Clock::now();
        int frames = 0;
        while (msSince(t0) < 500.0) {
            redraw(sdl.framebuffer(), 8, 12, false, frames++);
            sdl.markDirty();
        }
        std::printf("busy redraws for 0.5 s: %d redraws, %ld presented (rate limit ~60/s)\n", frames,
                    sdl.presents() - p0);
    }
    // Brings out the last redraw now, so that its cost does not fall into the first idle pass.
    sdl.presentNow();
    // Passes 0 and 2 idle in waitEvent, pass 1 in sleepMs.
    for (int pass = 0; pass < 3; ++pass) {
        while (sdl.pollEvent(ev)) {
        }
        double c0 = cpuSeconds();
        auto t0 = Clock::now();
        int events = 0;
        if (pass != 1) {
            // An event ends waitEvent early, so the loop waits again for the rest of the second.
            // The + 1 makes up for the cut fraction: with 0.4 ms left, int gives 0 and the wait is
            // 1 ms, not a spin with zero timeouts.
            while (msSince(t0) < 1000.0)
                if (sdl.waitEvent(ev, int(1000.0 - msSince(t0)) + 1)) ++events;
        } else {
            sdl.sleepMs(1000);
        }
        double wall = msSince(t0) / 1000.0;
        std::printf("idle %s over %.2f s: %.2f ms of CPU (%.3f %%; %d events)   (target near zero)\n",
                    pass != 1 ? "waitEvent" : "sleepMs  ", wall, (cpuSeconds() - c0) * 1000.0,
                    (cpuSeconds() - c0) / wall * 100.0, events);
    }
#else
    std::printf("SDL host: not built\n");
#endif
    return 0;
}

#pragma once
// The SDL2 host: one real window whose client area shows the framebuffer,
// copied into the window's own surface (no renderer, no GL context).  Presentation is lazy: markDirty and
// waitEvent present what is pending at most once per 16 ms, a wait that
// blocks and sleepMs present it first, an exposed window is shown again at
// the next wait, presentNow flushes, and pollEvent never presents.  SDL events are
// translated by platform/sdl/sdl_keys.h and kept in an internal queue
// (1024 events; when it is full the newest are dropped) until read.
//
// SDL's video subsystem starts with the first call that needs it (openWindow,
// screenSize); when it cannot start, or only SDL's invisible offscreen or
// dummy driver is left (no display) without SDL_VIDEODRIVER asking for it,
// openWindow returns false and screenSize reports 1024 x 768.  SDL installs no signal handlers: Ctrl+C in
// the terminal ends the process as usual.
#include <SDL.h>

#include <chrono>
#include <deque>

#include "platform/host.h"

class SdlHost : public Host {
public:
    SdlHost();
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    bool openWindow(int w, int h, int x, int y) override;
    void setClientSize(int w, int h) override;
    void moveWindow(int x, int y) override;
    void showWindow() override;
    void hideWindow() override;
    bool windowShown() const override { return shown_; }
    void setTitle(const std::string& title) override;  // code page 1252 text
    void screenSize(int& w, int& h) const override;

    Framebuffer& framebuffer() override { return fb_; }
    void markDirty() override;
    void presentNow() override;

    bool pollEvent(HostEvent& ev) override;
    bool waitEvent(HostEvent& ev, int timeout_ms) override;
    bool keyDown(int vk) const override { return vk >= 0 && vk < 256 && keys_[vk] != 0; }
    void mousePosition(int& x, int& y) const override;
    void warpMouse(int x, int y) override;
    bool pointerInWindow() const override;
    void setPointerShape(int shape) override;
    bool mousePresent() const override { return true; }

    std::uint32_t ticks() const override { return SDL_GetTicks(); }
    void sleepMs(int ms) override;

    // The bell: BEL written to standard error (the terminal's bell).
    void beep() override;
    // Shown in an SDL message box (it waits for the user) and written to
    // standard error, so that it is not lost when no display is there.
    void messageBox(const std::string& caption, const std::string& text) override;
    // Presents what is pending, shuts SDL down and ends the process with
    // std::exit(code): buffered output of files still open is written out.
    [[noreturn]] void exitProcess(int code) override;

    // The windowing system's id of the window (X11 window), 0 when there is
    // none; for end-to-end tests that drive the window from outside.
    unsigned long nativeWindowId() const;
    // Presentations done so far (benchmarks, tests).
    long presents() const { return presents_; }

private:
    static bool initVideo();
    void present();
    void pump();             // moves every waiting SDL event into the queue
    void take(const SDL_Event& e);
    bool deliver(HostEvent& ev);

    static constexpr std::size_t kQueueMax = 1024;
    static constexpr std::uint32_t kFrameMs = 16;

    SDL_Window* win_ = nullptr;
    SDL_Cursor* cursors_[8] = {};
    int cursor_shape_ = -1;
    bool shown_ = false;
    bool dirty_ = false;
    unsigned cur_mods_ = 0;  // modifiers as of the last key event taken
    bool altgr_text_ = false;  // the last key-down typed its text with AltGr
    bool quit_done_ = false;
    std::uint32_t last_present_ = 0;
    long presents_ = 0;
    Framebuffer fb_;
    std::deque<HostEvent> queue_;
    unsigned char keys_[256] = {};
    std::chrono::steady_clock::time_point last_pump_{};
};

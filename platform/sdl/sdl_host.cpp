#include "platform/sdl/sdl_host.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"
#include "platform/sdl/sdl_keys.h"

namespace {
// An empty-queue poll asks SDL for new events at most this often; in between
// it returns at once, so that a busy key poll stays cheap.
constexpr auto kPumpInterval = std::chrono::microseconds(500);
}  // namespace

SdlHost::SdlHost() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The program draws every pixel itself: the window's own surface is all
    // it needs.  Without this SDL would put a renderer (a GL context, with a
    // software rasterizer where there is no GPU) behind that surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    (void)SDL_GetTicks();  // starts the clock: ticks count from here
}

SdlHost::~SdlHost() {
    if (quit_done_) return;
    for (SDL_Cursor*& c : cursors_)
        if (c) SDL_FreeCursor(c);
    if (win_) SDL_DestroyWindow(win_);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

bool SdlHost::initVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window system: %s\n", SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // window nobody can see is refused unless such a driver was asked for.
    const char* drv = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (drv && (std::strcmp(drv, "offscreen") == 0 || std::strcmp(drv, "dummy") == 0) &&
        !(asked && std::strcmp(asked, drv) == 0)) {
        std::fprintf(stderr, "window system: no display to open a window on (DISPLAY is not usable)\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

bool SdlHost::openWindow(int w, int h, int x, int y) {
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (!win_) {
        if (!initVideo()) return false;
        int px = x == -1 ? int(SDL_WINDOWPOS_UNDEFINED) : x == 0 ? int(SDL_WINDOWPOS_CENTERED) : x;
        int py = y == -1 ? int(SDL_WINDOWPOS_UNDEFINED) : y == 0 ? int(SDL_WINDOWPOS_CENTERED) : y;
        win_ = SDL_CreateWindow("", px, py, w, h, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        if (!win_ || !SDL_GetWindowSurface(win_)) {
            std::fprintf(stderr, "window system: %s\n", SDL_GetError());
            if (win_) SDL_DestroyWindow(win_);
            win_ = nullptr;
            return false;
        }
        SDL_StartTextInput();
        cur_mods_ = sdlHostMods(Uint16(SDL_GetModState()));
        fb_.resize(w, h);
        shown_ = true;
        dirty_ = true;
        return true;
    }
    if (w != fb_.width || h != fb_.height) setClientSize(w, h);
    showWindow();
    moveWindow(x, y);
    return true;
}

void SdlHost::setClientSize(int w, int h) {
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (win_) SDL_SetWindowSize(win_, w, h);
    if (w != fb_.width || h != fb_.height) fb_.resize(w, h);
    dirty_ = true;
}

void SdlHost::moveWindow(int x, int y) {
    if (!win_ || (x == -1 && y == -1)) return;
    int cx, cy;
    SDL_GetWindowPosition(win_, &cx, &cy);
    int nx = x == -1 ? cx : x == 0 ? int(SDL_WINDOWPOS_CENTERED) : x;
    int ny = y == -1 ? cy : y == 0 ? int(SDL_WINDOWPOS_CENTERED) : y;
    SDL_SetWindowPosition(win_, nx, ny);
}

void SdlHost::showWindow() {
    if (!win_) return;
    SDL_ShowWindow(win_);
    shown_ = true;
    dirty_ = true;
}

void SdlHost::hideWindow() {
    if (!win_) return;
    SDL_HideWindow(win_);
    shown_ = false;
}

void SdlHost::setTitle(const std::string& title) {
    if (win_) SDL_SetWindowTitle(win_, cp1252ToUtf8(title).c_str());
}

void SdlHost::screenSize(int& w, int& h) const {
    w = 1024;
    h = 768;
    SDL_DisplayMode m;
    if (initVideo() && SDL_GetDesktopDisplayMode(0, &m) == 0) {
        w = m.w;
        h = m.h;
    }
}

void SdlHost::present() {
    if (!win_ || fb_.width <= 0 || fb_.height <= 0) return;
    // The window's surface is SDL's (made anew after a resize); the
    // framebuffer is copied into it, stretched while the two sizes differ.
    SDL_Surface* dst = SDL_GetWindowSurface(win_);
    if (!dst) return;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(fb_.px.data(), fb_.width, fb_.height, 32,
                                                          fb_.width * int(sizeof(std::uint32_t)),
                                                          SDL_PIXELFORMAT_RGB888);
    if (!src) return;
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    if (dst->w == fb_.width && dst->h == fb_.height)
        SDL_BlitSurface(src, nullptr, dst, nullptr);
    else
        SDL_BlitScaled(src, nullptr, dst, nullptr);
    SDL_FreeSurface(src);
    SDL_UpdateWindowSurface(win_);
    dirty_ = false;
    last_present_ = SDL_GetTicks();
    ++presents_;
}

void SdlHost::markDirty() {
    dirty_ = true;
    if (SDL_GetTicks() - last_present_ >= kFrameMs) present();
}

void SdlHost::presentNow() {
    if (dirty_) present();
}

void SdlHost::take(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED: dirty_ = true; break;  // show the picture again
            case SDL_WINDOWEVENT_FOCUS_LOST:
                for (unsigned char& k : keys_) k = 0;  // keys released elsewhere
                break;
            default: break;
        }
    }
    // SDL's modifier state is already that after the last event pumped; the
    // modifiers that go with text and mouse events come from the key events
    // taken before them.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) cur_mods_ = sdlHostMods(e.key.keysym.mod);
    SdlTranslateContext ctx;
    ctx.mods = cur_mods_;
    // The text a key-down types is queued with it: look at it, so that a
    // character typed with AltGr is taken as that character, not as Alt.
    SDL_Event text{};
    if (e.type == SDL_KEYDOWN &&
        SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
        ctx.text_after = text.text.text;
    if (e.type == SDL_TEXTINPUT) {
        ctx.altgr_text = altgr_text_;
        altgr_text_ = false;
    }
    if (e.type == SDL_KEYDOWN) altgr_text_ = sdlAltGrText(e.key.keysym, ctx.text_after);
    if (win_) SDL_GetWindowSize(win_, &ctx.window_w, &ctx.window_h);
    HostEvent out[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    int n = translateSdlEvent(e, ctx, out, int(SDL_TEXTINPUTEVENT_TEXT_SIZE));
    for (int k = 0; k < n; ++k)
        if (queue_.size() < kQueueMax) queue_.push_back(out[k]);
}

void SdlHost::pump() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    last_pump_ = std::chrono::steady_clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) take(e);
}

bool SdlHost::deliver(HostEvent& ev) {
    if (queue_.empty()) return false;
    ev = queue_.front();
    queue_.pop_front();
    if (ev.vk >= 0 && ev.vk < 256) {
        if (ev.kind == HostEvent::KeyDown) keys_[ev.vk] = 1;
        if (ev.kind == HostEvent::KeyUp) keys_[ev.vk] = 0;
    }
    return true;
}

bool SdlHost::pollEvent(HostEvent& ev) {
    if (deliver(ev)) return true;
    if (std::chrono::steady_clock::now() - last_pump_ < kPumpInterval) return false;
    pump();
    return deliver(ev);
}

bool SdlHost::waitEvent(HostEvent& ev, int timeout_ms) {
    // A stream of events must not hold the picture back for long: present
    // at the frame rate even when an event is at hand, always before blocking.
    if (dirty_ && SDL_GetTicks() - last_present_ >= kFrameMs) present();
    if (deliver(ev)) return true;
    pump();
    if (deliver(ev)) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (timeout_ms > 0) SDL_Delay(Uint32(timeout_ms));
        return false;
    }
    const std::uint32_t start = SDL_GetTicks();
    for (;;) {
        if (dirty_) present();
        SDL_Event e;
        int got;
        if (timeout_ms < 0) {
            got = SDL_WaitEvent(&e);
        } else {
            std::uint32_t spent = SDL_GetTicks() - start;
            if (spent >= std::uint32_t(timeout_ms)) return false;
            got = SDL_WaitEventTimeout(&e, int(std::uint32_t(timeout_ms) - spent));
        }
        if (got) {
            take(e);
            pump();
            if (deliver(ev)) return true;
        }
    }
}

void SdlHost::sleepMs(int ms) {
    if (dirty_) present();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (ms > 0) SDL_Delay(Uint32(ms));
        return;
    }
    const std::uint32_t start = SDL_GetTicks();
    for (;;) {
        std::uint32_t spent = SDL_GetTicks() - start;
        if (ms <= 0 || spent >= std::uint32_t(ms)) break;
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, int(std::uint32_t(ms) - spent))) take(e);
        if (dirty_) present();
    }
    pump();
}

void SdlHost::mousePosition(int& x, int& y) const {
    x = 0;
    y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetMouseState(&x, &y);
}

void SdlHost::warpMouse(int x, int y) {
    if (win_) SDL_WarpMouseInWindow(win_, x, y);
}

bool SdlHost::pointerInWindow() const {
    return win_ && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetMouseFocus() == win_;
}

void SdlHost::setPointerShape(int shape) {
    static const SDL_SystemCursor kShapes[8] = {
        SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,  SDL_SYSTEM_CURSOR_WAIT,
        SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_SIZENS,    SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_ARROW,
    };
    if (shape < 0 || shape > 7 || shape == cursor_shape_ || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (!cursors_[shape]) cursors_[shape] = SDL_CreateSystemCursor(kShapes[shape]);
    if (cursors_[shape]) SDL_SetCursor(cursors_[shape]);
    cursor_shape_ = shape;
}

void SdlHost::beep() {
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

void SdlHost::messageBox(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", cp1252ToUtf8(caption).c_str(), cp1252ToUtf8(text).c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, cp1252ToUtf8(caption).c_str(), cp1252ToUtf8(text).c_str(),
                             win_);
}

void SdlHost::exitProcess(int code) {
    if (dirty_) present();
    std::fflush(nullptr);
    if (win_) SDL_DestroyWindow(win_);
    win_ = nullptr;
    SDL_Quit();
    quit_done_ = true;
    std::exit(code);
}

unsigned long SdlHost::nativeWindowId() const {
    if (!win_) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win_, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

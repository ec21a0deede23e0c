#pragma once
// The host: what stands in for the windowing system.  One window with a
// 32-bit framebuffer, a stream of raw input events, a millisecond clock,
// bell, message box and process exit.  Two implementations: the SDL2 window
// (platform/sdl/) and the headless host (platform/headless.h) that tests drive.
//
// Raw key events carry the windowing system's virtual-key numbers (VK_*),
// and character events carry what a key produced as text, the way a key-down
// message and its translated character message arrive.  The SDL host
// synthesises the control characters (Enter 13, Esc 27, Backspace 8, Tab 9,
// Ctrl+letter 1-26) that SDL sends no text for.  The screen library turns
// these into the program's key codes.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Pixels are 0x00RRGGBB, row-major, pitch = width.
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> px;
    void resize(int w, int h) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        px.assign(std::size_t(width) * std::size_t(height), 0u);
    }
    std::uint32_t* row(int y) { return px.data() + std::size_t(y) * std::size_t(width); }
    std::uint32_t& at(int x, int y) { return px[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    std::uint32_t at(int x, int y) const {
        return px[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Modifier bits of key and mouse events.
enum HostMod : unsigned {
    kModShift = 1,
    kModCtrl = 2,
    kModAlt = 4,
};

struct HostEvent {
    enum Kind {
        None,
        KeyDown,     // vk, mods, repeat; system = true when Alt is held or the key is F10 (a "system key")
        KeyUp,       // vk, mods
        Char,        // ch: byte of the produced character (code page 1252, never 0), mods; system with Alt
        MouseMove,   // x, y, mods
        MouseDown,   // button 1 left, 2 middle, 3 right; x, y
        MouseUp,     // button; x, y
        Expose,      // the window must be redrawn
        Resize,      // the client area became w x h pixels (x = w, y = h); minimised when button = 1
        CloseRequest // the user closes the window from its frame
    };
    Kind kind = None;
    int vk = 0;
    int ch = 0;
    unsigned mods = 0;
    bool system = false;
    bool repeat = false;
    int button = 0;
    int x = 0;
    int y = 0;
    std::uint32_t time_ms = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // Window.  openWindow creates the window on first use (false when it
    // cannot be created) or re-shows a hidden one; the client area is w x h.
    virtual bool openWindow(int w, int h, int x, int y) = 0;
    virtual void setClientSize(int w, int h) = 0;
    virtual void moveWindow(int x, int y) = 0;  // -1 keeps a coordinate, 0 centres
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    virtual bool windowShown() const = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void screenSize(int& w, int& h) const = 0;  // the display's size in pixels

    // Drawing surface of the client area.  Draw into it, then markDirty();
    // the host presents it when it gets the chance (never more than about 60
    // times a second, never from inside pollEvent).
    virtual Framebuffer& framebuffer() = 0;
    virtual void markDirty() = 0;
    virtual void presentNow() = 0;  // present at once if dirty (waits, explicit flushes)

    // Input.  pollEvent returns false at once when nothing is waiting;
    // waitEvent waits up to timeout_ms (negative: for ever) for one.
    virtual bool pollEvent(HostEvent& ev) = 0;
    virtual bool waitEvent(HostEvent& ev, int timeout_ms) = 0;
    virtual bool keyDown(int vk) const = 0;  // current state of a virtual key
    virtual void mousePosition(int& x, int& y) const = 0;  // last known, in client pixels
    // False when the pointer lies outside the window (mousePosition is then
    // where it was last seen inside).
    virtual bool pointerInWindow() const { return true; }
    virtual void warpMouse(int x, int y) = 0;
    virtual void setPointerShape(int shape) = 0;  // 0 arrow, 1 cross-hair, 2 I-beam, 3 hourglass, ...
    virtual bool mousePresent() const = 0;

    // Time: milliseconds since the host started; sleeps go through the host
    // so that the headless host can run on fake time.
    virtual std::uint32_t ticks() const = 0;
    virtual void sleepMs(int ms) = 0;
    // The calendar time (seconds since 1970) that dates and clock texts show.
    virtual std::time_t timeOfDay() const { return std::time(nullptr); }

    // Bell, message box, process end.
    virtual void beep() = 0;
    virtual void messageBox(const std::string& caption, const std::string& text) = 0;
    [[noreturn]] virtual void exitProcess(int code) = 0;
};

// The one host of the process.  The program's entry point installs the SDL
// host; tests install a HeadlessHost.  hostInstance() aborts when none is set.
Host& hostInstance();
void setHost(Host* h);
bool haveHost();

// Windows virtual-key numbers used by the key translation.
namespace VK {
inline constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11,
                     Menu = 0x12, Pause = 0x13, Capital = 0x14, Escape = 0x1B, Space = 0x20,
                     Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26,
                     Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E, Numpad0 = 0x60,
                     Multiply = 0x6A, Add = 0x6B, Separator = 0x6C, Subtract = 0x6D,
                     Decimal = 0x6E, Divide = 0x6F, F1 = 0x70, F24 = 0x87, NumLock = 0x90,
                     Scroll = 0x91;
// Letters 'A'..'Z' are 0x41..0x5A and digits '0'..'9' are 0x30..0x39.
}  // namespace VK

/*
 * Keeps the process-wide host pointer and implements a host with no real window, driven by a queue
 * of scripted events and a simulated clock. The key, text and mouse helpers append time-stamped
 * events. pollEvent and waitEvent hand them out through take, which also brings the key table,
 * pointer position and clock up to date. Waiting never sleeps; it moves the clock instead.
 */
#include "platform/headless.h"

#include <cstdio>
#include <cstdlib>

namespace {
// The host in use: installed by setHost (the window host at start-up, a
// headless host in tests), like the function tables of the map.
Host* g_host = nullptr;
}

Host& hostInstance() {
    if (!g_host) {
        std::fprintf(stderr, "no host installed\n");
        std::abort();
    }
    return *g_host;
}
// Only the pointer is stored, so the host must outlive its use here.
void setHost(Host* h) { g_host = h; }
bool haveHost() { return g_host != nullptr; }

HeadlessHost::HeadlessHost(int screen_w, int screen_h) : screen_w_(screen_w), screen_h_(screen_h) {}

bool HeadlessHost::openWindow(int w, int h, int x, int y) {
    if (fail_create) return false;
    created_ = true;
    shown_ = true;
    if (w != fb_.width || h != fb_.height) fb_.resize(w, h);
    // Comes after the resize because centring uses the framebuffer's size.
    moveWindow(x, y);
    return true;
}

void HeadlessHost::setClientSize(int w, int h) {
    if (w != fb_.width || h != fb_.height) fb_.resize(w, h);
}

void HeadlessHost::moveWindow(int x, int y) {
    // On each axis 0 centres and -1 keeps the old position: a 640-pixel screen and a 320-pixel
    // framebuffer give 160.
    if (x == 0) x = (screen_w_ - fb_.width) / 2;
    if (y == 0) y = (screen_h_ - fb_.height) / 2;
    if (x != -1) win_x = x;
    if (y != -1) win_y = y;
}

void HeadlessHost::push(const HostEvent& ev) {
    HostEvent e = ev;
    // Replaces any time the caller set in the event.
    e.time_ms = now_ms_;
    queue_.push_back(e);
}

void HeadlessHost::pushAt(std::uint32_t at_ms, const HostEvent& ev) {
    HostEvent e = ev;
    e.time_ms = at_ms;
    // Events are not sorted by time; they come out in the order they were queued.
    queue_.push_back(e);
}

HostEvent HeadlessHost::mouse(HostEvent::Kind kind, int x, int y, int button) {
    HostEvent e;
    e.kind = kind;
    e.button = kind == HostEvent::MouseMove ? 0 : button;
    e.x = x;
    e.y = y;
    return e;
}

// The queue must not be empty. The callback runs last, so it sees the event removed and the host's
// state updated.
void HeadlessHost::take(HostEvent& ev) {
    ev = queue_.front();
    queue_.pop_front();
    if (ev.kind == HostEvent::KeyDown && ev.vk >= 0 && ev.vk < 256) keys_[ev.vk] = 1;
    if (ev.kind == HostEvent::KeyUp && ev.vk >= 0 && ev.vk < 256) keys_[ev.vk] = 0;
    if (ev.kind == HostEvent::MouseMove || ev.kind == HostEvent::MouseDown ||
        ev.kind == HostEvent::MouseUp) {
        mouse_x_ = ev.x;
        mouse_y_ = ev.y;
    }
    // An event stamped in the past leaves the clock alone, so time never runs backwards here.
    if (ev.time_ms > now_ms_) now_ms_ = ev.time_ms;
    if (on_take) on_take(ev);
}

bool HeadlessHost::pollEvent(HostEvent& ev) {
    if (!arrived()) return false;
    take(ev);
    return true;
}

bool HeadlessHost::waitEvent(HostEvent& ev, int timeout_ms) {
    if (queue_.empty()) {
        // A negative timeout means no limit. With nothing queued such a wait could never end, so
        // it throws or returns false.
        if (timeout_ms < 0) {
            if (throw_when_starved)
                throw std::runtime_error(
                    "headless host: waiting for an event that the script does not hold");
            return false;
        }
        now_ms_ += std::uint32_t(timeout_ms);
        return false;
    }
    const std::uint32_t due = queue_.front().time_ms;
    // Testing due > now_ms_ first keeps the unsigned difference from wrapping. At time 100 with an
    // event due at 150, a timeout of 20 moves the clock to 120 and returns false; a further 30
    // delivers the event.
    if (timeout_ms >= 0 && due > now_ms_ && due - now_ms_ > std::uint32_t(timeout_ms)) {
        now_ms_ += std::uint32_t(timeout_ms);
        return false;
    }
    take(ev);  // the clock moves on to the event's time
    return true;
}

bool HeadlessHost::keyDown(int vk) const { return vk >= 0 && vk < 256 && keys_[vk] != 0; }

void HeadlessHost::warpMouse(int x, int y) {
    // Moves the pointer directly, without queuing a MouseMove.
    mouse_x_ = x;
    mouse_y_ = y;
    pointer_in_window = true;
}

void HeadlessHost::exitProcess(int code) {
    exit_code = code;
    // Unwinds to whoever catches HostExit instead of ending the process, with exit_code already
    // set.
    throw HostExit(code);
}

void HeadlessHost::pressKey(int vk, int ch, unsigned mods) { pressKeyAt(now_ms_, vk, ch, mods); }

void HeadlessHost::pressKeyAt(std::uint32_t at_ms, int vk, int ch, unsigned mods) {
    HostEvent d;
    d.kind = HostEvent::KeyDown;
    d.vk = vk;
    d.mods = mods;
    d.system = (mods & kModAlt) != 0 || vk == VK::F1 + 9;  // Alt keys and F10 are system keys
    pushAt(at_ms, d);
    // A ch of 0 queues no Char, just the key going down and up.
    if (ch != 0) {
        HostEvent c;
        c.kind = HostEvent::Char;
        c.ch = ch;
        c.mods = mods;
        c.system = (mods & kModAlt) != 0;
        pushAt(at_ms, c);
    }
    HostEvent u = d;
    u.kind = HostEvent::KeyUp;
    pushAt(at_ms, u);
}

void HeadlessHost::typeText(const std::string& text) { typeTextAt(now_ms_, text); }

void HeadlessHost::typeTextAt(std::uint32_t at_ms, const std::string& text) {
    for (unsigned char c : text) {
        int vk = 0;
        unsigned mods = 0;
        // Letters use their capital's code as key: 'a' gives 65, the same as 'A', which adds
        // Shift.
        if (c >= 'a' && c <= 'z') vk = c - 'a' + 'A';
        else if (c >= 'A' && c <= 'Z') { vk = c; mods = kModShift; }
        else if (c >= '0' && c <= '9') vk = c;
        else if (c == ' ') vk = VK::Space;
        else vk = 0xBA;  // some punctuation key; the character is what counts
        pressKeyAt(at_ms, vk, c, mods);
    }
}

// Taking either event also sets the pointer position, so no moveMouse is needed first.
void HeadlessHost::click(int x, int y, int button) {
    HostEvent e;
    e.kind = HostEvent::MouseDown;
    e.button = button;
    e.x = x;
    e.y = y;
    push(e);
    e.kind = HostEvent::MouseUp;
    push(e);
}

void HeadlessHost::moveMouse(int x, int y) {
    HostEvent e;
    e.kind = HostEvent::MouseMove;
    e.x = x;
    e.y = y;
    push(e);
}

void HeadlessHost::requestClose() {
    HostEvent e;
    e.kind = HostEvent::CloseRequest;
    push(e);
}

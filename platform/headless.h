#pragma once
// Headless host: the window lives in memory, events come from a script, time
// is fake (sleeps advance the clock at once), and bell, message boxes, titles
// and the exit code are recorded for tests to read.
//
// Scripted clock: every queued event carries the fake time at which it
// arrives (push: now; pushAt: a later time).  An event is not seen before
// its time: pollEvent reports nothing, and a wait advances the clock to the
// event's time when that lies within its timeout (otherwise by the timeout).
// Events arrive in the order they were queued.
#include <deque>
#include <functional>
#include <stdexcept>

#include "platform/host.h"

// Thrown by HeadlessHost::exitProcess so that a test can catch the end of the
// "process" and read its code.
struct HostExit : std::runtime_error {
    int code;
    explicit HostExit(int c) : std::runtime_error("process exit"), code(c) {}
};

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(int screen_w = 1280, int screen_h = 1024);

    bool openWindow(int w, int h, int x, int y) override;
    void setClientSize(int w, int h) override;
    void moveWindow(int x, int y) override;
    void showWindow() override { shown_ = created_; }
    void hideWindow() override { shown_ = false; }
    bool windowShown() const override { return shown_; }
    void setTitle(const std::string& t) override { titles.push_back(t); }
    void screenSize(int& w, int& h) const override {
        w = screen_w_;
        h = screen_h_;
    }
    Framebuffer& framebuffer() override { return fb_; }
    void markDirty() override { ++dirty_marks; }
    void presentNow() override { ++presents; }

    bool pollEvent(HostEvent& ev) override;
    bool waitEvent(HostEvent& ev, int timeout_ms) override;
    bool keyDown(int vk) const override;
    void mousePosition(int& x, int& y) const override {
        x = mouse_x_;
        y = mouse_y_;
    }
    void warpMouse(int x, int y) override;
    bool pointerInWindow() const override { return pointer_in_window; }
    void setPointerShape(int shape) override { pointer_shape = shape; }
    bool mousePresent() const override { return mouse_present; }

    std::uint32_t ticks() const override { return now_ms_; }
    // A fixed calendar time, so that a picture with a date or a clock in it
    // comes out the same however long a test runs.
    std::time_t timeOfDay() const override { return fixed_time; }
    void sleepMs(int ms) override {
        if (ms > 0) now_ms_ += std::uint32_t(ms);
    }

    void beep() override { ++bells; }
    void messageBox(const std::string& caption, const std::string& text) override {
        message_boxes.push_back(caption + ": " + text);
    }
    [[noreturn]] void exitProcess(int code) override;

    // --- scripting (tests) ---
    void push(const HostEvent& ev);  // queue a raw event (time stamped with the fake clock)
    // Queue a raw event that arrives when the fake clock reaches at_ms (not
    // before the events queued ahead of it).
    void pushAt(std::uint32_t at_ms, const HostEvent& ev);
    // A key as the SDL host would deliver it: key-down, then its character
    // (ch 0 = the key makes no character), then key-up.
    void pressKey(int vk, int ch = 0, unsigned mods = 0);
    void typeText(const std::string& text);  // printable characters, one key each
    // The same keys arriving when the fake clock reaches at_ms (pushAt): a
    // program that only polls does not see them before, one that waits does.
    void pressKeyAt(std::uint32_t at_ms, int vk, int ch = 0, unsigned mods = 0);
    void typeTextAt(std::uint32_t at_ms, const std::string& text);
    void click(int x, int y, int button = 1);
    void moveMouse(int x, int y);
    // A mouse event of the given kind (MouseDown, MouseUp, MouseMove) at
    // client pixel (x, y), for push and pushAt (drags, held buttons).
    static HostEvent mouse(HostEvent::Kind kind, int x, int y, int button = 1);
    void requestClose();
    void advance(std::uint32_t ms) { now_ms_ += ms; }
    std::size_t pending() const { return queue_.size(); }  // queued, arrived or not
    // When the script runs dry, waitEvent with an infinite timeout would hang:
    // it throws instead, naming the wait, so a test that forgets a key fails.
    bool throw_when_starved = true;
    std::time_t fixed_time = 1780000000;  // the calendar time timeOfDay reports (May 2026)
    // Called with each event as the program takes it from the script, before
    // the program sees it: a test looks at the window as it stands while the
    // program waits (a rubber band half-way through a drag).
    std::function<void(const HostEvent&)> on_take;

    std::vector<std::string> titles;
    std::vector<std::string> message_boxes;
    int bells = 0;
    int presents = 0;
    int dirty_marks = 0;
    int pointer_shape = 0;
    bool mouse_present = true;
    bool pointer_in_window = true;  // a warp brings the pointer into the window
    bool fail_create = false;  // make the next openWindow fail
    int exit_code = -1;        // set by exitProcess
    int win_x = -1, win_y = -1;

private:
    bool arrived() const { return !queue_.empty() && queue_.front().time_ms <= now_ms_; }
    void take(HostEvent& ev);
    int screen_w_, screen_h_;
    bool created_ = false;
    bool shown_ = false;
    Framebuffer fb_;
    std::deque<HostEvent> queue_;
    std::uint32_t now_ms_ = 0;
    int mouse_x_ = 0, mouse_y_ = 0;
    unsigned char keys_[256] = {};
};

// Installs a HeadlessHost for the lifetime of the object (tests).
class ScopedHeadlessHost {
public:
    explicit ScopedHeadlessHost(int screen_w = 1280, int screen_h = 1024) : host(screen_w, screen_h) {
        setHost(&host);
    }
    ~ScopedHeadlessHost() { setHost(nullptr); }
    HeadlessHost host;
};

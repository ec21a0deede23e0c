#pragma once
// Messages of the line-shape physics.  They go to the message row through the
// shell's error-message routine (bell, 1.5 s); the shell installs that routine
// as the handler at start-up.  Without a handler the text goes to stderr.
// Tests install a handler that records the texts.

using PhysMsgHandler = void (*)(const char* text);

// PHYMSG: what the messages keep between calls: the texts shown once since
// the last physRearmMessages, and whether messages are shown once
// (PhysOnceScope).  resetPhymsg gives the start values (the handler stays).
struct PhymsgBlock {
    static constexpr int kMaxShown = 32;
    const char* SHOWN[kMaxShown] = {};
    int NSHOWN = 0;
    bool ONCE = false;
};
extern PhymsgBlock PHYMSG;
void resetPhymsg();

// Installs the handler (nullptr restores the stderr default).
void physSetMessageHandler(PhysMsgHandler h);

// Shows one error message.
void physMessage(const char* text);

// Shows a message that an evaluation loop may hit again and again: each
// distinct text is shown once until physRearmMessages is called.  The model
// set-up rearms at the start of every evaluation run (a fit, the Flash
// explorer), so a warning from inside the summations appears once per run
// instead of once per direction, site and spectrum.
void physMessageOnce(const char* text);
void physRearmMessages();

// While an instance lives, physMessage behaves as physMessageOnce: for a
// routine whose own messages an evaluation loop would repeat (the texture
// grid rebuilt at every global evaluation).
class PhysOnceScope {
public:
    PhysOnceScope();
    ~PhysOnceScope();
    PhysOnceScope(const PhysOnceScope&) = delete;
    PhysOnceScope& operator=(const PhysOnceScope&) = delete;

private:
    bool prev_;
};

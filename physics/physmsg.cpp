/*
 * Sends each text to the handler or stderr, first checking it against a table of texts already
 * shown when repeats are to be dropped.
 */
#include "physics/physmsg.h"

#include <cstdio>
#include <cstring>

PhymsgBlock PHYMSG;

void resetPhymsg() { PHYMSG = PhymsgBlock{}; }

namespace {
PhysMsgHandler gHandler = nullptr;  // installed at start-up (a function table of the map)
}  // namespace

void physSetMessageHandler(PhysMsgHandler h) { gHandler = h; }

namespace {
void show(const char* text) {
    if (gHandler)
        gHandler(text);
    else
        std::fprintf(stderr, "%s\n", text);
}
}  // namespace

void physMessage(const char* text) {
    if (PHYMSG.ONCE)
        physMessageOnce(text);
    else
        show(text);
}

void physMessageOnce(const char* text) {
    for (int i = 0; i < PHYMSG.NSHOWN; ++i)
        if (PHYMSG.SHOWN[i] == text || std::strcmp(PHYMSG.SHOWN[i], text) == 0) return;
    // Stores the pointer, not a copy, so the text must stay valid until rearming. With 32 stored,
    // a further new text shows every time.
    if (PHYMSG.NSHOWN < PhymsgBlock::kMaxShown) PHYMSG.SHOWN[PHYMSG.NSHOWN++] = text;
    show(text);
}

void physRearmMessages() { PHYMSG.NSHOWN = 0; }

PhysOnceScope::PhysOnceScope() : prev_(PHYMSG.ONCE) { PHYMSG.ONCE = true; }
// Restoring the saved value keeps an enclosing scope in force.
PhysOnceScope::~PhysOnceScope() { PHYMSG.ONCE = prev_; }

#include "physics/physmsg.h"

#include <cstdio>
#include <cstring>

namespace {
PhysMsgHandler gHandler = nullptr;
constexpr int kMaxOnce = 32;
const char* gShown[kMaxOnce] = {};
int gNumShown = 0;
bool gOnceMode = false;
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
    if (gOnceMode)
        physMessageOnce(text);
    else
        show(text);
}

void physMessageOnce(const char* text) {
    for (int i = 0; i < gNumShown; ++i)
        if (gShown[i] == text || std::strcmp(gShown[i], text) == 0) return;
    if (gNumShown < kMaxOnce) gShown[gNumShown++] = text;
    show(text);
}

void physRearmMessages() { gNumShown = 0; }

PhysOnceScope::PhysOnceScope() : prev_(gOnceMode) { gOnceMode = true; }
PhysOnceScope::~PhysOnceScope() { gOnceMode = prev_; }

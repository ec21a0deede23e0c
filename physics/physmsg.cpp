#include "physics/physmsg.h"

#include <cstdio>
#include <cstring>

namespace {
PhysMsgHandler gHandler = nullptr;
constexpr int kMaxOnce = 8;
const char* gShown[kMaxOnce] = {};
int gNumShown = 0;
}  // namespace

void physSetMessageHandler(PhysMsgHandler h) { gHandler = h; }

void physMessage(const char* text) {
    if (gHandler)
        gHandler(text);
    else
        std::fprintf(stderr, "%s\n", text);
}

void physMessageOnce(const char* text) {
    for (int i = 0; i < gNumShown; ++i)
        if (gShown[i] == text || std::strcmp(gShown[i], text) == 0) return;
    if (gNumShown < kMaxOnce) gShown[gNumShown++] = text;
    physMessage(text);
}

void physRearmMessages() { gNumShown = 0; }

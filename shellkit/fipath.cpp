#include "shellkit/fipath.h"

#include "blocks/shellblk.h"

namespace {
char pathSep() {
    char c = CFGPTH.PATHSEP(1);
    return c == ' ' ? '/' : c;
}
}  // namespace

void FIPATH(std::string_view full, FTextRef path, int4& lpath) {
    const int l = lenTrim(full);
    const char sep = pathSep();
    for (int i = l; i >= 1; --i) {
        if (full[std::size_t(i - 1)] == sep) {
            path = full.substr(0, std::size_t(i));
            lpath = i;
            return;
        }
    }
    if (full.size() >= 2 && full[1] == ':') {
        path = full.substr(0, 2);
        lpath = 2;
        return;
    }
    path = "";
    lpath = 0;
}

std::string_view fileNamePart(std::string_view full) {
    char buf[1];
    int4 lpath = 0;
    FIPATH(full, FTextRef(buf, 1), lpath);
    const int l = lenTrim(full);
    if (lpath >= l) return {};
    return full.substr(std::size_t(lpath), std::size_t(l - lpath));
}

/*
 * Splits path names and checks file names typed by a person. FIPATH finds the directory part, and
 * fileNamePart uses only the length it reports. typedFileName refuses on unusable characters
 * first, then on a cut entry, and only then expands the home directory and measures the result;
 * its short form takes both counts from the last GETS field.
 */
#include "shellkit/fipath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "blocks/shellblk.h"
#include "shellkit/geti.h"

namespace {
char pathSep() {
    char c = CFGPTH.PATHSEP(1);
    return c == ' ' ? '/' : c;
}
}  // namespace

void FIPATH(std::string_view full, FTextRef path, int4& lpath) {
    const int l = lenTrim(full);
    const char sep = pathSep();
    // Scanning from the end finds the last separator: "/a/b.dat" gives path "/a/" and lpath 3.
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
    // Only lpath matters here, so a one-character buffer is enough for the path text. The result
    // is a view into full and lives no longer than its characters.
    char buf[1];
    int4 lpath = 0;
    FIPATH(full, FTextRef(buf, 1), lpath);
    const int l = lenTrim(full);
    if (lpath >= l) return {};
    return full.substr(std::size_t(lpath), std::size_t(l - lpath));
}

std::string expandHome(std::string_view name) {
    const std::string n(trimRight(name));
    if (n.empty() || n[0] != '~') return n;
    const std::size_t slash = n.find('/');
    const std::string user = n.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string rest = slash == std::string::npos ? std::string() : n.substr(slash);
    std::string home;
    if (user.empty()) {
        const char* h = std::getenv("HOME");
        if (h && *h) {
            home = h;
        } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
            home = pw->pw_dir;
        }
    } else if (const passwd* pw = ::getpwnam(user.c_str()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) return n;
    // The home without trailing separators: "~/x" under "/" is "/x".
    while (!home.empty() && home.back() == '/') home.pop_back();
    const std::string full = home + rest;
    // With home "/" and the name "~" the loop above empties home and rest is blank, so the root is
    // put back.
    return full.empty() ? std::string("/") : full;
}

TypedName typedFileName(std::string_view typed, int outside, int beyond, int capacity,
                        int room) {
    TypedName t;
    const std::string_view s = trimRight(typed);
    bool ascii = outside <= 0;
    for (char c : s) ascii = ascii && c >= 32 && c <= 126;
    if (!ascii) {
        t.why = "File names take ASCII characters only; name not used.";
        return t;
    }
    if (beyond > 0) {
        t.why = "Name longer than " + std::to_string(capacity) + " characters; name not used.";
        return t;
    }
    const std::string full = expandHome(s);
    // The length is measured after expansion, since a short "~/x" can outgrow the field it goes
    // back into.
    if (int(full.size()) > (room < 0 ? capacity : room)) {
        t.why = "Name too long: " + full;
        return t;
    }
    t.name = full;
    return t;
}

TypedName typedFileName(std::string_view typed, int capacity, int room) {
    // Must run before another GETS, which overwrites both counts.
    return typedFileName(typed, getsDroppedChars(), getsCutChars(), capacity, room);
}

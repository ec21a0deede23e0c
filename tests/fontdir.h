// The stroke-font directory as the screen library's configuration field
// holds it.  The field has a fixed length; a longer directory (a checkout
// under a long path) is held open for the rest of the process and named
// through the process's descriptor of it, as the program's start-up does.
#pragma once

#include <fcntl.h>

#include <map>
#include <string>

#include "screenlib/text/zstate.h"

inline std::string fontDirField(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    if (static_cast<int>(dir.size()) <= gZConfig.chardir.len()) return dir;
    static std::map<std::string, int> held;  // directory -> descriptor, kept open
    auto it = held.find(dir);
    if (it == held.end())
        it = held.emplace(dir, ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)).first;
    if (it->second < 0) return dir;  // cut short: the tests that need it say so
    return "/proc/self/fd/" + std::to_string(it->second) + "/";
}

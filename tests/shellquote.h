// Quoting of words handed to /bin/sh by the tests (std::system, popen), so
// that paths with blanks, quotes or other shell characters stay one word.
#pragma once

#include <string>

// S as one shell word: wrapped in single quotes, each ' written as '\''.
inline std::string shq(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

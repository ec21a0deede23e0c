#pragma once
// Number conversion of typed and configured texts, in one place: the field
// editors, the configuration file and the screen-layout file all convert
// through these.  A text converts when the library's converter accepts it
// and, for reals, the result is finite.
#include <string_view>

#include "runtime/real.h"

// true and the value in X when S holds a finite real number; X unchanged otherwise.
bool shellToReal(std::string_view s, real& x);

// true and the value in N when S holds an integer in the 32-bit range; N unchanged otherwise.
bool shellToInt(std::string_view s, int& n);

#include <gtest/gtest.h>

#include "Lib1Dir/ranmar.h"
#include "screenlib/text/zosdirlist.h"

// The clock seeding takes hour, minute and second of the library's clock.
TEST(Rmarin, SeedsFromTheTimeOfDay) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int h0 = 0, m0 = 0, s0 = 0, h1 = 0, m1 = 0, s1 = 0;
        ZOsTime(h0, m0, s0);
        RANMAR_RESET();
        RMARIN();
        const real fromClock = RANMAR();
        ZOsTime(h1, m1, s1);
        if (h0 != h1 || m0 != m1 || s0 != s1) continue;  // the second changed meanwhile
        RANMAR_RESET();
        RMARIN_CLOCK(h0, m0, s0);
        EXPECT_EQ(RANMAR(), fromClock);
        return;
    }
    FAIL() << "the clock never held still for one call";
}

// The state the preparation plots keep from one call to the next: the reset
// gives what a fresh start has.
#include <gtest/gtest.h>

#include <vector>

#include "spectra/plotcall.h"

// After the reset no frame is remembered: the hard copy of the last plot
// does nothing (it would otherwise reach for the screen).
TEST(PrepPlotState, ResetForgetsTheLastFrame) {
    std::vector<real> v(5, 1.0f);
    LASTPLT.CALL.n = 5;
    LASTPLT.CALL.x = LASTPLT.CALL.y = LASTPLT.CALL.sig = v.data();
    resetLastplt();
    EXPECT_EQ(LASTPLT.CALL.n, 0);
    EXPECT_EQ(LASTPLT.CALL.x, nullptr);
    EXPECT_TRUE(LASTPLT.CALL.newFrame);
    printLastPlot();
}

// Time of one forward plus one backward real transform through the FFT
// adapter, for the lengths line-shape convolution uses.
#include "runtime/fftpack.h"

#include <chrono>
#include <cstdio>
#include <vector>

int main() {
    // FFTPACK needs 2n + 15 work elements, and 2 * 16384 + 15 = 32783 covers the longest length.
    static real wsave[32783];
    for (int n : {2048, 4096, 8192, 16384}) {
        std::vector<real> x(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t>(i)] = static_cast<real>(i % 17) - 8.0f;
        RFFTI(n, wsave);
        // Keeps the transformed points per length nearly constant: 9765 rounds for 2048, 1220 for
        // 16384.
        const int reps = 20000000 / n;
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < reps; ++r) {
            RFFTF(n, x.data(), wsave);
            RFFTB(n, x.data(), wsave);
            // The transform pair multiplies the data by n, so without this step the values would
            // overflow after some rounds.
            const real scale = 1.0f / static_cast<real>(n);
            for (real& v : x) v *= scale;
        }
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / reps;
        std::printf("length %5d: forward + backward + rescale %8.2f us\n", n, us);
    }
    return 0;
}

// Processor time of this thread: other load on a shared machine takes turns
// with the benchmark, which wall time would count and this does not.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>

struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

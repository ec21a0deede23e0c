/*
 * Provides standard optimisation problems as plain residual functions, with a table that pairs
 * each with its dimensions and start. Callers take the table from optProblems or one entry from
 * findProblem, then call res through its pointer.
 */
#pragma once
// Classic test problems of unconstrained and bound-constrained optimisation,
// as residual vectors r(x) (the objective is f = sum r_i^2 for the minimiser
// and F = 1/2 sum r_i^2 for the least-squares driver).
#include <cmath>
#include <string>
#include <vector>

// res reads n values and writes m, without checking either array. x0 has n entries.
struct OptProblem {
    const char* name;
    int n;                   // variables
    int m;                   // residuals
    std::vector<double> x0;  // standard starting point
    void (*res)(const double* x, double* r);
};

namespace optprobs {
// Zero at (1, 1). The start (-1.2, 1) gives residuals -4.4 and 2.2, so f = 24.2.
inline void rosenbrock(const double* x, double* r) {
    r[0] = 10.0 * (x[1] - x[0] * x[0]);
    r[1] = 1.0 - x[0];
}
// Zero at (5, 4), but there is also a local minimum with f near 48.98, where a correct run may
// end.
inline void freudensteinRoth(const double* x, double* r) {
    r[0] = -13.0 + x[0] + ((5.0 - x[1]) * x[1] - 2.0) * x[1];
    r[1] = -29.0 + x[0] + ((x[1] + 1.0) * x[1] - 14.0) * x[1];
}
// The last two residuals are squares, so their derivatives vanish at the solution, the origin, and
// the Jacobian is singular there.
inline void powellSingular(const double* x, double* r) {
    r[0] = x[0] + 10.0 * x[1];
    r[1] = std::sqrt(5.0) * (x[2] - x[3]);
    r[2] = (x[1] - 2.0 * x[2]) * (x[1] - 2.0 * x[2]);
    r[3] = std::sqrt(10.0) * (x[0] - x[3]) * (x[0] - x[3]);
}
inline void helicalValley(const double* x, double* r) {
    const double pi = 3.14159265358979323846;
    double th = std::atan(x[1] / x[0]) / (2.0 * pi);
    // atan covers just half a turn; the added 0.5 makes th the angle as a fraction of a full turn.
    // The start (-1, 0, 0) gives th = 0.5 and r[0] = -50.
    if (x[0] < 0.0) th += 0.5;
    r[0] = 10.0 * (x[2] - 10.0 * th);
    r[1] = 10.0 * (std::sqrt(x[0] * x[0] + x[1] * x[1]) - 1.0);
    r[2] = x[2];
}
// Zero at (1, 10, 1), and also wherever x[0] equals x[1] and x[2] is 0, so compare f rather than
// x.
inline void box3d(const double* x, double* r) {
    for (int i = 1; i <= 10; ++i) {
        double t = 0.1 * i;
        r[i - 1] =
            std::exp(-t * x[0]) - std::exp(-t * x[1]) - x[2] * (std::exp(-t) - std::exp(-10.0 * t));
    }
}
// Zero at (1, 1, 1, 1). The square roots turn into weights 90, 10 and 0.1 once squared.
inline void wood(const double* x, double* r) {
    r[0] = 10.0 * (x[1] - x[0] * x[0]);
    r[1] = 1.0 - x[0];
    r[2] = std::sqrt(90.0) * (x[3] - x[2] * x[2]);
    r[3] = 1.0 - x[2];
    r[4] = std::sqrt(10.0) * (x[1] + x[3] - 2.0);
    r[5] = (x[1] - x[3]) / std::sqrt(10.0);
}
// Zero at (1e6, 2e-6): the variables differ by a factor of 5e11, which tests scaling.
inline void brownBadlyScaled(const double* x, double* r) {
    r[0] = x[0] - 1.0e6;
    r[1] = x[1] - 2.0e-6;
    r[2] = x[0] * x[1] - 2.0;
}
// Zero at (3, 0.5).
inline void beale(const double* x, double* r) {
    r[0] = 1.5 - x[0] * (1.0 - x[1]);
    r[1] = 2.25 - x[0] * (1.0 - x[1] * x[1]);
    r[2] = 2.625 - x[0] * (1.0 - x[1] * x[1] * x[1]);
}
// Extended Rosenbrock in 20 variables: pairs (x_2k-1, x_2k).
inline void extRosenbrock(const double* x, double* r) {
    // The ten pairs are independent, so f at the start is 10 times 24.2, or 242.
    for (int k = 0; k < 10; ++k) {
        r[2 * k] = 10.0 * (x[2 * k + 1] - x[2 * k] * x[2 * k]);
        r[2 * k + 1] = 1.0 - x[2 * k];
    }
}
}  // namespace optprobs

inline const std::vector<OptProblem>& optProblems() {
    // Built on the first call and kept until the program ends, so pointers from findProblem stay
    // valid.
    static const std::vector<OptProblem> p = {
        {"rosenbrock", 2, 2, {-1.2, 1.0}, optprobs::rosenbrock},
        {"freudenstein_roth", 2, 2, {0.5, -2.0}, optprobs::freudensteinRoth},
        {"powell_singular", 4, 4, {3.0, -1.0, 0.0, 1.0}, optprobs::powellSingular},
        {"helical_valley", 3, 3, {-1.0, 0.0, 0.0}, optprobs::helicalValley},
        {"box3d", 3, 10, {0.0, 10.0, 20.0}, optprobs::box3d},
        {"wood", 4, 6, {-3.0, -1.0, -3.0, -1.0}, optprobs::wood},
        {"brown_badly_scaled", 2, 3, {1.0, 1.0}, optprobs::brownBadlyScaled},
        {"beale", 2, 3, {1.0, 1.0}, optprobs::beale},
        {"ext_rosenbrock",
         20,
         20,
         {-1.2, 1, -1.2, 1, -1.2, 1, -1.2, 1, -1.2, 1, -1.2, 1, -1.2, 1, -1.2, 1, -1.2, 1, -1.2, 1},
         optprobs::extRosenbrock},
    };
    return p;
}

// The name must match exactly, case included; an unknown one gives null.
inline const OptProblem* findProblem(const std::string& name) {
    for (const auto& p : optProblems())
        if (name == p.name) return &p;
    return nullptr;
}

/*
 * Updates a Cholesky factor in two calls: W7ZBF turns S and Y into the vectors W and Z, and L7UPD
 * folds them into the factor. L7UPD overwrites both vectors, so every further update needs new
 * ones.
 */
#include "Lib1Dir/w7zbf.h"

#include <cmath>

void W7ZBF(RVec L, int N, RVec S, RVec W, RVec Y, RVec Z) {
    const real eps = 0.1f;
    const real epsrt = std::sqrt(eps);
    L7TVM(N, W, L, S);
    real shs = D7TPR(N, W, W);
    real ys = D7TPR(N, Y, S);
    real cy, cs;
    // S must be nonzero, since shs is a divisor. For shs = 1 and ys = -0.8, theta is 0.9 / 1.8 =
    // 0.5, and the damped product is 0.5 * (-0.8) + 0.5 * 1 = 0.1.
    if (ys >= eps * shs) {
        cy = 1.0f / (std::sqrt(ys) * std::sqrt(shs));
        cs = 1.0f / shs;
    } else {
        real theta = (1.0f - eps) * shs / (shs - ys);
        cy = theta / (shs * epsrt);
        cs = (1.0f + (theta - 1.0f) / epsrt) / shs;
    }
    L7IVM(N, Z, L, Y);
    for (int i = 1; i <= N; ++i) Z(i) = cy * Z(i) - cs * W(i);
}

void L7UPD(RVec BETA, RVec GAMMA, RVec L, RVec LAMBDA, RVec LPLUS, int N, RVec W, RVec Z) {
    auto at = [](int i, int j) { return i * (i - 1) / 2 + j; };
    real nu = 1.0f;
    real eta = 0.0f;
    if (N > 1) {
        real s = 0.0f;
        for (int j = N - 1; j >= 1; --j) {
            s = s + W(j + 1) * W(j + 1);
            LAMBDA(j) = s;
        }
        for (int j = 1; j <= N - 1; ++j) {
            real wj = W(j);
            real a = nu * Z(j) - eta * wj;
            real theta = 1.0f + a * wj;
            real sj = a * LAMBDA(j);
            real lj = std::sqrt(theta * theta + a * sj);
            // Giving lj the sign opposite to theta keeps theta - lj from cancelling; diagonal
            // entries of LPLUS can therefore be negative.
            if (theta > 0.0f) lj = -lj;
            LAMBDA(j) = lj;
            real b = theta * wj + sj;
            GAMMA(j) = b * nu / lj;
            BETA(j) = (a - b * eta) / lj;
            nu = -nu / lj;
            eta = -(eta + (a * a) / (theta - lj)) / lj;
        }
    }
    LAMBDA(N) = 1.0f + (nu * Z(N) - eta * W(N)) * W(N);
    // Each entry of L is read before its LPLUS slot is written, which is what permits shared
    // storage.
    for (int j = N; j >= 1; --j) {
        real lj = LAMBDA(j);
        real ljj = L(at(j, j));
        LPLUS(at(j, j)) = lj * ljj;
        real wj = W(j);
        W(j) = ljj * wj;
        real zj = Z(j);
        Z(j) = ljj * zj;
        if (j < N) {
            real bj = BETA(j);
            real gj = GAMMA(j);
            for (int i = j + 1; i <= N; ++i) {
                real lij = L(at(i, j));
                LPLUS(at(i, j)) = lj * lij + bj * W(i) + gj * Z(i);
                W(i) = W(i) + lij * wj;
                Z(i) = Z(i) + lij * zj;
            }
        }
    }
}

/*
 * Factors a matrix and solves linear systems with the factors, beside two independent helpers for
 * powers and ln Gamma. SVDCMP reduces A to a diagonal W and a superdiagonal rv1, builds the
 * orthogonal factors in V and A from the stored reflections, then rotates rv1 away. SVBKSB takes
 * A, W and V as SVDCMP leaves them; tiny W values must be set to 0 between the two calls if they
 * are to be ignored.
 */
#include "Lib1Dir/svdcmp.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr int kMaxN = 100;
inline real sign(real a, real b) { return (b >= 0.0f) ? std::abs(a) : -std::abs(a); }
}  // namespace

void SVDCMP(FView2<real> A, int M, int N, int MP, int NP, FView1<real> W, FView2<real> V) {
    (void)MP;
    (void)NP;
    if (N < 1 || N > kMaxN || M < 1) return;
    Arr1<real, kMaxN> rv1;
    real g = 0.0f, scale = 0.0f, anorm = 0.0f;
    int l = 1;
    for (int i = 1; i <= N; ++i) {
        l = i + 1;
        // This is the superdiagonal entry left by row i - 1. rv1(1) comes out 0, which the
        // splitting search below relies on.
        rv1(i) = scale * g;
        g = 0.0f;
        real s = 0.0f;
        scale = 0.0f;
        if (i <= M) {
            for (int k = i; k <= M; ++k) scale = scale + std::abs(A(k, i));
            if (scale != 0.0f) {
                for (int k = i; k <= M; ++k) {
                    A(k, i) = A(k, i) / scale;
                    s = s + A(k, i) * A(k, i);
                }
                real f = A(i, i);
                // g takes the sign opposite to f so that f - g adds magnitudes and cannot cancel.
                // For a column (3, 4) scale is 7, f = 3/7, g = -5/7, h = -40/49, and W(i) becomes
                // 7 * (-5/7) = -5, the negated column length.
                g = -sign(std::sqrt(s), f);
                real h = f * g - s;
                A(i, i) = f - g;
                for (int j = l; j <= N; ++j) {
                    s = 0.0f;
                    for (int k = i; k <= M; ++k) s = s + A(k, i) * A(k, j);
                    f = s / h;
                    for (int k = i; k <= M; ++k) A(k, j) = A(k, j) + f * A(k, i);
                }
                for (int k = i; k <= M; ++k) A(k, i) = scale * A(k, i);
            }
        }
        W(i) = scale * g;
        g = 0.0f;
        s = 0.0f;
        scale = 0.0f;
        if (i <= M && i != N) {
            for (int k = l; k <= N; ++k) scale = scale + std::abs(A(i, k));
            if (scale != 0.0f) {
                for (int k = l; k <= N; ++k) {
                    A(i, k) = A(i, k) / scale;
                    s = s + A(i, k) * A(i, k);
                }
                real f = A(i, l);
                g = -sign(std::sqrt(s), f);
                real h = f * g - s;
                A(i, l) = f - g;
                // The tail of rv1 is scratch here; each entry gets its superdiagonal value when i
                // reaches it.
                for (int k = l; k <= N; ++k) rv1(k) = A(i, k) / h;
                for (int j = l; j <= M; ++j) {
                    s = 0.0f;
                    for (int k = l; k <= N; ++k) s = s + A(j, k) * A(i, k);
                    for (int k = l; k <= N; ++k) A(j, k) = A(j, k) + s * rv1(k);
                }
                for (int k = l; k <= N; ++k) A(i, k) = scale * A(i, k);
            }
        }
        // The largest row sum of the bidiagonal form is the yardstick for calling an entry
        // negligible later.
        anorm = std::max(anorm, std::abs(W(i)) + std::abs(rv1(i)));
    }
    // right-hand transformations
    for (int i = N; i >= 1; --i) {
        if (i < N) {
            if (g != 0.0f) {
                // g is still rv1(i + 1) from the previous pass. Dividing twice avoids forming A(i,
                // l) * g, which could underflow.
                for (int j = l; j <= N; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
                for (int j = l; j <= N; ++j) {
                    real s = 0.0f;
                    for (int k = l; k <= N; ++k) s = s + A(i, k) * V(k, j);
                    for (int k = l; k <= N; ++k) V(k, j) = V(k, j) + s * V(k, i);
                }
            }
            for (int j = l; j <= N; ++j) {
                V(i, j) = 0.0f;
                V(j, i) = 0.0f;
            }
        }
        V(i, i) = 1.0f;
        g = rv1(i);
        l = i;
    }
    // left-hand transformations
    for (int i = std::min(M, N); i >= 1; --i) {
        l = i + 1;
        g = W(i);
        for (int j = l; j <= N; ++j) A(i, j) = 0.0f;
        if (g != 0.0f) {
            g = 1.0f / g;
            for (int j = l; j <= N; ++j) {
                real s = 0.0f;
                for (int k = l; k <= M; ++k) s = s + A(k, i) * A(k, j);
                real f = (s / A(i, i)) * g;
                for (int k = i; k <= M; ++k) A(k, j) = A(k, j) + f * A(k, i);
            }
            for (int j = i; j <= M; ++j) A(j, i) = A(j, i) * g;
        } else {
            // With W(i) = 0 there is no reflection to apply, so the column becomes a unit vector
            // once 1 is added to its diagonal.
            for (int j = i; j <= M; ++j) A(j, i) = 0.0f;
        }
        A(i, i) = A(i, i) + 1.0f;
    }
    // diagonalisation of the bidiagonal form
    for (int k = N; k >= 1; --k) {
        for (int its = 1; its <= 30; ++its) {
            bool flag = true;
            int nm = 0;
            for (l = k; l >= 1; --l) {
                nm = l - 1;
                // Negligible means too small to change anorm when added. Because rv1(1) is 0,
                // finite data stop here at l = 1, before W(0) would be read.
                if (std::abs(rv1(l)) + anorm == anorm) {
                    flag = false;
                    break;
                }
                if (std::abs(W(nm)) + anorm == anorm) break;
            }
            if (flag) {
                // Here W(nm) is negligible but rv1(l) is not. Rotating column nm against columns
                // l..k removes the coupling; starting from c = 0 zeroes rv1(l) in the first step.
                real c = 0.0f, s = 1.0f;
                for (int i = l; i <= k; ++i) {
                    real f = s * rv1(i);
                    rv1(i) = c * rv1(i);
                    if (std::abs(f) + anorm == anorm) break;
                    g = W(i);
                    real h = std::sqrt(f * f + g * g);
                    W(i) = h;
                    h = 1.0f / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 1; j <= M; ++j) {
                        real y = A(j, nm);
                        real z = A(j, i);
                        A(j, nm) = y * c + z * s;
                        A(j, i) = -y * s + z * c;
                    }
                }
            }
            real z = W(k);
            if (l == k) {
                // Moving the sign into the column of V makes the singular value non-negative and
                // leaves the product U diag(W) V' unchanged.
                if (z < 0.0f) {
                    W(k) = -z;
                    for (int j = 1; j <= N; ++j) V(j, k) = -V(j, k);
                }
                break;
            }
            // The sweep below still runs after this message; then k moves on, without the sign
            // step above for this value.
            if (its == 30) std::fprintf(stderr, "in svdcmp, its=30 and no convergence.\n");
            real x = W(l);
            nm = k - 1;
            real y = W(nm);
            g = rv1(nm);
            real h = rv1(k);
            // The shift comes from the trailing 2 x 2 block. h and y are divisors, and the search
            // went past rv1(k) and W(k - 1) because neither was negligible.
            real f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0f * h * y);
            g = std::sqrt(f * f + 1.0f);
            f = ((x - z) * (x + z) + h * ((y / (f + sign(g, f))) - h)) / x;
            real c = 1.0f, s = 1.0f;
            // Each step makes one rotation from the right, recorded in V, and one from the left,
            // recorded in A, chasing the unwanted entry h down until it leaves the block.
            for (int j = l; j <= nm; ++j) {
                int i = j + 1;
                g = rv1(i);
                y = W(i);
                h = s * g;
                g = c * g;
                z = std::sqrt(f * f + h * h);
                rv1(j) = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = -x * s + g * c;
                h = y * s;
                y = y * c;
                for (int jj = 1; jj <= N; ++jj) {
                    x = V(jj, j);
                    z = V(jj, i);
                    V(jj, j) = x * c + z * s;
                    V(jj, i) = -x * s + z * c;
                }
                z = std::sqrt(f * f + h * h);
                W(j) = z;
                // When z is 0, f and h are both 0, so the c and s already at hand do as well as
                // another rotation.
                if (z != 0.0f) {
                    z = 1.0f / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = -s * g + c * y;
                for (int jj = 1; jj <= M; ++jj) {
                    y = A(jj, j);
                    z = A(jj, i);
                    A(jj, j) = y * c + z * s;
                    A(jj, i) = -y * s + z * c;
                }
            }
            rv1(l) = 0.0f;
            rv1(k) = f;
            W(k) = x;
        }
    }
}

// B is read completely into tmp before X is written, so X may share storage with B. An N outside
// the range leaves X unchanged.
void SVBKSB(FView2<real> U, FView1<real> W, FView2<real> V, int M, int N, int MP, int NP,
            FView1<real> B, FView1<real> X) {
    (void)MP;
    (void)NP;
    if (N < 1 || N > kMaxN) return;
    Arr1<real, kMaxN> tmp;
    for (int j = 1; j <= N; ++j) {
        real s = 0.0f;
        // Only an exact 0 is dropped; a tiny nonzero W(j) is still divided by and magnifies
        // rounding errors in B.
        if (W(j) != 0.0f) {
            for (int i = 1; i <= M; ++i) s = s + U(i, j) * B(i);
            s = s / W(j);
        }
        tmp(j) = s;
    }
    for (int j = 1; j <= N; ++j) {
        real s = 0.0f;
        for (int jj = 1; jj <= N; ++jj) s = s + V(j, jj) * tmp(jj);
        X(j) = s;
    }
}

// X = 2 with NP = 4 gives 1, 2, 4, 8; NP below 1 writes nothing.
void FPOLY(real X, FView1<real> P, int NP) {
    if (NP < 1) return;
    P(1) = 1.0f;
    for (int j = 2; j <= NP; ++j) P(j) = P(j - 1) * X;
}

real GAMMLN(real XX) {
    static const double cof[6] = {76.18009173,  -86.50532033,   24.01409822,
                                  -1.231739516, 0.120858003e-2, -0.536382e-5};
    // The series is written for Gamma(x + 1), hence the shift by one. XX must be positive: the
    // loop divides by XX, XX + 1 and so on.
    double x = static_cast<double>(XX) - 1.0;
    double tmp = x + 5.5;
    tmp = (x + 0.5) * std::log(tmp) - tmp;
    double ser = 1.0;
    for (double c : cof) {
        x = x + 1.0;
        ser = ser + c / x;
    }
    // For XX = 1, tmp is 0.5 ln 5.5 - 5.5 = -4.648 and ser is about 41.62, so the two parts cancel
    // to ln Gamma(1) = 0.
    return static_cast<real>(tmp + std::log(2.50662827465 * ser));
}

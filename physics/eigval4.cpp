/*
 * Solves a traceless Hermitian 4x4 eigenproblem in closed form. EIGVAL4 turns the ten coefficients
 * into a quartic, POLY4 splits it with a root from CUBIC, and EIGVEC4 takes the same coefficients
 * and those eigenvalues to build the vectors. The eigenvalue routines return no status, so a
 * failed closed form shows up only in EIGVEC4's IERR.
 */
#include "physics/eigval4.h"

#include <cmath>

namespace {
// Complex products written out: the library's operator* guards against
// infinities at a cost this hot path does not want.
inline cplx cmul(cplx a, cplx b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
inline cplx rmul(real a, cplx b) { return {a * b.real(), a * b.imag()}; }
inline real abs2(cplx a) { return a.real() * a.real() + a.imag() * a.imag(); }

// Real part of the principal cube root of re + i·im.
inline real cbrtRe(real re, real im) {
    // For re = im = 0 the logarithm is minus infinity and the exponential returns 0, so a triple
    // root needs no branch.
    const real rho = std::log(std::sqrt(re * re + im * im));
    const real phi = std::atan2(im, re);
    return std::exp(rho / 3.0f) * std::cos(phi / 3.0f);
}
}  // namespace

void EIGVAL4(const Coef10& C, Vec4& EV) {
    const real c1 = C(1), c2 = C(2), c3 = C(3), c4 = C(4), c5 = C(5);
    const real c6 = C(6), c7 = C(7), c8 = C(8), c9 = C(9), c10 = C(10);
    const real s34 = c3 * c3 + c4 * c4, s56 = c5 * c5 + c6 * c6;
    const real s78 = c7 * c7 + c8 * c8, s910 = c9 * c9 + c10 * c10;
    const real d34 = c3 * c3 - c4 * c4, d56 = c5 * c5 - c6 * c6;
    const real g1 = c7 * c9 + c8 * c10, g2 = c8 * c9 - c7 * c10;
    const real c1s = c1 * c1, c2s = c2 * c2;
    // Minus half the trace of H²; the quartic has no cubic term because H is traceless. With c2 =
    // 1 and the rest 0, p = -10, q = 0 and r = 9, whose roots are ±1 and ±3.
    const real p = -2.0f * (c1s + s34 + s56 + s910) - 10.0f * c2s - s78;
    const real q =
        2.0f * c1 * s78 - 16.0f * c2 * (c1 * c2 + c3 * c4 + c5 * c6) - 4.0f * (g1 * c4 - g2 * c6);
    const real r = 2.0f * s34 * s56 + 2.0f * (d34 + d56) * s910 + 4.0f * c1 * (g1 * c4 - g2 * c6) +
                   (2.0f * (s34 + s56 + s910) - s78) * c1s + s910 * s910 + d34 * d34 + d56 * d56 +
                   (c1s - c2s) * (c1s - 9.0f * c2s) -
                   8.0f * (c3 * c4 * c5 * c6 + (c3 * c4 + c5 * c6) * c1 * c2) -
                   6.0f * c2s * (s34 + s56 - s910 - 1.5f * s78) - 12.0f * c2 * (g1 * c3 - g2 * c5);
    POLY4(p, q, r, EV);
}

void POLY4(real P, real Q, real R, Vec4& X) {
    // y turns the quartic into a difference of two squares, hence two quadratics. For P = -10, Q =
    // 0, R = 9 it is 6, so s = 4, t = 4, u = 0 and X is 3, 1, -1, -3.
    const real y = CUBIC(-P, -4.0f * R, 4.0f * P * R - Q * Q);
    const real s2 = y - P;
    const real s = std::sqrt(s2);
    const real t = -2.0f * P - s2;
    // Q / s is undefined at s = 0; there u follows from y and R instead.
    const real u = (s <= 0.0f) ? 2.0f * std::sqrt(y * y - 4.0f * R) : -2.0f * Q / s;
    const real ra = std::sqrt(t + u);
    const real rb = std::sqrt(t - u);
    const real h = s / 2.0f, a = ra / 2.0f, b = rb / 2.0f;
    X(1) = h + a;
    X(2) = h - a;
    X(3) = b - h;
    X(4) = -h - b;
    for (int i = 1; i <= 4; ++i) {
        const real x = X(i);
        const real f = ((x * x + P) * x + Q) * x + R;
        const real fp = (2.0f * P + 4.0f * x * x) * x + Q;
        X(i) = (fp != 0.0f) ? x - f / fp : x;  // a flat spot (multiple root) keeps the root
    }
}

real CUBIC(real A, real B, real C3) {
    const real p = B - A * A / 3.0f;
    const real q = (2.0f * A * A - 9.0f * B) * A / 27.0f + C3;
    real d = -q * q / 4.0f - p * p * p / 27.0f;
    // Three real roots keep d at or above zero, but near a double root rounding can push it just
    // below, and the square root would give NaN.
    if (d < 0.0f) d = 0.0f;
    d = std::sqrt(d);
    // z2 is the conjugate of z1: the real parts of their principal cube roots
    // are the same number (the argument is odd, the cosine even), so it is
    // formed once.
    const real t1 = cbrtRe(-q / 2.0f, d);
    const real t2 = t1;
    // The argument lies in 0..pi, so a third of it has a cosine of at least 1/2: this is the
    // largest root.
    real y = t1 + t2 - A / 3.0f;
    const real f = ((y + A) * y + B) * y + C3;
    const real fp = (2.0f * A + 3.0f * y) * y + B;
    if (fp != 0.0f) y = y - f / fp;  // at a multiple root the step would divide by zero
    return y;
}

void EIGVEC4(const Coef10& C, const Vec4& EV, CMat4& Z, int4& IERR) {
    constexpr real kTol = 0.0001f;
    static const int pairs[6][3] = {{1, 2, 12}, {1, 3, 13}, {1, 4, 14},
                                    {2, 3, 23}, {2, 4, 24}, {3, 4, 34}};
    // The negated test also catches a NaN difference, which a plain "less than" would let through.
    for (const auto& pr : pairs)
        if (!(std::fabs(EV(pr[0]) - EV(pr[1])) >= kTol)) {
            IERR = pr[2];
            return;
        }
    IERR = 0;
    const real c1 = C(1), c2 = C(2);
    const real h11 = c1 + 3.0f * c2, h33 = -c1 - c2, h44 = c1 - 3.0f * c2;
    const cplx h21(C(3) + C(4), C(5) + C(6));
    const cplx h31(C(9), C(10));
    const cplx h32(C(7), C(8));
    const cplx h43(C(4) - C(3), C(6) - C(5));
    const cplx h12 = std::conj(h21);
    const cplx h34 = std::conj(h43);
    const cplx h31c = std::conj(h31);
    const real a43 = abs2(h43), a31 = abs2(h31);
    const cplx h31h12 = cmul(h31, h12);
    const cplx h31sq_c = rmul(a31, h31);  // h31² · conj(h31)
    for (int L = 1; L <= 4; ++L) {
        const real lam = EV(L);
        const real m11 = h11 - lam, m33 = h33 - lam, m44 = h44 - lam;
        const real d = m33 * m44 - a43;
        const cplx e = rmul(m44, h32) - cmul(h31, h34);
        const cplx f = cmul(h43, h32) - rmul(m33, h31);
        cplx v[4];
        // Cofactors of row 2 of H - λ: rows 1, 3 and 4 hold for any λ, row 2 only at an
        // eigenvalue, so H22 is not needed.
        v[0] = rmul(d, h12) - cmul(e, h31c);
        v[1] = cplx(m44 * a31 - d * m11, 0.0f);
        v[2] = rmul(m11, e) - rmul(m44, h31h12);
        v[3] = cmul(h43, h31h12) - rmul(m11, f) - h31sq_c;
        const real nrm = std::sqrt(abs2(v[0]) + abs2(v[1]) + abs2(v[2]) + abs2(v[3]));
        // v scales with the eigenvector's second component and vanishes with it. With only c2 = 1,
        // λ = 3 gives m11 = 0 and v = 0, so IERR = 1.
        if (!(nrm > kTol) || !std::isfinite(nrm)) {
            IERR = L;
            return;
        }
        for (int k = 1; k <= 4; ++k) Z(k, L) = cplx(v[k - 1].real() / nrm, v[k - 1].imag() / nrm);
    }
}

/*
 * Finds the eigenvalues and eigenvectors of a complex Hermitian matrix held as separate real and
 * imaginary arrays. XCH drives three steps in a fixed order: XHTRIDI reduces the matrix to a real
 * symmetric tridiagonal one, XTQL2 diagonalises that, and HTRIBK turns the real vectors back into
 * complex ones. The last step needs the reflectors and phases that the first leaves in the matrix
 * arrays and TAU, so nothing may overwrite those in between.
 */
#pragma once
// The general Hermitian solver as it was before its loops were reordered for
// speed, kept as the reference the reordered one must match bit for bit
// (tests/physics/test_solvers.cpp, bench/physics_models.cpp).
#include <cmath>

#include "runtime/farray.h"
#include "runtime/real.h"

namespace xchref {

// Reads only the lower triangle and overwrites it: row i ends up holding the Householder vector
// that removed its elements left of the subdiagonal. E(i) couples i-1 and i, and TAU holds the
// unit phases that make these couplings real.
inline void XHTRIDI(int4 NM, int4 N, real* AR_, real* AI_, real* D_, real* E_, real* E2_, real* TAU_) {
    FView2<real> ar(AR_, NM, N), ai(AI_, NM, N), tau(TAU_, 2, N);
    FView1<real> d(D_, N), e(E_, N), e2(E2_, N);
    tau(1, N) = 1.0f;
    tau(2, N) = 0.0f;
    for (int i = 1; i <= N; ++i) d(i) = ar(i, i);
    for (int i = N; i >= 1; --i) {
        const int l = i - 1;
        real h = 0.0f;
        real scale = 0.0f;
        real si = 0.0f;
        bool reduce = false;
        if (l >= 1) {
            // Dividing by this sum keeps the squares below in range; in single precision an
            // element of 1e-25 would otherwise square to zero.
            for (int k = 1; k <= l; ++k) scale = scale + std::fabs(ar(i, k)) + std::fabs(ai(i, k));
            if (scale != 0.0f) {
                reduce = true;
            } else {
                // The row is already decoupled, so the phase is free and restarts at 1.
                tau(1, l) = 1.0f;
                tau(2, l) = 0.0f;
            }
        }
        if (!reduce) {
            e(i) = 0.0f;
            e2(i) = 0.0f;
        } else {
            for (int k = 1; k <= l; ++k) {
                ar(i, k) = ar(i, k) / scale;
                ai(i, k) = ai(i, k) / scale;
                h = h + ar(i, k) * ar(i, k) + ai(i, k) * ai(i, k);
            }
            e2(i) = scale * scale * h;
            real g = std::sqrt(h);
            // For N = 2 with element 3 + 4i: scale = 7, h = 25/49, g = 5/7, so e(2) = 5 and
            // tau(.,1) becomes (-0.6, -0.8).
            e(i) = scale * g;
            real f = std::sqrt(ar(i, l) * ar(i, l) + ai(i, l) * ai(i, l));
            bool update = true;
            if (f == 0.0f) {
                tau(1, l) = -tau(1, i);
                si = tau(2, i);
                ar(i, l) = g;
            } else {
                tau(1, l) = (ai(i, l) * tau(2, i) - ar(i, l) * tau(1, i)) / f;
                si = (ar(i, l) * tau(2, i) + ai(i, l) * tau(1, i)) / f;
                // h becomes half the squared length of the reflector once its last element is
                // stretched by 1 + g/f; HTRIBK relies on this normalisation.
                h = h + f * g;
                g = 1.0f + g / f;
                ar(i, l) = g * ar(i, l);
                ai(i, l) = g * ai(i, l);
                if (l == 1) update = false;
            }
            if (update) {
                f = 0.0f;
                for (int j = 1; j <= l; ++j) {
                    g = 0.0f;
                    real gi = 0.0f;
                    // Matrix times reflector, split at the diagonal because elements above it must
                    // be taken as conjugates of stored ones. e(1..l) and tau(2,1..l) serve as
                    // scratch, their final values not being set yet.
                    for (int k = 1; k <= j; ++k) {
                        g = g + ar(j, k) * ar(i, k) + ai(j, k) * ai(i, k);
                        gi = gi - ar(j, k) * ai(i, k) + ai(j, k) * ar(i, k);
                    }
                    for (int k = j + 1; k <= l; ++k) {
                        g = g + ar(k, j) * ar(i, k) - ai(k, j) * ai(i, k);
                        gi = gi - ar(k, j) * ai(i, k) - ai(k, j) * ar(i, k);
                    }
                    e(j) = g / h;
                    tau(2, j) = gi / h;
                    f = f + e(j) * ar(i, j) - tau(2, j) * ai(i, j);
                }
                const real hh = f / (h + h);
                for (int j = 1; j <= l; ++j) {
                    f = ar(i, j);
                    g = e(j) - hh * f;
                    e(j) = g;
                    const real fi = -ai(i, j);
                    const real gi = tau(2, j) - hh * fi;
                    tau(2, j) = -gi;
                    // Rank-two update of the lower triangle. Stopping at k = j means that e(k) and
                    // tau(2,k) already hold their corrected values.
                    for (int k = 1; k <= j; ++k) {
                        ar(j, k) =
                            ar(j, k) - f * e(k) - g * ar(i, k) + fi * tau(2, k) + gi * ai(i, k);
                        ai(j, k) =
                            ai(j, k) - f * tau(2, k) - g * ai(i, k) - fi * e(k) - gi * ar(i, k);
                    }
                }
            }
            for (int k = 1; k <= l; ++k) {
                ar(i, k) = scale * ar(i, k);
                ai(i, k) = scale * ai(i, k);
            }
            // Stored only now, since tau(2,l) was scratch during the update.
            tau(2, l) = -si;
        }
        // Swaps the reduced diagonal into D and puts the original one back into AR. The imaginary
        // diagonal then carries the reflector's norm, zero where no reflection was made.
        const real hh = d(i);
        d(i) = ar(i, i);
        ar(i, i) = hh;
        ai(i, i) = scale * std::sqrt(h);
    }
}

// QL iteration with implicit accumulation of rotations in Z, which must hold the identity on entry
// to yield the tridiagonal matrix's own vectors. On failure IERR is the index of the eigenvalue
// not found, and D is left unsorted.
inline void XTQL2(int4 NM, int4 N, real* D_, real* E_, real* Z_, int4& IERR) {
    FView2<real> z(Z_, NM, N);
    FView1<real> d(D_, N), e(E_, N);
    IERR = 0;
    if (N == 1) return;
    for (int i = 2; i <= N; ++i) e(i - 1) = e(i);
    real f = 0.0f;
    real tst1 = 0.0f;
    e(N) = 0.0f;
    for (int l = 1; l <= N; ++l) {
        int j = 0;
        const real hl = std::fabs(d(l)) + std::fabs(e(l));
        if (tst1 < hl) tst1 = hl;
        int m = l;
        for (; m <= N; ++m) {
            const real tst2 = tst1 + std::fabs(e(m));
            // A coupling counts as zero when adding it to the largest size met so far changes
            // nothing in rounding.
            if (tst2 == tst1) break;
        }
        if (m > N) m = N;  // e(N) = 0 always stops the search; kept for safety
        if (m != l) {
            for (;;) {
                if (j == 30) {
                    IERR = l;
                    return;
                }
                ++j;
                const int l1 = l + 1;
                const int l2 = l1 + 1;
                real g = d(l);
                // e(l) cannot be zero here, as it changed tst1. Diagonal 2, 2 with coupling 1
                // gives p = 0, pr = 1 and a shift h = 1; one sweep then leads to eigenvalues 1 and
                // 3.
                real p = (d(l1) - g) / (2.0f * e(l));
                real r = std::sqrt(p * p + 1.0f);
                // Giving r the sign of p avoids cancellation.
                const real pr = p + (p < 0.0f ? -r : r);
                d(l) = e(l) / pr;
                d(l1) = e(l) * pr;
                const real dl1 = d(l1);
                real h = g - d(l);
                for (int i = l2; i <= N; ++i) d(i) = d(i) - h;
                f = f + h;
                p = d(m);
                real c = 1.0f, c2 = 1.0f, c3 = 1.0f;
                const real el1 = e(l1);
                real s = 0.0f, s2 = 0.0f;
                for (int i = m - 1; i >= l; --i) {
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * e(i);
                    h = c * p;
                    r = std::sqrt(p * p + e(i) * e(i));
                    e(i + 1) = s * r;
                    s = e(i) / r;
                    c = p / r;
                    p = c * d(i) - s * g;
                    d(i + 1) = h + s * (c * g + s * d(i));
                    for (int k = 1; k <= N; ++k) {
                        h = z(k, i + 1);
                        z(k, i + 1) = s * z(k, i) + c * h;
                        z(k, i) = c * z(k, i) - s * h;
                    }
                }
                p = -s * s2 * c3 * el1 * e(l) / dl1;
                e(l) = s * p;
                d(l) = c * p;
                const real tst2 = tst1 + std::fabs(e(l));
                if (!(tst2 > tst1)) break;
            }
        }
        // Adds back the shifts subtracted so far, which all later diagonal elements still lack.
        d(l) = d(l) + f;
    }
    // Selection sort into ascending order, moving each vector with its eigenvalue.
    for (int i = 1; i <= N - 1; ++i) {
        int k = i;
        real p = d(i);
        for (int jj = i + 1; jj <= N; ++jj)
            if (d(jj) < p) {
                k = jj;
                p = d(jj);
            }
        if (k != i) {
            d(k) = d(i);
            d(i) = p;
            for (int jj = 1; jj <= N; ++jj) {
                const real t = z(jj, i);
                z(jj, i) = z(jj, k);
                z(jj, k) = t;
            }
        }
    }
}

inline void HTRIBK(int4 NM, int4 N, const real* AR_, const real* AI_, const real* TAU_, int4 M, real* ZR_,
            real* ZI_) {
    if (M == 0) return;
    FView2<const real> ar(AR_, NM, N), ai(AI_, NM, N), tau(TAU_, 2, N);
    FView2<real> zr(ZR_, NM, M), zi(ZI_, NM, M);
    for (int k = 1; k <= N; ++k)
        for (int j = 1; j <= M; ++j) {
            // zi must be formed first, because the next line overwrites the real input it needs.
            zi(k, j) = -zr(k, j) * tau(2, k);
            zr(k, j) = zr(k, j) * tau(1, k);
        }
    // Reflections are undone in ascending i, the reverse of the reduction; row 1 has none.
    for (int i = 2; i <= N; ++i) {
        const int l = i - 1;
        const real h = ai(i, i);
        if (h == 0.0f) continue;
        const real hh = h * h;
        for (int j = 1; j <= M; ++j) {
            real s = 0.0f, si = 0.0f;
            for (int k = 1; k <= l; ++k) {
                s = s + ar(i, k) * zr(k, j) - ai(i, k) * zi(k, j);
                si = si + ar(i, k) * zi(k, j) + ai(i, k) * zr(k, j);
            }
            s = s / hh;
            si = si / hh;
            for (int k = 1; k <= l; ++k) {
                zr(k, j) = zr(k, j) - s * ar(i, k) - si * ai(i, k);
                zi(k, j) = zi(k, j) - si * ar(i, k) + s * ai(i, k);
            }
        }
    }
}

// AR and AI are destroyed. FV1 and FV2 need N elements, FM1 needs 2N. MATZ is ignored: vectors are
// always sought. Unless IERR is 0, ZR and ZI hold no usable vectors.
inline void XCH(int4 NM, int4 N, real* AR, real* AI, real* W, int4 /*MATZ*/, real* ZR, real* ZI, real* FV1,
         real* FV2, real* FM1, int4& IERR) {
    if (N > NM) {
        IERR = 10 * N;
        return;
    }
    XHTRIDI(NM, N, AR, AI, W, FV1, FV2, FM1);
    FView2<real> zr(ZR, NM, N);
    for (int j = 1; j <= N; ++j)
        for (int i = 1; i <= N; ++i) zr(i, j) = (i == j) ? 1.0f : 0.0f;
    XTQL2(NM, N, W, FV1, ZR, IERR);
    if (IERR == 0) HTRIBK(NM, N, AR, AI, FM1, N, ZR, ZI);
}

}  // namespace xchref

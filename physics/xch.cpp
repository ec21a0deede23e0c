/*
 * Computes the eigenvalues, in ascending order, and the eigenvectors of a complex Hermitian matrix
 * of order N, reading only its lower triangle. XHTRIDI reduces the matrix to a real tridiagonal
 * one, XTQL2 diagonalises and sorts that, and HTRIBK carries the vectors back. AR, AI and TAU keep
 * the reflections and phases for the last step, so nothing may alter them in between. The
 * reduction and the way back each exist in two loop orders, chosen by N, which have to stay
 * matched operation by operation.
 */
#include "physics/xch.h"

#include <cmath>
#include <cstddef>
#include <memory>

#include "runtime/farray.h"

namespace {
// Up to this order the loops run in their plain order (row by row, vector by
// vector), which is faster for short loops; above it the reordered loops
// that the compiler vectorises.  Both orders give the same bits.
constexpr int kSmallOrder = 8;

// Work space on the stack for the orders the models use (up to 64), on the
// heap beyond.
template <std::size_t kStack>
class Buffer {
public:
    // heap_ is assigned inside the initialiser of p_, which works only because heap_ is declared,
    // and so constructed, before p_. The stack array starts uninitialised, so users write before
    // they read. p_ may point into the object itself, so a Buffer has to stay where it was built.
    explicit Buffer(std::size_t n) : p_(n <= kStack ? stack_ : (heap_ = std::make_unique<real[]>(n)).get()) {}
    real* data() { return p_; }

private:
    real stack_[kStack];
    std::unique_ptr<real[]> heap_;
    real* p_;
};

// Vectors of the reduction, indexed 1..N.
struct Scratch {
    // Each of the six vectors has n + 1 slots, slot 0 being unused. N = 64 needs 390 values and
    // just fits the stack buffer; N = 65 needs 396 and goes to the heap.
    explicit Scratch(int n) : b(6 * (std::size_t(n) + 1)) {
        const std::size_t s = std::size_t(n) + 1;
        ur = b.data();
        ui = ur + s;
        gr = ui + s;
        gi = gr + s;
        fr = gi + s;
        fi = fr + s;
    }
    Buffer<6 * 65> b;
    real *ur, *ui, *gr, *gi, *fr, *fi;
};
}  // namespace

void XCH(int4 NM, int4 N, real* AR, real* AI, real* W, int4 /*MATZ*/, real* ZR, real* ZI, real* FV1,
         real* FV2, real* FM1, int4& IERR) {
    // Refused before any array is touched. N = 5 with NM = 4 gives 50, while a failed iteration
    // reports at most N, so the two codes cannot be confused.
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

// Step i clears row i left of the subdiagonal with a reflection and applies it to rows and columns
// 1..l, which the next step then reads; hence the descending order. During a step e(1..l) and
// tau(2, 1..l) are scratch: their final values come from later steps, or for tau(2, l) from the
// end of this one.
void XHTRIDI(int4 NM, int4 N, real* AR_, real* AI_, real* D_, real* E_, real* E2_, real* TAU_) {
    FView2<real> ar(AR_, NM, N), ai(AI_, NM, N), tau(TAU_, 2, N);
    Scratch w(N);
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
            for (int k = 1; k <= l; ++k) scale = scale + std::fabs(ar(i, k)) + std::fabs(ai(i, k));
            if (scale != 0.0f) {
                reduce = true;
            } else {
                tau(1, l) = 1.0f;
                tau(2, l) = 0.0f;
            }
        }
        if (!reduce) {
            e(i) = 0.0f;
            e2(i) = 0.0f;
        } else {
            for (int k = 1; k <= l; ++k) {
                // Dividing by the sum of magnitudes keeps the squares in range: 1e25 squared would
                // overflow single precision. With a finite scale the elements now lie within ±1
                // and h cannot be zero.
                ar(i, k) = ar(i, k) / scale;
                ai(i, k) = ai(i, k) / scale;
                h = h + ar(i, k) * ar(i, k) + ai(i, k) * ai(i, k);
            }
            e2(i) = scale * scale * h;
            real g = std::sqrt(h);
            e(i) = scale * g;
            real f = std::sqrt(ar(i, l) * ar(i, l) + ai(i, l) * ai(i, l));
            bool update = true;
            if (f == 0.0f) {
                tau(1, l) = -tau(1, i);
                si = tau(2, i);
                // The element next to the diagonal is zero, so the vector takes g there. h needs
                // no change: the other elements contribute h and g squared adds another h, so h is
                // already half the squared length.
                ar(i, l) = g;
            } else {
                tau(1, l) = (ai(i, l) * tau(2, i) - ar(i, l) * tau(1, i)) / f;
                si = (ar(i, l) * tau(2, i) + ai(i, l) * tau(1, i)) / f;
                // h becomes half the squared length of the reflection vector, whose last element
                // grows by the factor 1 + g/f. Example: a real row 3 with 3 and 4 left of the
                // diagonal gives scale 7, g = 5/7, f = 4/7, h = 45/49 and factor 2.25. Scaled
                // back, the vector is 3, 9, half of 9 + 81 is 45 = 49·h, and e(3) = 5.
                h = h + f * g;
                g = 1.0f + g / f;
                ar(i, l) = g * ar(i, l);
                ai(i, l) = g * ai(i, l);
                // With l = 1 the remaining block is one real number, which a phase factor cannot
                // change.
                if (l == 1) update = false;
            }
            if (update && N <= kSmallOrder) {
                f = 0.0f;
                for (int j = 1; j <= l; ++j) {
                    g = 0.0f;
                    real gi = 0.0f;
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
                // Subtracting hh times the vector turns the two-sided reflection into a single
                // rank-two update. The loop below may change the matrix as it goes, since row j
                // needs e and tau(2, .) only up to j, and those are already final.
                const real hh = f / (h + h);
                for (int j = 1; j <= l; ++j) {
                    f = ar(i, j);
                    g = e(j) - hh * f;
                    e(j) = g;
                    const real fi = -ai(i, j);
                    const real gi = tau(2, j) - hh * fi;
                    tau(2, j) = -gi;
                    for (int k = 1; k <= j; ++k) {
                        ar(j, k) =
                            ar(j, k) - f * e(k) - g * ar(i, k) + fi * tau(2, k) + gi * ai(i, k);
                        ai(j, k) =
                            ai(j, k) - f * tau(2, k) - g * ai(i, k) - fi * e(k) - gi * ar(i, k);
                    }
                }
            } else if (update) {
                // A·u for the Hermitian A of rows and columns 1..l (lower
                // triangle stored), u = row i.  The loops run k outside and j
                // inside so that the inner loop walks down column k; every
                // g(j) still adds its terms in the order k = 1..l.
                real* const ur = w.ur;
                real* const ui = w.ui;
                real* const gr = w.gr;
                real* const gq = w.gi;
                for (int k = 1; k <= l; ++k) {
                    ur[k] = ar(i, k);
                    ui[k] = ai(i, k);
                    gr[k] = 0.0f;
                    gq[k] = 0.0f;
                }
                for (int k = 1; k <= l; ++k) {
                    const real xr = ur[k], xi = ui[k];
                    const real* __restrict cr = &ar(k, k);
                    const real* __restrict ci = &ai(k, k);
                    for (int j = k; j <= l; ++j) {  // element (j, k), j >= k
                        gr[j] = gr[j] + cr[j - k] * xr + ci[j - k] * xi;
                        gq[j] = gq[j] - cr[j - k] * xi + ci[j - k] * xr;
                    }
                    for (int j = 1; j < k; ++j) {  // element (k, j) of row k, j < k
                        gr[j] = gr[j] + ar(k, j) * xr - ai(k, j) * xi;
                        gq[j] = gq[j] - ar(k, j) * xi - ai(k, j) * xr;
                    }
                }
                f = 0.0f;
                for (int j = 1; j <= l; ++j) {
                    e(j) = gr[j] / h;
                    tau(2, j) = gq[j] / h;
                    f = f + e(j) * ar(i, j) - tau(2, j) * ai(i, j);
                }
                const real hh = f / (h + h);
                // The new e and tau(2, .) first (each depends on its own j
                // only), then A -= ... column by column.
                real* const fr = w.fr;
                real* const fq = w.fi;
                for (int j = 1; j <= l; ++j) {
                    fr[j] = ur[j];
                    g = e(j) - hh * fr[j];
                    e(j) = g;
                    gr[j] = g;
                    fq[j] = -ui[j];
                    const real gi = tau(2, j) - hh * fq[j];
                    gq[j] = gi;
                    tau(2, j) = -gi;
                }
                for (int k = 1; k <= l; ++k) {
                    const real ek = e(k), tk = tau(2, k), xr = ur[k], xi = ui[k];
                    real* __restrict cr = &ar(k, k);
                    real* __restrict ci = &ai(k, k);
                    for (int j = k; j <= l; ++j) {
                        const int o = j - k;
                        // These are the terms of the short-order path in the same sequence, with
                        // gq in place of gi. Regrouping them would change the rounding, and the
                        // two paths would no longer agree to the bit.
                        cr[o] = cr[o] - fr[j] * ek - gr[j] * xr + fq[j] * tk + gq[j] * xi;
                        ci[o] = ci[o] - fr[j] * tk - gr[j] * xi - fq[j] * ek - gq[j] * xr;
                    }
                }
            }
            for (int k = 1; k <= l; ++k) {
                ar(i, k) = scale * ar(i, k);
                ai(i, k) = scale * ai(i, k);
            }
            tau(2, l) = -si;
        }
        // d(i) has held the original diagonal element since the start, so the swap restores it in
        // AR. ai(i, i) then keeps the value whose square is HTRIBK's divisor for the rescaled row;
        // it is 0 when the row was not reduced.
        const real hh = d(i);
        d(i) = ar(i, i);
        ar(i, i) = hh;
        ai(i, i) = scale * std::sqrt(h);
    }
}

// Each rotation is also applied to two neighbouring columns of Z, so a Z that enters as the unit
// matrix ends as the eigenvectors of the tridiagonal matrix. E is destroyed.
void XTQL2(int4 NM, int4 N, real* D_, real* E_, real* Z_, int4& IERR) {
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
            // e(m) counts as zero when adding its magnitude leaves tst1 unchanged, and the matrix
            // splits there. With tst1 = 1 in single precision, 1e-8 is negligible and 1e-6 is not.
            const real tst2 = tst1 + std::fabs(e(m));
            if (tst2 == tst1) break;
        }
        if (m > N) m = N;  // e(N) = 0 always stops the search; kept for safety
        if (m != l) {
            for (;;) {
                // Each l gets at most 30 sweeps. On failure d(1..l-1) are finished but unsorted,
                // and the later ones still lack the shift f.
                if (j == 30) {
                    IERR = l;
                    return;
                }
                ++j;
                const int l1 = l + 1;
                const int l2 = l1 + 1;
                real g = d(l);
                real p = (d(l1) - g) / (2.0f * e(l));
                real r = std::sqrt(p * p + 1.0f);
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
                    real* __restrict zi0 = &z(1, i);
                    real* __restrict zi1 = &z(1, i + 1);
                    for (int k = 0; k < N; ++k) {
                        const real t = zi1[k];
                        zi1[k] = s * zi0[k] + c * t;
                        zi0[k] = c * zi0[k] - s * t;
                    }
                }
                // c3 and s2 are values from earlier rotations of this sweep. When m = l + 1 there
                // is only one rotation, s2 is still 0 and p comes out 0, so a separate 2x2 block
                // is finished in one sweep.
                p = -s * s2 * c3 * el1 * e(l) / dl1;
                e(l) = s * p;
                d(l) = c * p;
                const real tst2 = tst1 + std::fabs(e(l));
                if (!(tst2 > tst1)) break;
            }
        }
        // Every sweep took its h off all of d(l..N), so the sum is given back here. f is not reset
        // for the next l, because the later elements still carry the whole shift.
        d(l) = d(l) + f;
    }
    for (int i = 1; i <= N - 1; ++i) {
        int k = i;
        real p = d(i);
        // Selection sort; the strict comparison means equal eigenvalues are not exchanged with
        // each other. Moving whole columns of Z is allowed before HTRIBK, since phases and
        // reflections act on rows and treat each column alone.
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

// Multiplies row k of the real vectors in ZR by the conjugate of tau(., k), then applies the
// reflections in the reverse of the order XHTRIDI made them, i = 2 up to N. The result is the
// complex vectors of the original matrix.
void HTRIBK(int4 NM, int4 N, const real* AR_, const real* AI_, const real* TAU_, int4 M, real* ZR_,
            real* ZI_) {
    if (M == 0) return;
    FView2<const real> ar(AR_, NM, N), ai(AI_, NM, N), tau(TAU_, 2, N);
    FView2<real> zr(ZR_, NM, M), zi(ZI_, NM, M);
    if (N <= kSmallOrder) {
        for (int k = 1; k <= N; ++k)
            for (int j = 1; j <= M; ++j) {
                zi(k, j) = -zr(k, j) * tau(2, k);
                zr(k, j) = zr(k, j) * tau(1, k);
            }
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
        return;
    }
    // The vectors are worked on by rows (component k of every vector side
    // by side), so that each step runs over the M vectors at once; every
    // vector sees the same operations in the same order as one at a time.
    const std::size_t m = std::size_t(M);
    // Room for both parts of the vectors and two rows of sums. N = M = 64 takes 8192 + 128 = 8320
    // values, exactly the stack size.
    Buffer<2 * 64 * 64 + 2 * 64> buf(2 * std::size_t(N) * m + 2 * m);
    real* const tr = buf.data();             // tr[(k-1)·M + (j-1)] = zr(k, j)
    real* const ti = tr + std::size_t(N) * m;  // the same for zi
    real* const sr = ti + std::size_t(N) * m;
    real* const si = sr + m;
    for (int k = 1; k <= N; ++k) {
        real* __restrict rr = tr + std::size_t(k - 1) * m;
        real* __restrict ri = ti + std::size_t(k - 1) * m;
        const real t1 = tau(1, k), t2 = tau(2, k);
        for (int j = 1; j <= M; ++j) {
            ri[j - 1] = -zr(k, j) * t2;
            rr[j - 1] = zr(k, j) * t1;
        }
    }
    for (int i = 2; i <= N; ++i) {
        const int l = i - 1;
        const real h = ai(i, i);
        // A zero here means row i had nothing left of the diagonal, so there is no reflection to
        // apply and the division by hh is avoided.
        if (h == 0.0f) continue;
        const real hh = h * h;
        for (std::size_t j = 0; j < m; ++j) {
            sr[j] = 0.0f;
            si[j] = 0.0f;
        }
        for (int k = 1; k <= l; ++k) {
            const real a = ar(i, k), b = ai(i, k);
            const real* __restrict rr = tr + std::size_t(k - 1) * m;
            const real* __restrict ri = ti + std::size_t(k - 1) * m;
            for (std::size_t j = 0; j < m; ++j) {
                // The sums over all k have to be complete before the update below, which changes
                // the very rows they are taken from.
                sr[j] = sr[j] + a * rr[j] - b * ri[j];
                si[j] = si[j] + a * ri[j] + b * rr[j];
            }
        }
        for (std::size_t j = 0; j < m; ++j) {
            sr[j] = sr[j] / hh;
            si[j] = si[j] / hh;
        }
        for (int k = 1; k <= l; ++k) {
            const real a = ar(i, k), b = ai(i, k);
            real* __restrict rr = tr + std::size_t(k - 1) * m;
            real* __restrict ri = ti + std::size_t(k - 1) * m;
            for (std::size_t j = 0; j < m; ++j) {
                rr[j] = rr[j] - sr[j] * a - si[j] * b;
                ri[j] = ri[j] - si[j] * a + sr[j] * b;
            }
        }
    }
    // ZR has only been read on this path so far; both outputs are written here, turned back into
    // one vector per column.
    for (int j = 1; j <= M; ++j)
        for (int k = 1; k <= N; ++k) {
            zr(k, j) = tr[std::size_t(k - 1) * m + std::size_t(j - 1)];
            zi(k, j) = ti[std::size_t(k - 1) * m + std::size_t(j - 1)];
        }
}

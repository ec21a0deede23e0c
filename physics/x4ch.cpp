/*
 * Finds the eigenvalues and eigenvectors of a 4x4 complex Hermitian matrix in three steps.
 * X4HTRIDI turns it into a real symmetric tridiagonal matrix, leaving the reflection vectors in
 * the lower triangles of AR and AI and the phase factors in FM1. X4TQL2 diagonalises that matrix
 * by QL iteration and gathers its rotations in ZR, which has to start as the unit matrix. X4HTRIBK
 * then applies the stored phases and reflections to ZR and fills ZI. Each step reads what the one
 * before it left, so the order is fixed.
 */
#include "physics/x4ch.h"

#include <cmath>

// W and FV1 carry the diagonal and subdiagonal of the tridiagonal matrix from the first step to
// the second, where W becomes the eigenvalues and FV1 is used up.
void X4CH(Mat4& AR, Mat4& AI, Vec4& W, int4 /*MATZ*/, Mat4& ZR, Mat4& ZI, Vec4& FV1, Vec4& FV2,
          Tau4& FM1, int4& IERR) {
    X4HTRIDI(AR, AI, W, FV1, FV2, FM1);
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 4; ++i) ZR(i, j) = (i == j) ? 1.0f : 0.0f;
    X4TQL2(W, FV1, ZR, IERR);
    if (IERR == 0) X4HTRIBK(AR, AI, FM1, ZR, ZI);
}

// Rows 4, 3 and 2 of the reduction.  Row 4 runs over its elements 2 and 3
// (element 1 is zero); sums leave out the diagonal imaginary parts, and the
// update never writes them; row 2 takes its modulus as sqrt(H).
void X4HTRIDI(Mat4& ar, Mat4& ai, Vec4& d, Vec4& e, Vec4& e2, Tau4& tau) {
    // Starts the chain of phases with the factor 1: where row i is reduced, tau(., l) is built
    // from tau(., i). X4HTRIBK relies on this value by leaving component 4 unmultiplied.
    tau(1, 4) = 1.0f;
    tau(2, 4) = 0.0f;
    d(1) = ar(1, 1);
    d(2) = ar(2, 2);
    d(3) = ar(3, 3);
    d(4) = ar(4, 4);
    for (int i = 4; i >= 1; --i) {
        const int l = i - 1;
        const int k0 = (i == 4) ? 2 : 1;  // first element of the row that may be non-zero
        real h = 0.0f;
        real scale = 0.0f;
        if (l >= 1) {
            for (int k = k0; k <= l; ++k) scale = scale + std::fabs(ar(i, k)) + std::fabs(ai(i, k));
            if (scale == 0.0f) {
                tau(1, l) = 1.0f;
                tau(2, l) = 0.0f;
            }
        }
        if (l < 1 || scale == 0.0f) {
            e(i) = 0.0f;
            e2(i) = 0.0f;
        } else {
            for (int k = k0; k <= l; ++k) {
                ar(i, k) = ar(i, k) / scale;
                ai(i, k) = ai(i, k) / scale;
                h = h + ar(i, k) * ar(i, k) + ai(i, k) * ai(i, k);
            }
            e2(i) = scale * scale * h;
            real g = std::sqrt(h);
            e(i) = scale * g;
            real si;
            if (i == 2) {
                // One element left of the diagonal: its modulus is g itself.
                tau(1, 1) = (ai(2, 1) * tau(2, 2) - ar(2, 1) * tau(1, 2)) / g;
                si = (ar(2, 1) * tau(2, 2) + ai(2, 1) * tau(1, 2)) / g;
                // Example: for the element 3 + 4i, scale is 7 and g is 5/7, so e(2) = 5. Once
                // scale is put back the doubled vector is 6 + 8i and ai(2, 2) is sqrt(50), whose
                // square, half of 36 + 64, is the divisor X4HTRIBK needs.
                h = h + h;
                ar(2, 1) = ar(2, 1) + ar(2, 1);
                ai(2, 1) = ai(2, 1) + ai(2, 1);
            } else {
                real f = std::sqrt(ar(i, l) * ar(i, l) + ai(i, l) * ai(i, l));
                if (f == 0.0f) {
                    tau(1, l) = -tau(1, i);
                    si = tau(2, i);
                    ar(i, l) = g;
                } else {
                    tau(1, l) = (ai(i, l) * tau(2, i) - ar(i, l) * tau(1, i)) / f;
                    si = (ar(i, l) * tau(2, i) + ai(i, l) * tau(1, i)) / f;
                    h = h + f * g;
                    g = 1.0f + g / f;
                    ar(i, l) = g * ar(i, l);
                    ai(i, l) = g * ai(i, l);
                }
                f = 0.0f;
                for (int j = 1; j <= l; ++j) {
                    g = 0.0f;
                    real gi = 0.0f;
                    for (int k = k0; k <= j; ++k) {
                        if (k == j) {
                            g = g + ar(j, j) * ar(i, j);
                            gi = gi - ar(j, j) * ai(i, j);
                        } else {
                            g = g + ar(j, k) * ar(i, k) + ai(j, k) * ai(i, k);
                            gi = gi - ar(j, k) * ai(i, k) + ai(j, k) * ar(i, k);
                        }
                    }
                    for (int k = (j + 1 > k0 ? j + 1 : k0); k <= l; ++k) {
                        g = g + ar(k, j) * ar(i, k) - ai(k, j) * ai(i, k);
                        gi = gi - ar(k, j) * ai(i, k) - ai(k, j) * ar(i, k);
                    }
                    e(j) = g / h;
                    tau(2, j) = gi / h;
                    if (j >= k0) f = f + e(j) * ar(i, j) - tau(2, j) * ai(i, j);
                }
                const real hh = f / (h + h);
                for (int j = 1; j <= l; ++j) {
                    const bool rowj = j >= k0;  // element (i, j) may be non-zero
                    f = rowj ? ar(i, j) : 0.0f;
                    g = e(j) - hh * f;
                    e(j) = g;
                    const real fi = rowj ? -ai(i, j) : 0.0f;
                    const real gi = tau(2, j) - hh * fi;
                    tau(2, j) = -gi;
                    for (int k = 1; k <= j; ++k) {
                        const real aik = (k >= k0) ? ar(i, k) : 0.0f;
                        const real bik = (k >= k0) ? ai(i, k) : 0.0f;
                        ar(j, k) = ar(j, k) - f * e(k) - g * aik + fi * tau(2, k) + gi * bik;
                        // On the diagonal the four terms would cancel in pairs, as e(j) is already
                        // g and tau(2, j) is already -gi.
                        if (k != j)
                            ai(j, k) = ai(j, k) - f * tau(2, k) - g * bik - fi * e(k) - gi * aik;
                    }
                }
            }
            for (int k = k0; k <= l; ++k) {
                ar(i, k) = scale * ar(i, k);
                ai(i, k) = scale * ai(i, k);
            }
            // Written last because tau(2, 1..l) served as work space for the update above; si kept
            // the value meanwhile.
            tau(2, l) = -si;
        }
        const real hh = d(i);
        d(i) = ar(i, i);
        ar(i, i) = hh;
        ai(i, i) = scale * std::sqrt(h);
    }
}

// On entry e(2..4) is the subdiagonal. For each l, shifted QL sweeps shrink e(l) until it is
// negligible beside tst1, the largest |d| + |e| taken so far; d(l) is then an eigenvalue less the
// accumulated shift f.
void X4TQL2(Vec4& d, Vec4& e, Mat4& z, int4& IERR) {
    IERR = 0;
    e(1) = e(2);
    e(2) = e(3);
    e(3) = e(4);
    e(4) = 0.0f;
    real f = 0.0f;
    real tst1 = 0.0f;
    for (int l = 1; l <= 3; ++l) {
        int j = 0;
        const real hl = std::fabs(d(l)) + std::fabs(e(l));
        if (tst1 < hl) tst1 = hl;
        int m = l;
        for (; m < 4; ++m) {
            const real tst2 = tst1 + std::fabs(e(m));
            if (tst2 == tst1) break;
        }
        if (m != l) {
            for (;;) {
                if (j == 30) {
                    IERR = 17;
                    return;
                }
                ++j;
                const int l1 = l + 1;
                real g = d(l);
                // The shift h is the eigenvalue of the 2x2 block at l that lies nearer d(l); d(l)
                // and d(l1) receive their shifted values directly as a quotient and a product.
                // With d = 0, 3 and e = 2: p = 0.75, r = 1.25, pr = 2, so d becomes 1, 4 and h =
                // -1, one of the block's eigenvalues -1 and 4.
                real p = (d(l1) - g) / (2.0f * e(l));
                real r = std::sqrt(p * p + 1.0f);
                const real pr = p + (p < 0.0f ? -r : r);
                d(l) = e(l) / pr;
                d(l1) = e(l) * pr;
                const real dl1 = d(l1);
                real h = g - d(l);
                for (int i = l + 2; i <= 4; ++i) d(i) = d(i) - h;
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
                    for (int k = 1; k <= 4; ++k) {
                        h = z(k, i + 1);
                        z(k, i + 1) = s * z(k, i) + c * h;
                        z(k, i) = c * z(k, i) - s * h;
                    }
                }
                p = -s * s2 * c3 * el1 * e(l) / dl1;
                e(l) = s * p;
                d(l) = c * p;
                const real tst2 = tst1 + std::fabs(e(l));
                // As the test is a negated greater-than, a NaN in e(l) also leaves the loop, and
                // IERR is not set for it.
                if (!(tst2 > tst1)) break;
            }
        }
        d(l) = d(l) + f;
    }
    d(4) = d(4) + f;
}

void X4HTRIBK(const Mat4& ar, const Mat4& ai, const Tau4& tau, Mat4& zr, Mat4& zi) {
    for (int j = 1; j <= 4; ++j) {
        for (int k = 1; k <= 3; ++k) {
            zi(k, j) = -zr(k, j) * tau(2, k);
            zr(k, j) = zr(k, j) * tau(1, k);
        }
        // Component 4 stays real: its phase is 1, and the reflections below change only components
        // k < i.
        zi(4, j) = 0.0f;
    }
    // The reflections are applied in the reverse of the order X4HTRIDI made them, row 2 first. A
    // zero ai(i, i) marks a row that needed none.
    for (int i = 2; i <= 4; ++i) {
        const real h = ai(i, i);
        if (h == 0.0f) continue;
        const real hh = h * h;
        const int k0 = (i == 4) ? 2 : 1;
        for (int j = 1; j <= 4; ++j) {
            real s = 0.0f, si = 0.0f;
            for (int k = k0; k < i; ++k) {
                s = s + ar(i, k) * zr(k, j) - ai(i, k) * zi(k, j);
                si = si + ar(i, k) * zi(k, j) + ai(i, k) * zr(k, j);
            }
            s = s / hh;
            si = si / hh;
            for (int k = k0; k < i; ++k) {
                zr(k, j) = zr(k, j) - s * ar(i, k) - si * ai(i, k);
                zi(k, j) = zi(k, j) - si * ar(i, k) + s * ai(i, k);
            }
        }
    }
}

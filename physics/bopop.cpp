#include "physics/bopop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocks/shellblk.h"

void BOPOP(int4 ND, int4 N, real T, const real* E, real* POP) {
    if (N > ND) N = ND;
    if (N < 1) return;
    for (int i = 0; i < N; ++i) POP[i] = 0.0f;
    if (T == 0.0f) {
        POP[0] = 1.0f;
        return;
    }
    if (T < -0.5f) {
        // The state number is converted only once it is known to lie in 1..N.
        const real a = -T;
        if (a < real(N) + 0.5f) POP[int(std::lround(a)) - 1] = 1.0f;
        return;
    }
    if (!(T == T)) return;
    const real kt = PHYCON.BOLTZ * T;
    real8 sum = 0.0;
    if (kt > 0.0f) {
        real emin = E[0];
        for (int i = 1; i < N; ++i)
            if (E[i] < emin) emin = E[i];
        for (int i = 0; i < N; ++i) {
            const real x = (E[i] - emin) / kt;
            if (x <= 10.0f) {
                const real w = std::exp(-x);
                POP[i] = w;
                sum += real8(w);
            }
        }
    } else {
        // Negative kT: every state counts and the highest weighs most.  The
        // weights are taken relative to the highest state, so none overflows.
        real emax = E[0];
        for (int i = 1; i < N; ++i)
            if (E[i] > emax) emax = E[i];
        for (int i = 0; i < N; ++i) {
            const real w = std::exp(-(E[i] - emax) / kt);
            POP[i] = w;
            sum += real8(w);
        }
    }
    if (!(sum > 0.0) || !std::isfinite(sum)) {
        for (int i = 0; i < N; ++i) POP[i] = 0.0f;
        return;
    }
    for (int i = 0; i < N; ++i) POP[i] = real(real8(POP[i]) / sum);
}

void exs1Terms(const cplx* OP, int4 N, int4 LD, std::vector<ExsTerm>& T) {
    T.clear();
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) {
            const cplx o = OP[(j - 1) * LD + (i - 1)];
            if (o.real() == 0.0f && o.imag() == 0.0f) continue;
            T.push_back({i - 1, j - 1, o.real(), o.imag(), 0.0f, 0.0f});
        }
}

void exs1Apply(const std::vector<ExsTerm>& T, const cplx* Z, int4 N, int4 LD, real* EV) {
    // Up to ten states side by side: each state's sum runs over the terms in
    // their order (the same operations as one state after the other), while
    // the states' independent chains of additions overlap.
    constexpr int B = 10;
    for (int k0 = 0; k0 < N; k0 += B) {
        const int nb = std::min(B, int(N) - k0);
        real acc[B] = {};
        for (const ExsTerm& t : T)
            for (int b = 0; b < nb; ++b) {
                const cplx* z = Z + (k0 + b) * LD;
                // conj(z_i) · OP(i, j) · z_j, real part, in real arithmetic.
                const real zr = z[t.p].real(), zi = -z[t.p].imag();
                const real tr = zr * t.ar - zi * t.ai;
                const real ti = zr * t.ai + zi * t.ar;
                acc[b] += tr * z[t.q].real() - ti * z[t.q].imag();
            }
        for (int b = 0; b < nb; ++b) EV[k0 + b] = acc[b];
    }
}

void EXS1(const cplx* OP, const cplx* Z, int4 N, int4 LD, real* EV) {
    std::vector<ExsTerm> t;
    exs1Terms(OP, N, LD, t);
    exs1Apply(t, Z, N, LD, EV);
}

bool exsuTerms(int4 LD1, int4 LD2, const cplx* Z1, int4 N1, const cplx* Z2, int4 N2,
               std::vector<ExsTerm>& T) {
    T.clear();
    if (N1 < 1 || N2 < 1 || N1 * N2 > 3600 || N1 > LD1 || N2 > LD2) return false;
    // The operator is sparse (one factor is an identity for every caller):
    // terms whose operator element is exactly zero add nothing and are skipped.
    for (int l = 1; l <= N2; ++l)
        for (int m = 1; m <= N1; ++m)
            for (int lq = 1; lq <= N2; ++lq) {
                const cplx b = Z2[(l - 1) * LD2 + (lq - 1)];
                if (b.real() == 0.0f && b.imag() == 0.0f) continue;
                for (int mq = 1; mq <= N1; ++mq) {
                    const cplx a = Z1[(m - 1) * LD1 + (mq - 1)];
                    if (a.real() == 0.0f && a.imag() == 0.0f) continue;
                    T.push_back({(l - 1) * N1 + m - 1, (lq - 1) * N1 + mq - 1, a.real(), a.imag(),
                                 b.real(), b.imag()});
                }
            }
    return true;
}

namespace {
constexpr int kExsuStates = 8;  // states side by side
}  // namespace

int exsuComponents(const std::vector<ExsTerm>& T) {
    int np = 0;  // components read
    for (const ExsTerm& o : T) np = std::max(np, std::max(o.p, o.q) + 1);
    return np;
}

void exsuLay(int NP, int4 LDA, const real* ZR, const real* ZI, int4 NS, ExsuLayout& L) {
    constexpr int B = kExsuStates;
    L.np = NP;
    L.ns = NS < 0 ? 0 : NS;
    L.nsp = (L.ns + B - 1) / B * B;
    const size_t n = size_t(NP) * size_t(L.nsp);
    if (L.r.size() < n) {
        L.r.resize(n);
        L.i.resize(n);
    }
    for (int p = 0; p < NP; ++p) {
        real* r = &L.r[size_t(p) * size_t(L.nsp)];
        real* i = &L.i[size_t(p) * size_t(L.nsp)];
        for (int s = 0; s < L.ns; ++s) {
            r[s] = ZR[s * LDA + p];
            i[s] = ZI[s * LDA + p];
        }
        for (int s = L.ns; s < L.nsp; ++s) r[s] = i[s] = 0.0f;
    }
}

void exsuApplyLaid(const std::vector<ExsTerm>& T, const ExsuLayout& L, real* EV) {
    // Eight states side by side (each with its own sums, in the order of the
    // terms: the same operations as one state at a time); the vectors are
    // laid out by component so that the eight states' values of one
    // component lie together and the loop over the states vectorises.
    constexpr int B = kExsuStates;
    const int NS = L.ns, nsp = L.nsp;
    if (NS < 1) return;
    const real* tr = L.r.data();
    const real* ti = L.i.data();
    for (int s0 = 0; s0 < NS; s0 += B) {
        real accr[B] = {}, acci[B] = {};
        for (const ExsTerm& o : T) {
            const real* pr_ = &tr[size_t(o.p * nsp + s0)];
            const real* pi_ = &ti[size_t(o.p * nsp + s0)];
            const real* qr_ = &tr[size_t(o.q * nsp + s0)];
            const real* qi_ = &ti[size_t(o.q * nsp + s0)];
            for (int b = 0; b < B; ++b) {
                // z(p) · conj(z(q)) · Z1 · Z2, left to right.
                const real pr = pr_[b], pi = pi_[b];
                const real qr = qr_[b], qi = -qi_[b];
                real xr = pr * qr - pi * qi, xi = pr * qi + pi * qr;
                const real yr = xr * o.ar - xi * o.ai, yi = xr * o.ai + xi * o.ar;
                xr = yr * o.br - yi * o.bi;
                xi = yr * o.bi + yi * o.br;
                accr[b] += xr;
                acci[b] += xi;
            }
        }
        for (int b = 0; b < B && s0 + b < NS; ++b) {
            if (std::fabs(acci[b]) > 0.0001f) {
                std::printf(" expectation value not real\n %3d\n", s0 + b + 1);
                return;
            }
            EV[s0 + b] = accr[b];
        }
    }
}

void exsuApply(const std::vector<ExsTerm>& T, int4 LDA, const real* ZR, const real* ZI, int4 NS,
               real* EV) {
    if (NS < 1) return;
    ExsuLayout L;
    exsuLay(exsuComponents(T), LDA, ZR, ZI, NS, L);
    exsuApplyLaid(T, L, EV);
}

void EXSU(int4 LDA, int4 LD1, int4 LD2, const real* ZR, const real* ZI, int4 NS, const cplx* Z1,
          int4 N1, const cplx* Z2, int4 N2, real* EV) {
    std::vector<ExsTerm> t;
    if (!exsuTerms(LD1, LD2, Z1, N1, Z2, N2, t)) return;
    exsuApply(t, LDA, ZR, ZI, NS, EV);
}

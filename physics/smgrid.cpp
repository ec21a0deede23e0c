#include "physics/smgrid.h"

#include <cmath>

#include "fitting/partab.h"
#include "physics/mo57n.h"
#include "physics/origrd.h"
#include "physics/physmsg.h"
#include "physics/shape.h"
#include "shell/shellblk.h"

namespace {

constexpr int kMaxFine = 4096;
constexpr real kMinPop = 0.002f;

Arr1<real, kMaxFine> gHist;
Arr1<real, kMaxFine> gFineOut;

int4 fitModel() { return FITCTL.MODEL(); }

// Everything one summation needs besides the per-state vectors.
struct SumSetup {
    int nf = 0;
    real x0 = 0.0f;  // fine position of zero velocity
    real fs = 0.0f;  // velocity step of one fine position
    real b0 = 0.0f;  // applied field, kG
    real sumw = 0.0f;
};

// Checks the channel count, geometry code and velocity scale; clears the
// histogram.  False when the call is refused.
bool beginSum(int4 NDECL, int4 N, int4 geo, FView1<const real> HDR, FView1<real> SUB, SumSetup& s) {
    if (N < 1 || N > 1024 || N > NDECL) {
        physMessageOnce("~ERROR~: channel count out of range in the orientation sum");
        return false;
    }
    const real c0 = HDR(6), step = HDR(7);
    const char* why = nullptr;
    if (geo < -2 || geo > 2)
        why = "~ERROR~: undefined geometry code (Pol.) for this model";
    else if (!(step != 0.0f) || !std::isfinite(step) || !std::isfinite(c0))
        why = "~ERROR~: velocity step is zero or undefined in the header";
    if (why) {
        physMessageOnce(why);
        for (int i = 1; i <= N; ++i) SUB(i) = 0.0f;
        return false;
    }
    s.nf = 4 * N;
    s.x0 = 4.0f * c0 - 3.0f;
    s.fs = step / 4.0f;
    s.b0 = HDR(1);
    s.sumw = 0.0f;
    for (int i = 1; i <= s.nf; ++i) gHist(i) = 0.0f;
    return true;
}

void finishSum(const SumSetup& s, real width, int4 N, FView1<real> SUB) {
    const real afs = std::fabs(s.fs);
    SHAPE(s.nf, gHist, width / (2.0f * afs), PHYCON.WIDDEF / (2.0f * afs), gFineOut);
    real t = 0.0f;
    for (int i = 1; i <= N; ++i) {
        SUB(i) = gFineOut(4 * i - 3);
        t += SUB(i);
    }
    if (std::fabs(t) > 0.0f) {
        const real f = std::fabs(s.sumw / t);
        for (int i = 1; i <= N; ++i) SUB(i) = f * SUB(i);
    }
}

// Directions waiting for their lines: up to kMo57Lanes fields are solved
// together, then their sticks go into the histogram in the order they came.
struct Batch {
    int n = 0;
    real bx[kMo57Lanes], by[kMo57Lanes], bz[kMo57Lanes];
    real kx[kMo57Lanes], ky[kMo57Lanes], kz[kMo57Lanes];
    real w[kMo57Lanes];
    Mo57Lines out[kMo57Lanes];
};

void flush(Batch& b, SumSetup& s, const Mat3& EFG, int4 geo, int4 model, real iso) {
    if (b.n == 0) return;
    MO57N(b.n, EFG(1, 1), EFG(2, 2), EFG(3, 3), EFG(1, 2), EFG(1, 3), EFG(2, 3), b.bx, b.by, b.bz,
          b.kx, b.ky, b.kz, geo, model, b.out);
    // The sticks: position x = (e + iso) / fs + x0 on the fine grid, the
    // weight a = w·ti split between fine positions j = floor(x) and j + 1.
    // First for all of them (independent elements, vectorised), then into
    // the histogram one after the other in their order.  A stick touches
    // fine positions 1..NF only for 0 <= x < NF + 1 (decided in real
    // arithmetic: NaN and huge values never reach the integer conversion;
    // there floor(x) is the conversion's truncation).
    constexpr int kS = kMo57Lanes * 8;
    real w0[kS], w1[kS];
    int j0[kS], in[kS];
    const real fs = s.fs, x0 = s.x0, lim = real(s.nf + 1);
    real xs[kS];
    for (int i = 0; i < b.n; ++i)
        for (int l = 0; l < 8; ++l) xs[8 * i + l] = (b.out[i].e[l] + iso) / fs + x0;
    for (int i = 0; i < b.n; ++i)
        for (int l = 0; l < 8; ++l) {
            const int t = 8 * i + l;
            const real x = xs[t];
            const bool inside = x >= 0.0f && x < lim;
            const int j = int(inside ? x : 0.0f);
            const real f = x - real(j);
            const real a = b.w[i] * b.out[i].ti[l];
            in[t] = inside;
            j0[t] = j;
            w0[t] = (1.0f - f) * a;
            w1[t] = f * a;
        }
    // The weight sum runs in a local (the histogram's stores could otherwise
    // alias it): the same subtractions in the same order.
    real* hist = gHist.data();  // fine position j at hist[j - 1]
    const int nf = s.nf;
    real sumw = s.sumw;
    for (int t = 0; t < 8 * b.n; ++t) {
        if (!in[t]) continue;
        const int j = j0[t];
        if (j >= 1) {
            hist[j - 1] -= w0[t];
            sumw -= w0[t];
        }
        if (j + 1 <= nf) {
            hist[j] -= w1[t];
            sumw -= w1[t];
        }
    }
    s.sumw = sumw;
    b.n = 0;
}

void push(Batch& b, SumSetup& s, const Mat3& EFG, int4 geo, int4 model, real iso, real ex,
          real ey, real ez, real kx, real ky, real kz, real w) {
    const int i = b.n++;
    b.bx[i] = ex;
    b.by[i] = ey;
    b.bz[i] = ez;
    b.kx[i] = kx;
    b.ky[i] = ky;
    b.kz[i] = kz;
    b.w[i] = w;
    if (b.n == kMo57Lanes) flush(b, s, EFG, geo, model, iso);
}

// Effective field B - A·S with A symmetric from its upper triangle.
inline void effField(const Mat3& A, real bx, real by, real bz, real sx, real sy, real sz, real& ex,
                     real& ey, real& ez) {
    ex = bx - (A(1, 1) * sx + A(1, 2) * sy + A(1, 3) * sz);
    ey = by - (A(1, 2) * sx + A(2, 2) * sy + A(2, 3) * sz);
    ez = bz - (A(1, 3) * sx + A(2, 3) * sy + A(3, 3) * sz);
}

}  // namespace

void SMGRID(int4 LD, int4 NST, const real* SX, const real* SY, const real* SZ, const real* POP,
            const Mat3& A, const Mat3& EFG, real ISO, real WIDTH, int4 GEO, int4 NDECL, int4 N,
            FView1<const real> HDR, FView1<real> SUB) {
    SumSetup s;
    if (!beginSum(NDECL, N, GEO, HDR, SUB, s)) return;
    if (NST < 1 || NST > LD) {
        physMessageOnce("~ERROR~: number of electronic states out of range in the orientation sum");
        for (int i = 1; i <= N; ++i) SUB(i) = 0.0f;
        return;
    }
    const OrigrdBlock& g = ORIGRD;
    const int nor = g.NOR;
    FView2<const real> sx(SX, LD, nor), sy(SY, LD, nor), sz(SZ, LD, nor);
    FView2<const real> pop(POP, LD, nor);
    const int4 model = fitModel();
    Batch batch;
    for (int k = 1; k <= nor; ++k) {
        const real dx = g.DX(k), dy = g.DY(k), dz = g.DZ(k);
        const real bx = s.b0 * dx, by = s.b0 * dy, bz = s.b0 * dz;
        real w = 1.0f;
        for (int j = 1; j <= NST; ++j) {
            if (NST != 1) w = pop(j, k);
            if (!(w >= kMinPop)) continue;
            real ex, ey, ez;
            effField(A, bx, by, bz, sx(j, k), sy(j, k), sz(j, k), ex, ey, ez);
            push(batch, s, EFG, GEO, model, ISO, ex, ey, ez, dx, dy, dz, w * g.WT(k));
        }
    }
    flush(batch, s, EFG, GEO, model, ISO);
    finishSum(s, WIDTH, N, SUB);
}

void SMGRID1(int4 NST, int4 /*KSPEC*/, const real* SX, const real* SY, const real* SZ,
             const real* POP, const Mat3& A, const Mat3& EFG, real ISO, real WIDTH, int4 GEO,
             int4 NDECL, int4 N, FView1<const real> HDR, int4 FLAG, FView1<real> SUB) {
    const int4 code = (FLAG == -1) ? kGeoPowder : GEO;
    SumSetup s;
    if (!beginSum(NDECL, N, code, HDR, SUB, s)) return;
    const OrigrdBlock& g = ORIGRD;
    const int nor = g.NOR;
    const int4 model = fitModel();
    const bool m51 = (model == 51);
    // Model 51: one vector S0 spread over the levels ms and -ms alike.
    real scale51[6] = {1, 1, 1, 1, 1, 1};
    if (m51) {
        switch (NST) {
            case 1:
            case 2:
                break;
            case 4:
                scale51[1] = scale51[2] = 1.0f / 3.0f;
                break;
            case 6:
                scale51[1] = scale51[4] = 0.6f;
                scale51[2] = scale51[3] = 0.2f;
                break;
            default:
                physMessageOnce("~ERROR~: level count must be 1, 2, 4 or 6 for this model");
                for (int i = 1; i <= N; ++i) SUB(i) = 0.0f;
                return;
        }
    }
    const int cols = m51 ? 1 : nor;
    FView2<const real> sx(SX, NST, cols), sy(SY, NST, cols), sz(SZ, NST, cols);
    FView2<const real> pop(POP, NST, cols);
    const bool across = (GEO == kGeoAcross);
    Batch batch;
    for (int k = 1; k <= nor; ++k) {
        const real dx = g.DX(k), dy = g.DY(k), dz = g.DZ(k);
        real bx, by, bz, wdir;
        if (across) {
            bx = s.b0 * g.DX2(k);
            by = s.b0 * g.DY2(k);
            bz = s.b0 * g.DZ2(k);
            wdir = g.WT2(k);
        } else {
            bx = s.b0 * dx;
            by = s.b0 * dy;
            bz = s.b0 * dz;
            wdir = g.WT(k);
        }
        real w = 1.0f;
        for (int j = 1; j <= NST; ++j) {
            real vx, vy, vz;
            if (m51) {
                if (NST != 1) w = pop(j, 1);
                vx = sx(1, 1) * scale51[j - 1];
                vy = sy(1, 1) * scale51[j - 1];
                vz = sz(1, 1) * scale51[j - 1];
            } else {
                if (NST != 1) w = pop(j, k);
                vx = sx(j, k);
                vy = sy(j, k);
                vz = sz(j, k);
            }
            if (!(w >= kMinPop)) continue;
            real ex, ey, ez;
            effField(A, bx, by, bz, vx, vy, vz, ex, ey, ez);
            push(batch, s, EFG, code, model, ISO, ex, ey, ez, dx, dy, dz, w * wdir);
        }
    }
    flush(batch, s, EFG, code, model, ISO);
    finishSum(s, WIDTH, N, SUB);
}

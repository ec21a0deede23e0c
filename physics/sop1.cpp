/*
 * Builds Sx, Sy and Sz of one or two spins as dense complex matrices and forms the operator
 * products that spin Hamiltonians need. SOP1 and SOP2 check the state counts first, so a rejected
 * call leaves SPINOP as it was. buildSpin then turns the ladder elements of SPLUS into the
 * operators, and PROCM multiplies them. The products read the operators just stored in SPINOP, so
 * buildSpin has to run first for each spin.
 */
#include "physics/sop1.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "physics/physmsg.h"
#include "physics/spinop.h"
#include "runtime/status.h"

namespace {
// Raising and lowering operators: scratch of one call (made anew in every call).
Spin1Mat gSp, gSm;

// S+, S-, Sx, Sy, Sz of one spin with N states on the leading block of
// matrices with leading dimension LD (the work matrices use 10).
template <class Mat>
void buildSpin(int N, Mat& X, Mat& Y, Mat& Z, Mat* one, int ld) {
    const cplx zero(0.0f, 0.0f);
    // Z, the identity and the scratch are cleared over the full ld x ld block, which removes
    // elements left by an earlier call with more states; X and Y are assigned over the N x N block
    // further down.
    for (int j = 1; j <= ld; ++j)
        for (int i = 1; i <= ld; ++i) {
            Z(i, j) = zero;
            gSp(i, j) = zero;
            gSm(i, j) = zero;
            if (one) (*one)(i, j) = zero;
        }
    real v[kMaxSt1];
    SPLUS(ld, N, v);
    const real s = real(N - 1) / 2.0f;
    for (int k = 2; k <= N; ++k) {
        gSp(k - 1, k) = cplx(v[k - 2], 0.0f);
        gSm(k, k - 1) = std::conj(gSp(k - 1, k));
    }
    const cplx half(0.5f, 0.0f), mhalfi(0.0f, -0.5f);
    for (int j = 1; j <= N; ++j)
        for (int i = 1; i <= N; ++i) {
            X(i, j) = (gSp(i, j) + gSm(i, j)) * half;
            // Sy = (S+ - S-)/(2i), hence the factor -i/2. For N = 2, S+(1,2) = 1 gives X(1,2) =
            // 0.5 and Y(1,2) = -0.5i.
            Y(i, j) = (gSp(i, j) - gSm(i, j)) * mhalfi;
        }
    for (int k = 1; k <= N; ++k) {
        Z(k, k) = cplx(s - real(k) + 1.0f, 0.0f);
        if (one) (*one)(k, k) = cplx(1.0f, 0.0f);
    }
}
}  // namespace

void SPLUS(int4 ND, int4 N, real* V) {
    if (N < 1 || N > ND) return;
    V[N - 1] = 0.0f;
    const real s = real(N - 1) / 2.0f;
    const real ss = (s + 1.0f) * s;
    real mu = s - 1.0f;
    for (int k = 1; k <= N - 1; ++k) {
        // mu is m of the lower state k + 1, so this is sqrt(S(S+1) - m(m+1)). For N = 4 (S = 3/2,
        // ss = 3.75) mu runs 0.5, -0.5, -1.5 and V becomes sqrt(3), 2, sqrt(3), 0.
        V[k - 1] = std::sqrt(ss - (mu + 1.0f) * mu);
        mu -= 1.0f;
    }
}

void PROCM(const cplx* A, int4 IA, int4 JA, const cplx* B, int4 IB, int4 JB, cplx* C, int4 ND) {
    // One selector of A is meant to be zero, so the sum is the order with its sign: (3, 0) and
    // (-3, 0) both give 3.
    const int m = std::abs(IA + JA);
    if (m > ND) {
        std::printf("m.gt.nd in subroutine procm\n");
        return;
    }
    if ((IA != 0) == (JA != 0)) physMessage(" improper ia or ja in procm");
    if ((IB != 0) == (JB != 0)) physMessage("improper ib or jb in procm");
    const bool conjA = IA < 0 || JA < 0, conjB = IB < 0 || JB < 0;
    auto at = [ND](const cplx* M, int i, int j) { return M[(j - 1) * ND + (i - 1)]; };
    for (int l = 1; l <= m; ++l)
        for (int k = 1; k <= m; ++k) {
            cplx acc(0.0f, 0.0f);
            for (int j = 1; j <= m; ++j) {
                cplx a = (IA != 0) ? at(A, k, j) : at(A, j, k);
                cplx b = (IB == 0) ? at(B, j, l) : at(B, l, j);
                if (conjA) a = std::conj(a);
                if (conjB) b = std::conj(b);
                acc += a * b;
            }
            // C is written while A and B are still being read, so it must not overlap either of
            // them.
            C[(l - 1) * ND + (k - 1)] = acc;
        }
}

void SOP1(int4 N, int4& IERR) {
    IERR = St::kOk;
    if (N < 1 || N > kMaxSt1) {
        physMessage("Nstates is invalid! ");
        IERR = St::kInvalidArg;
        return;
    }
    SpinopBlock& o = SPINOP;
    buildSpin(N, o.OPX1, o.OPY1, o.OPZ1, static_cast<Spin1Mat*>(nullptr), kMaxSt1);
    // The selectors (N, 0) and (0, N) take both factors plain, which makes this Sx·Sx.
    PROCM(o.OPX1.data(), N, 0, o.OPX1.data(), 0, N, o.OPXX1.data(), kMaxSt1);
    PROCM(o.OPY1.data(), N, 0, o.OPY1.data(), 0, N, o.OPYY1.data(), kMaxSt1);
    PROCM(o.OPZ1.data(), N, 0, o.OPZ1.data(), 0, N, o.OPZZ1.data(), kMaxSt1);
}

void SOP2(int4 N1, int4 N2, int4& IERR) {
    IERR = St::kOk;
    if (N1 < 1 || N1 > kMaxSt1) {
        physMessage("Illegal number of states for spin #1!");
        IERR = St::kInvalidArg;
        return;
    }
    if (N2 < 1 || N2 > kMaxSt2) {
        physMessage("Illegal number of states for spin #2!");
        IERR = St::kInvalidArg;
        return;
    }
    SpinopBlock& o = SPINOP;
    buildSpin(N1, o.OPX1, o.OPY1, o.OPZ1, &o.ONE1, kMaxSt1);
    PROCM(o.OPX1.data(), N1, 0, o.OPX1.data(), 0, N1, o.OPXX1.data(), kMaxSt1);
    PROCM(o.OPY1.data(), N1, 0, o.OPY1.data(), 0, N1, o.OPYY1.data(), kMaxSt1);
    PROCM(o.OPZ1.data(), N1, 0, o.OPZ1.data(), 0, N1, o.OPZZ1.data(), kMaxSt1);
    buildSpin(N2, o.OPX2, o.OPY2, o.OPZ2, &o.ONE2, kMaxSt2);
    const cplx* X = o.OPX2.data();
    const cplx* Y = o.OPY2.data();
    const cplx* Z = o.OPZ2.data();
    PROCM(X, N2, 0, X, 0, N2, o.OPXX2.data(), kMaxSt2);
    PROCM(Y, N2, 0, Y, 0, N2, o.OPYY2.data(), kMaxSt2);
    PROCM(Z, N2, 0, Z, 0, N2, o.OPZZ2.data(), kMaxSt2);
    // Spin 2 also gets the mixed products, in both orders because the components do not commute;
    // ULOGL4 needs them for a turned zero-field tensor.
    PROCM(X, N2, 0, Y, 0, N2, o.OPXY2.data(), kMaxSt2);
    PROCM(Y, N2, 0, X, 0, N2, o.OPYX2.data(), kMaxSt2);
    PROCM(X, N2, 0, Z, 0, N2, o.OPXZ2.data(), kMaxSt2);
    PROCM(Z, N2, 0, X, 0, N2, o.OPZX2.data(), kMaxSt2);
    PROCM(Y, N2, 0, Z, 0, N2, o.OPYZ2.data(), kMaxSt2);
    PROCM(Z, N2, 0, Y, 0, N2, o.OPZY2.data(), kMaxSt2);
}

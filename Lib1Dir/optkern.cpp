/*
 * Supplies the dense linear algebra under the bounded optimisers: products and solves with
 * triangular factors, row-wise Cholesky, small Householder reflections, permutations and the
 * secant update of a symmetric matrix. Results go into arrays the caller provides. Lower triangles
 * and symmetric matrices are packed by rows, upper triangles by columns, so an upper factor R has
 * the same layout as the lower factor R'. RN2GB relies on this when it passes RMAT to L7VML to
 * form R'(Q'r). Many loops run in an order that lets the output overlay an input, so their
 * direction matters.
 */
#include "Lib1Dir/optkern.h"

#include <cmath>
#include <utility>

#include "Lib1Dir/ivset.h"

namespace {
// Square root of the smallest positive normal number: the smallest magnitude
// that can be squared without underflow.
real sqrtTiny() {
    static const real theta = R7MDC(2);
    return theta;
}
// Both indices are 1-based, and lt(i,j) equals uc(j,i): lt(3,2) = 3 + 2 = 5 = uc(2,3).
inline int lt(int i, int j) { return i * (i - 1) / 2 + j; }  // packed lower (i >= j)
inline int uc(int i, int j) { return j * (j - 1) / 2 + i; }  // compact upper (i <= j)
// Applies the reflection (x, y, z) built by H2RFG to one pair; t must be formed before a changes.
inline void rfa1(real& a, real& b, real x, real y, real z) {
    real t = a * x + b * y;
    a = a + t;
    b = b + t * z;
}
}  // namespace

void D7MLP(int N, RVec X, RVec Y, RVec Z, int K) {
    int l = 0;
    for (int i = 1; i <= N; ++i) {
        real t = (K < 0) ? 1.0f / Y(i) : Y(i);
        for (int j = 1; j <= i; ++j) {
            ++l;
            X(l) = t * Z(l);
        }
    }
}

// Dot product that drops terms whose product would underflow.
real D7TPR(int P, RVec X, RVec Y) {
    real r = 0.0f;
    if (P <= 0) return r;
    const real sqteta = sqrtTiny();
    for (int i = 1; i <= P; ++i) {
        real t = std::max(std::abs(X(i)), std::abs(Y(i)));
        // With one factor above 1 the product is no smaller than the other factor, so the
        // underflow test is unnecessary.
        if (t > 1.0f) {
            r = r + X(i) * Y(i);
            continue;
        }
        if (t < sqteta) continue;
        // Dividing by sqteta first tests |X(i)Y(i)| against sqteta squared without forming the
        // tiny product.
        t = (X(i) / sqteta) * Y(i);
        if (std::abs(t) < sqteta) continue;
        r = r + X(i) * Y(i);
    }
    return r;
}

void H2RFA(int N, RVec A, RVec B, real X, real Y, real Z) {
    for (int i = 1; i <= N; ++i) rfa1(A(i), B(i), X, Y, Z);
}

// Builds the 2 x 2 reflection that turns (A, B) into (result, 0). For (3, 4), c = -5/7, giving X =
// -1.6, Y = -0.8, Z = 0.5 and result -5; rfa1 then has t = -8 and yields (-5, 0).
real H2RFG(real A, real B, real& X, real& Y, real& Z) {
    // All-zero coefficients make rfa1 the identity, and leaving here avoids 0/0 when A is zero
    // too.
    if (B == 0.0f) {
        X = 0.0f;
        Y = 0.0f;
        Z = 0.0f;
        return A;
    }
    real t = std::abs(A) + std::abs(B);
    real a1 = A / t;
    real b1 = B / t;
    real c = std::sqrt(a1 * a1 + b1 * b1);
    // Giving c the sign opposite to a1 makes a1 - c a sum of magnitudes, so nothing cancels and
    // the divisor is not zero.
    if (a1 > 0.0f) c = -c;
    a1 = a1 - c;
    Z = b1 / a1;
    X = a1 / c;
    Y = b1 / c;
    return t * c;
}

void I7COPY(int N, IVec Y, IVec X) {
    for (int i = 1; i <= N; ++i) Y(i) = X(i);
}

// Y must be a permutation of 1..N and X a separate array: Y = (2,3,1) gives X = (3,1,2).
void I7PNVR(int N, IVec X, IVec Y) {
    for (int i = 1; i <= N; ++i) X(Y(i)) = i;
}

// Rotates X(K..N) left by one: with K = 2, (a,b,c,d) becomes (a,c,d,b).
void I7SHFT(int N, int K, IVec X) {
    if (K >= N) return;
    int t = X(K);
    for (int i = K; i < N; ++i) X(i) = X(i + 1);
    X(N) = t;
}

void V7SHF(int N, int K, RVec X) {
    if (K >= N) return;
    real t = X(K);
    for (int i = K; i < N; ++i) X(i) = X(i + 1);
    X(N) = t;
}

// Solves L'x = y from the last component back, subtracting each solved one through row i of L, so
// only contiguous rows are read. X may be Y.
void L7ITV(int N, RVec X, RVec L, RVec Y) {
    for (int i = 1; i <= N; ++i) X(i) = Y(i);
    for (int i = N; i >= 1; --i) {
        real xi = X(i) / L(lt(i, i));
        X(i) = xi;
        if (xi == 0.0f) continue;
        for (int j = 1; j < i; ++j) X(j) = X(j) - xi * L(lt(i, j));
    }
}

// Solves Lx = y by forward substitution. Leading zeros of Y carry over to X, so the divisions
// start at the first nonzero component.
void L7IVM(int N, RVec X, RVec L, RVec Y) {
    int k = 1;
    for (; k <= N; ++k) {
        if (Y(k) != 0.0f) break;
        X(k) = 0.0f;
    }
    if (k > N) return;
    X(k) = Y(k) / L(lt(k, k));
    for (int i = k + 1; i <= N; ++i) {
        real t = D7TPR(i - 1, RVec(&L(lt(i, 1)), i - 1), X);
        X(i) = (Y(i) - t) / L(lt(i, i));
    }
}

// Forms the lower triangle of LL'. Running both indices downwards overwrites an entry only after
// its last use, so A may share storage with L.
void L7SQR(int N, RVec A, RVec L) {
    for (int i = N; i >= 1; --i) {
        for (int j = i; j >= 1; --j) {
            real t = 0.0f;
            for (int k = 1; k <= j; ++k) t = t + L(lt(i, k)) * L(lt(j, k));
            A(lt(i, j)) = t;
        }
    }
}

// Computes rows N1..N of the Cholesky factor of A; rows before N1 must already be in L.
void L7SRT(int N1, int N, RVec L, RVec A, int& KFAIL) {
    for (int i = N1; i <= N; ++i) {
        real td = 0.0f;
        for (int j = 1; j < i; ++j) {
            real t = 0.0f;
            for (int k = 1; k < j; ++k) t = t + L(lt(i, k)) * L(lt(j, k));
            t = (A(lt(i, j)) - t) / L(lt(j, j));
            L(lt(i, j)) = t;
            td = td + t * t;
        }
        real t = A(lt(i, i)) - td;
        if (t <= 0.0f) {
            // The nonpositive pivot is left on the diagonal and KFAIL names its row, so a caller
            // can see how far A is from positive definite.
            L(lt(i, i)) = t;
            KFAIL = i;
            return;
        }
        L(lt(i, i)) = std::sqrt(t);
    }
    KFAIL = 0;
}

// Estimates the smallest singular value of L: solves L'x = b with b chosen to make x large,
// normalises x, solves Ly = x and returns 1/|y|. As |Ly| = 1, this is never below the true value
// apart from rounding. A zero pivot returns 0 with X and Y unfinished.
real L7SVN(int P, RVec L, RVec X, RVec Y) {
    if (L(lt(P, P)) == 0.0f) return 0.0f;
    int ix = 2;
    auto nextB = [&ix]() {
        // The fixed start makes the estimate repeatable; ix is first 6864, giving b of about
        // 0.844, and b stays within [0.5, 1).
        ix = (3432 * ix) % 9973;
        return 0.5f * (1.0f + static_cast<real>(ix) / 9973.0f);
    };
    real b = nextB();
    real xp = b / L(lt(P, P));
    X(P) = xp;
    for (int i = 1; i < P; ++i) X(i) = xp * L(lt(P, i));
    for (int j = P - 1; j >= 1; --j) {
        b = nextB();
        real ljj = L(lt(j, j));
        if (ljj == 0.0f) return 0.0f;
        real xplus = (b - X(j)) / ljj;
        real xminus = (-b - X(j)) / ljj;
        real splus = std::abs(b - X(j));
        real sminus = std::abs(-b - X(j));
        for (int i = 1; i < j; ++i) {
            real lji = L(lt(j, i));
            splus = splus + std::abs(X(i) + lji * xplus);
            sminus = sminus + std::abs(X(i) + lji * xminus);
        }
        // Takes the sign of b that leaves the larger pending sums, steering x towards growth.
        real xj = (sminus > splus) ? xminus : xplus;
        X(j) = xj;
        if (j > 1) V2AXY(j - 1, X, xj, RVec(&L(lt(j, 1)), j - 1), X);
    }
    real t = 1.0f / V2NRM(P, X);
    for (int i = 1; i <= P; ++i) X(i) = t * X(i);
    for (int i = 1; i <= P; ++i) {
        real s = 0.0f;
        if (i > 1) s = D7TPR(i - 1, RVec(&L(lt(i, 1)), i - 1), Y);
        Y(i) = (X(i) - s) / L(lt(i, i));
    }
    return 1.0f / V2NRM(P, Y);
}

// Forms L'y; Y(i) is saved before X(i) is cleared, so X may be Y.
void L7TVM(int N, RVec X, RVec L, RVec Y) {
    for (int i = 1; i <= N; ++i) {
        real yi = Y(i);
        X(i) = 0.0f;
        for (int j = 1; j <= i; ++j) X(j) = X(j) + yi * L(lt(i, j));
    }
}

void L7VML(int N, RVec X, RVec L, RVec Y) {
    for (int i = N; i >= 1; --i) {
        real t = 0.0f;
        for (int j = 1; j <= i; ++j) t = t + L(lt(i, j)) * Y(j);
        X(i) = t;
    }
}

// Moves column K of R to the last place, shifts the later columns left and removes the resulting
// subdiagonal entries with 2 x 2 reflections. UPDQ applies the same reflections to QTRES.
void Q7RSH(int K, int P, bool UPDQ, RVec QTRES, RVec R, RVec W) {
    if (K >= P) return;
    for (int i = 1; i <= K; ++i) W(i) = R(uc(i, K));
    real wj = W(K);
    for (int j = K; j <= P - 1; ++j) {
        for (int i = 1; i <= j - 1; ++i) R(uc(i, j)) = R(uc(i, j + 1));
        real a = R(uc(j, j + 1));
        real b = R(uc(j + 1, j + 1));
        // The subdiagonal entry is already zero, so no reflection is needed and the moved column
        // has nothing to carry into the next row.
        if (b == 0.0f) {
            R(uc(j, j)) = a;
            W(j) = wj;
            wj = 0.0f;
            continue;
        }
        real x = 0.0f, y = 0.0f, z = 0.0f;
        R(uc(j, j)) = H2RFG(a, b, x, y, z);
        for (int i = j + 2; i <= P; ++i) rfa1(R(uc(j, i)), R(uc(j + 1, i)), x, y, z);
        if (UPDQ) rfa1(QTRES(j), QTRES(j + 1), x, y, z);
        // The moved column is zero below row K, so only x contributes here; wj carries the fill-in
        // down to the next row.
        real t = x * wj;
        W(j) = wj + t;
        wj = t * z;
    }
    W(P) = wj;
    for (int i = 1; i <= P; ++i) R(uc(i, P)) = W(i);
}

void R7TVM(int N, int P, RVec Y, RVec D, FView2<real> U, RVec X) {
    // every component whose column lies inside U (a square system included)
    int pl = std::min(N, P);
    // Going downwards reads X(1..i) before any of it is replaced, so Y may be X.
    for (int i = pl; i >= 1; --i) {
        real t = X(i) * D(i);
        if (i > 1) t = t + D7TPR(i - 1, RVec(&U(1, i), i - 1), X);
        Y(i) = t;
    }
}

// Largest scaled change over largest scaled size: with D = 1, X = 3 and X0 = 1 it is 2/4 = 0.5.
// Two zero points give 0.
real RLDST(int P, RVec D, RVec X, RVec X0) {
    real emax = 0.0f;
    real xmax = 0.0f;
    for (int i = 1; i <= P; ++i) {
        real t = std::abs(D(i) * (X(i) - X0(i)));
        if (emax < t) emax = t;
        t = D(i) * (std::abs(X(i)) + std::abs(X0(i)));
        if (xmax < t) xmax = t;
    }
    return (xmax > 0.0f) ? emax / xmax : 0.0f;
}

void S7DMP(int N, RVec X, RVec Y, RVec Z, int K) {
    int l = 0;
    for (int i = 1; i <= N; ++i) {
        real zi = (K < 0) ? 1.0f / Z(i) : Z(i);
        for (int j = 1; j <= i; ++j) {
            ++l;
            real zj = (K < 0) ? 1.0f / Z(j) : Z(j);
            X(l) = zi * Y(l) * zj;
        }
    }
}

namespace {
// Exchanges rows and columns a and b of packed symmetric H (order P).
void symSwapN(int P, RVec H, int a, int b) {
    int k = std::min(a, b);
    int j = std::max(a, b);
    std::swap(H(lt(k, k)), H(lt(j, j)));
    for (int m = 1; m < k; ++m) std::swap(H(lt(k, m)), H(lt(j, m)));
    // Between k and j the entries of column k trade with those of row j, since only the lower
    // triangle is stored; H(j,k) itself stays put.
    for (int m = k + 1; m < j; ++m) std::swap(H(lt(m, k)), H(lt(j, m)));
    for (int m = j + 1; m <= P; ++m) std::swap(H(lt(m, k)), H(lt(m, j)));
}
// Follows the cycles of IP, calling swap(k, j) for each transposition; the
// entries passed are marked by negation and restored at the end.
template <class Swap>
void permuteByCycles(int n, IVec IP, Swap swap) {
    // IP must be a permutation of 1..n, or a cycle might not close. IP = (2,3,1) calls swap(1,2)
    // then swap(2,3), turning (a,b,c) into (b,c,a): place i receives the old entry IP(i).
    for (int i = 1; i <= n; ++i) {
        if (IP(i) < 0 || IP(i) == i) continue;
        int k = i;
        for (;;) {
            int j = IP(k);
            IP(k) = -j;
            if (j == i) break;
            swap(k, j);
            k = j;
        }
    }
    for (int i = 1; i <= n; ++i) IP(i) = std::abs(IP(i));
}
}  // namespace

void S7IPR(int P, IVec IP, RVec H) {
    permuteByCycles(P, IP, [&](int k, int j) { symSwapN(P, H, k, j); });
}

void V7IPR(int N, IVec IP, RVec X) {
    permuteByCycles(N, IP, [&](int k, int j) { std::swap(X(k), X(j)); });
}

// Rescales A by SZ and adds a symmetric rank-two term; when WSC is 1 the new A maps S to Y.
void S7LUP(RVec A, real CMIN, int P, real SZ, RVec S, RVec U, RVec W, RVec WCH, real& WSC, RVec Y) {
    real sdotwm = D7TPR(P, S, WCH);
    real denmin = CMIN * V2NRM(P, S) * V2NRM(P, WCH);
    WSC = 1.0f;
    // Damps the update when S and WCH are nearly orthogonal: norms 1 and 2, product 0.1 and CMIN
    // 0.1 give denmin 0.2 and WSC 0.5.
    if (denmin != 0.0f) WSC = std::min(1.0f, std::abs(sdotwm / denmin));
    real t = 0.0f;
    // A zero product leaves W zero, so A is only scaled by SZ.
    if (sdotwm != 0.0f) t = WSC / sdotwm;
    for (int i = 1; i <= P; ++i) W(i) = t * WCH(i);
    S7LVM(P, U, A, S);
    t = 0.5f * (SZ * D7TPR(P, S, U) - D7TPR(P, S, Y));
    // U enters as A times S with the old A, so it must be computed before the loop below changes
    // A.
    for (int i = 1; i <= P; ++i) U(i) = t * W(i) + Y(i) - SZ * U(i);
    int k = 1;
    for (int i = 1; i <= P; ++i) {
        real ui = U(i);
        real wi = W(i);
        for (int j = 1; j <= i; ++j) {
            A(k) = SZ * A(k) + ui * W(j) + wi * U(j);
            ++k;
        }
    }
}

void S7LVM(int P, RVec Y, RVec S, RVec X) {
    for (int i = 1; i <= P; ++i) {
        real t = 0.0f;
        // Entries above the diagonal are read from their mirror image below; Y must not overlay X,
        // which is reread for each row.
        for (int j = 1; j <= P; ++j) t = t + S(j <= i ? lt(i, j) : lt(j, i)) * X(j);
        Y(i) = t;
    }
}

void V2AXY(int P, RVec W, real A, RVec X, RVec Y) {
    for (int i = 1; i <= P; ++i) W(i) = A * X(i) + Y(i);
}

// Keeps the largest magnitude in scale and the sum of squared ratios in t, so no large square is
// formed. For (3, 4), t becomes 1 + 0.75² = 1.5625 with scale 4, giving 5.
real V2NRM(int P, RVec X) {
    if (P <= 0) return 0.0f;
    int i = 1;
    for (; i <= P; ++i)
        if (X(i) != 0.0f) break;
    if (i > P) return 0.0f;
    real scale = std::abs(X(i));
    if (i == P) return scale;
    const real sqteta = sqrtTiny();
    real t = 1.0f;
    for (int j = i + 1; j <= P; ++j) {
        real xi = std::abs(X(j));
        if (xi <= scale) {
            real r = xi / scale;
            if (r > sqteta) t = t + r * r;
        } else {
            real r = scale / xi;
            if (r <= sqteta) r = 0.0f;
            // A new largest entry rescales the old sum and counts itself as 1.
            t = 1.0f + t * r * r;
            scale = xi;
        }
    }
    return scale * std::sqrt(t);
}

void V7CPY(int P, RVec Y, RVec X) {
    for (int i = 1; i <= P; ++i) Y(i) = X(i);
}

void V7SCL(int N, RVec X, real A, RVec Y) {
    for (int i = 1; i <= N; ++i) X(i) = A * Y(i);
}

void V7SCP(int P, RVec Y, real S) {
    for (int i = 1; i <= P; ++i) Y(i) = S;
}

void V7VMP(int N, RVec X, RVec Y, RVec Z, int K) {
    for (int i = 1; i <= N; ++i) X(i) = (K >= 0) ? Y(i) * Z(i) : Y(i) / Z(i);
}

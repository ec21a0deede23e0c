/*
 * Turns the constraint codes of a parameter class into a vector of free variables and back. A code
 * is 100 * column + row: an entry holding its own code is free, 0 is fixed, and another entry's
 * code is a tie. cnstrnClass must run first, because it fills IDX and NFREE, which the other steps
 * read; vboundClass then gathers the bounds, intvarClass the start values, and cnsappClass spreads
 * a trial vector over the working table. TESTIN and FORCIN work on the packed vector alone. The
 * class views alias the shared tables, so results written through them land there directly.
 */
#include "fitting/cnstrn.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Lib1Dir/ranmar.h"
#include "runtime/block.h"

constinit OptvecBlock OPTVEC;
void resetOptvec() { resetBlock(OPTVEC); }

namespace {
template <class T, int R, int C>
FView2<T> tv(Arr2<T, R, C>& a, int cols) {
    return FView2<T>(a.data(), R, cols);
}
// The column count is clamped to the table's capacity, since it comes from shared counters. The
// views still span all C columns; loops must stop at pc.cols.
template <int R, int C>
ParClass classOf(ParTable<R, C>& t, int cols, FView2<real> p) {
    ParClass pc;
    pc.rows = R;
    pc.cols = std::clamp(cols, 0, C);
    pc.VAL = tv(t.VAL, C);
    pc.LOW = tv(t.LOW, C);
    pc.UPP = tv(t.UPP, C);
    pc.SCALE = tv(t.SCALE, C);
    pc.KON = tv(t.KON, C);
    pc.IDX = tv(t.IDX, C);
    pc.P = p;
    return pc;
}
template <class T>
FView2<const T> cv(FView2<T> v) {
    return FView2<const T>(v.data(), v.ld(), v.cols());
}
template <class T>
FView1<const T> cv(FView1<T> v) {
    return FView1<const T>(v.data(), v.size());
}
}  // namespace

// Any number other than 1 to 4 selects the baselines.
ParClass parClass(int c) {
    switch (c) {
        case 1:
            return classOf(PARTAB.GLOPAR, PARTAB.NGLOB, tv(PARWRK.PGLO, kMaxGloBlk));
        case 2:
            return classOf(PARTAB.LOCPAR, PARTAB.NSUB(), tv(PARWRK.PLOC, kMaxSites));
        case 3:
            return classOf(PARTAB.GARPAR, FITTAB.NTAB, tv(PARWRK.PGAREA, kMaxTab));
        case 4:
            return classOf(PARTAB.AFRPAR, PARTAB.NSUB(), tv(PARWRK.PFRAC, kMaxSites));
        default:
            return classOf(PARTAB.BASPAR, FITTAB.NTAB, tv(PARWRK.PBASE, kMaxTab));
    }
}

// Resolves each entry to one IDX value: k > 0 is free variable k, 0 is fixed, and -code is tied to
// that fixed entry. On a failure IERR is -1, BAD names the entry whose tie could not be followed,
// and IDX is only partly rewritten.
void CNSTRN(FView2<const int4> KON, FView2<int4> IDX, int4& NFREE, int ROWS, int COLS, int4& IERR,
            int4& BAD) {
    enum : unsigned char { kPending, kOnChain, kResolved };
    std::array<unsigned char, kMaxGloPar * kMaxSites> state{};
    std::array<int, kMaxGloPar * kMaxSites> chain{};
    IERR = 0;
    BAD = 0;
    NFREE = 0;
    // Rows stop at 99 because row 100 of column 1 would have code 200, which runs into column 2.
    if (ROWS < 1 || COLS < 1 || ROWS > 99 || ROWS * COLS > int(state.size())) return;
    auto at = [ROWS](int i, int j) { return (i - 1) + (j - 1) * ROWS; };
    // Free entries are numbered column by column before any tie is followed, so a tie may point
    // forward to a later entry.
    for (int j = 1; j <= COLS; ++j) {
        for (int i = 1; i <= ROWS; ++i) {
            const int own = 100 * j + i;
            if (KON(i, j) == own) {
                IDX(i, j) = ++NFREE;
                state[std::size_t(at(i, j))] = kResolved;
            } else if (KON(i, j) == 0) {
                IDX(i, j) = 0;
                state[std::size_t(at(i, j))] = kResolved;
            } else {
                state[std::size_t(at(i, j))] = kPending;
            }
        }
    }
    for (int j = 1; j <= COLS; ++j) {
        for (int i = 1; i <= ROWS; ++i) {
            if (state[std::size_t(at(i, j))] != kPending) continue;
            int len = 0;
            chain[std::size_t(len++)] = 100 * j + i;
            state[std::size_t(at(i, j))] = kOnChain;
            int K = 0, r = 0, c = 0;
            // Follows ties until an entry that is no longer pending. Each step marks its entry, so
            // none joins the chain twice and the chain cannot outgrow its array.
            for (;;) {
                const int last = chain[std::size_t(len - 1)];
                K = KON(codeRow(last), codeCol(last));
                r = K > 0 ? codeRow(K) : 0;
                c = K > 0 ? codeCol(K) : 0;
                if (K <= 0 || r > ROWS || c < 1 || c > COLS) {
                    // A tie that names no entry of the class: refused like a cycle.
                    for (int q = 0; q < len; ++q) {
                        const int cq = chain[std::size_t(q)];
                        state[std::size_t(at(codeRow(cq), codeCol(cq)))] = kPending;
                    }
                    IERR = -1;
                    BAD = last;
                    return;
                }
                if (state[std::size_t(at(r, c))] != kPending) break;
                chain[std::size_t(len++)] = K;
                state[std::size_t(at(r, c))] = kOnChain;
            }
            // The walk has met its own chain, so the ties form a loop. With 201 tied to 301 and
            // 301 tied to 201, BAD is 301.
            if (state[std::size_t(at(r, c))] == kOnChain) {
                IERR = -1;
                BAD = chain[std::size_t(len - 1)];
                return;
            }
            // A fixed target has IDX 0, which would lose its position, so its code is stored
            // negated: a tie to fixed entry 302 gives -302. Otherwise the target's IDX is passed
            // on, so the whole chain points straight at its root.
            const int V = KON(r, c) == 0 ? -K : IDX(r, c);
            for (int q = len - 1; q >= 0; --q) {
                const int cq = chain[std::size_t(q)];
                IDX(codeRow(cq), codeCol(cq)) = V;
                state[std::size_t(at(codeRow(cq), codeCol(cq)))] = kResolved;
            }
        }
    }
}

void VBOUND(int ROWS, int COLS, FView2<const real> LO, FView2<const real> HI,
            FView2<const int4> KON, FView2<const int4> IDX, int NMAX, FView1<real> XL,
            FView1<real> XU) {
    for (int j = 1; j <= COLS; ++j) {
        for (int i = 1; i <= ROWS; ++i) {
            // Only the free entry supplies bounds; those of entries tied to it are ignored.
            if (KON(i, j) != 100 * j + i) continue;
            const int k = IDX(i, j);
            if (k < 1 || k > NMAX) continue;
            XL(k) = LO(i, j);
            XU(k) = HI(i, j);
        }
    }
}

void INTVAR(bool RANDOM, int ROWS, int COLS, FView2<const real> VAL, int NMAX, FView1<real> X,
            FView1<const real> XL, FView1<const real> XU, FView2<const int4> KON,
            FView2<const int4> IDX) {
    for (int j = 1; j <= COLS; ++j) {
        for (int i = 1; i <= ROWS; ++i) {
            if (KON(i, j) != 100 * j + i) continue;
            const int k = IDX(i, j);
            if (k < 1 || k > NMAX) continue;
            if (RANDOM) {
                const real r = RANMAR();
                // Keeps the start off the bounds: for bounds 2 and 12, r = 0 gives 3 and r = 1
                // gives 11. XL and XU must already be filled.
                X(k) = XL(k) + (XU(k) - XL(k)) * (0.1f + 0.8f * r);
            } else {
                X(k) = VAL(i, j);
            }
        }
    }
}

void CNSAPP(int N, FView1<const real> X, int ROWS, int COLS, FView2<const real> VAL,
            FView2<const real> /*LO*/, FView2<const real> /*HI*/, FView2<real> P,
            FView2<const int4> IDX, FView2<const int4> /*KON*/, FView2<const real> SCALE) {
    for (int j = 1; j <= COLS; ++j) {
        for (int i = 1; i <= ROWS; ++i) {
            const int k = IDX(i, j);
            if (k == 0) {
                P(i, j) = VAL(i, j);
            } else if (k < 0) {
                P(i, j) = VAL(codeRow(-k), codeCol(-k));
            } else if (k <= N) {
                // Each entry applies its own SCALE, so entries sharing variable k can be different
                // multiples of it.
                P(i, j) = X(k) * SCALE(i, j);
            }
        }
    }
}

void TESTIN(int N, FView1<const real> X, FView1<const real> XU, FView1<const real> XL,
            bool& INSIDE) {
    INSIDE = true;
    for (int i = 1; i <= N; ++i) {
        // A value exactly on a bound counts as inside.
        if (XU(i) < X(i) || X(i) < XL(i)) {
            INSIDE = false;
            return;
        }
    }
}

// Clips X in place and sums the overshoots, each relative to its bound span and raised to the
// power PEN. With bounds 0 and 10, X = 12 and PEN = 2, X becomes 10 and SUM grows by 0.2 * 0.2 =
// 0.04. Equal bounds have no span, so the absolute distance is used.
void FORCIN(int N, FView1<real> X, FView1<const real> XU, FView1<const real> XL, int PEN,
            real& SUM) {
    SUM = 0.0f;
    for (int i = 1; i <= N; ++i) {
        real c = X(i);
        if (c < XL(i)) c = XL(i);
        if (XU(i) < c) c = XU(i);
        if (c != X(i)) {
            const real span = XU(i) - XL(i);
            const real d = span > 0.0f ? std::fabs(c - X(i)) / span : std::fabs(c - X(i));
            real p = 1.0f;
            for (int e = 0; e < PEN; ++e) p *= d;
            SUM += p;
            X(i) = c;
        }
    }
}

// With pinEqualBounds the codes are altered in a scratch copy only. The table still marks a pinned
// entry as free, but its IDX is 0, which is why later loops test k < 1 as well as the code.
void cnstrnClass(int c, int4& IERR, bool pinEqualBounds) {
    ParClass pc = parClass(c);
    int4 bad = 0;
    if (!pinEqualBounds) {
        CNSTRN(cv(pc.KON), pc.IDX, OPTVEC(c).NFREE, pc.rows, pc.cols, IERR, bad);
        return;
    }
    // A free entry whose bounds are equal is resolved as fixed.
    static Arr2<int4, kMaxLocPar, kMaxSites> kon;  // scratch of one call (static for its size)
    static_assert(kMaxLocPar * kMaxSites >= kMaxGloPar * kMaxGloBlk);
    const FView2<int4> k(kon.data(), pc.rows, pc.cols);
    for (int j = 1; j <= pc.cols; ++j)
        for (int i = 1; i <= pc.rows; ++i) {
            const bool own = pc.KON(i, j) == 100 * j + i;
            k(i, j) = own && pc.LOW(i, j) == pc.UPP(i, j) ? 0 : pc.KON(i, j);
        }
    CNSTRN(cv(k), pc.IDX, OPTVEC(c).NFREE, pc.rows, pc.cols, IERR, bad);
}

void vboundClass(int c) {
    ParClass pc = parClass(c);
    VBOUND(pc.rows, pc.cols, cv(pc.LOW), cv(pc.UPP), cv(pc.KON), cv(pc.IDX), kMaxFree, OPTVEC(c).XL,
           OPTVEC(c).XU);
}

// U(k) is the change in X(k) that moves the free entry's working value by 1: SCALE 4 gives 0.25. A
// SCALE of 0 makes the quotient infinite, and U(k) then stays 1.
void unitClass(int c, int N, FView1<real> U) {
    for (int k = 1; k <= N; ++k) U(k) = 1.0f;
    ParClass pc = parClass(c);
    for (int j = 1; j <= pc.cols; ++j)
        for (int i = 1; i <= pc.rows; ++i) {
            if (pc.KON(i, j) != 100 * j + i) continue;
            const int k = pc.IDX(i, j);
            if (k < 1 || k > N) continue;
            const real u = 1.0f / std::fabs(pc.SCALE(i, j));
            if (u > 0.0f && std::isfinite(u)) U(k) = u;
        }
}

void intvarClass(int c, bool random) {
    ParClass pc = parClass(c);
    OptvecRecord& o = OPTVEC(c);
    INTVAR(random, pc.rows, pc.cols, cv(pc.VAL), kMaxFree, o.X, FView1<const real>(o.XL),
           FView1<const real>(o.XU), cv(pc.KON), cv(pc.IDX));
}

void cnsappClass(int c, FView1<const real> X, int N) {
    ParClass pc = parClass(c);
    CNSAPP(N, X, pc.rows, pc.cols, cv(pc.VAL), cv(pc.LOW), cv(pc.UPP), pc.P, cv(pc.IDX), cv(pc.KON),
           cv(pc.SCALE));
}

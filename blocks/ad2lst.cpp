/*
 * Keeps the entries of the spectrum list SPCLST. The sp functions give views straight onto the
 * columns of one entry, without a copy. DELSPC closes a gap by feeding those views of each later
 * entry back into AD2LST one slot lower.
 */
#include "blocks/ad2lst.h"

#include <algorithm>

FView1<real> spY(int4 k) { return FView1<real>(SPCLST.Y.col(k), kMaxChan); }
FView1<real> spSIG(int4 k) { return FView1<real>(SPCLST.SIG.col(k), kMaxChan); }
FView1<real> spVEL(int4 k) { return FView1<real>(SPCLST.VEL.col(k), kMaxChan); }
FView1<bool> spMASK(int4 k) { return FView1<bool>(SPCLST.MASK.col(k), kMaxChan); }
FView1<real> spRHDR(int4 k) { return FView1<real>(SPCLST.RHDR.col(k), kHdrLen); }
FView1<int4> spIHDR(int4 k) { return FView1<int4>(SPCLST.IHDR.col(k), kHdrLen); }
FView1<FText<kCommLen>> spCOMM(int4 k) {
    return FView1<FText<kCommLen>>(SPCLST.SPCOMM.col(k), kCommLines);
}

void AD2LST(int4 K, std::string_view name, FView1<const FText<kCommLen>> comm, FView1<const real> y,
            FView1<const real> sig, FView1<const real> x, FView1<const bool> mask,
            FView1<const real> rhdr, FView1<const int4> ihdr) {
    if (K < 1 || K > kMaxSpec) return;
    auto& s = SPCLST;
    s.SPNAME(K) = name;
    for (int j = 1; j <= kCommLines; ++j) s.SPCOMM(j, K) = comm(j);
    int n = std::clamp<int>(ihdr(1), 0, kMaxChan);
    // The shortest view decides: ihdr(1) = 1200 with views of 1000 values copies 1000 channels.
    // Channels above n keep what the slot held before.
    n = std::min({n, y.size(), sig.size(), x.size(), mask.size()});
    for (int i = 1; i <= n; ++i) {
        s.Y(i, K) = y(i);
        s.SIG(i, K) = sig(i);
        s.VEL(i, K) = x(i);
    }
    for (int j = 1; j <= kHdrLen; ++j) s.RHDR(j, K) = rhdr(j);
    for (int i = 1; i <= n; ++i) s.MASK(i, K) = mask(i);
    for (int j = 1; j <= kHdrLen; ++j) s.IHDR(j, K) = ihdr(j);
}

void DELSPC(int4 K) {
    auto& s = SPCLST;
    if (K < 1 || K > s.NSPEC || s.NSPEC > kMaxSpec) return;
    // Ascending order reads each slot before it is overwritten. With K = 2 and NSPEC = 4, entry 3
    // goes to slot 2, then 4 to slot 3.
    for (int i = K + 1; i <= s.NSPEC; ++i) {
        AD2LST(i - 1, s.SPNAME(i).view(), cview(spCOMM(i)), cview(spY(i)), cview(spSIG(i)),
               cview(spVEL(i)), cview(spMASK(i)), cview(spRHDR(i)), cview(spIHDR(i)));
        // AD2LST leaves INTAB alone, so the flag is moved here.
        s.INTAB(i - 1) = s.INTAB(i);
    }
    s.INTAB(s.NSPEC) = false;
    s.NSPEC -= 1;
}

void VCOPY(int4 N, FView1<const real> src, FView1<real> dst) {
    for (int i = 1; i <= N; ++i) dst(i) = src(i);
}

real ADDVEC(int4 N, FView1<const real> v) {
    real sum = 0.0f;
    for (int i = 1; i <= N; ++i) sum += v(i);
    return sum;
}

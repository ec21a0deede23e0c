#pragma once
// Entry routines of the spectrum list SPCLST: store an entry into a slot,
// delete an entry, and the two vector helpers the list and the arithmetic
// commands share.
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"
#include "blocks/spclst.h"

// AD2LST: replaces entry K of SPCLST by the given entry.
//   K       slot 1..128; any other value stores nothing.
//   name    entry name; stored in SPNAME(K) blank-padded, or cut to its first
//           40 characters (entry names are labels, not files to open).
//   comm    the six comment lines (line 1..6).
//   y, sig, x, mask
//           values, scaled noise, velocities (mm/s) and channel-use flags;
//           channels 1..N are copied into Y, SIG, VEL and MASK of entry K,
//           N = ihdr(1) limited to 0..1024 and to the length of each view.
//   rhdr, ihdr
//           the ten real and ten integer header slots, copied whole.
// Writes SPCLST entry K only; NSPEC, ICUR, PICK and INTAB are the caller's.
void AD2LST(int4 K, std::string_view name, FView1<const FText<kCommLen>> comm, FView1<const real> y,
            FView1<const real> sig, FView1<const real> x, FView1<const bool> mask,
            FView1<const real> rhdr, FView1<const int4> ihdr);

// DELSPC: removes entry K (1..NSPEC) of SPCLST.  Entries K+1..NSPEC move
// down by one slot together with their in-table flags INTAB; the flag of the
// vacated last slot is cleared (its other contents stay) and NSPEC drops by
// one.  PICK and ICUR are the caller's.  K outside 1..NSPEC does nothing.
void DELSPC(int4 K);

// VCOPY: dst(i) := src(i) for i = 1..N in ascending order; N <= 0 copies
// nothing.  Source and destination may be views of the same storage when the
// destination does not start after the source.
void VCOPY(int4 N, FView1<const real> src, FView1<real> dst);

// ADDVEC: the sum of v(1..N), accumulated in single precision in index
// order; 0 for N <= 0.
real ADDVEC(int4 N, FView1<const real> v);

// Views of the columns of entry k of SPCLST (k in 1..128), for passing an
// entry to the routines that take vectors.
FView1<real> spY(int4 k);
FView1<real> spSIG(int4 k);
FView1<real> spVEL(int4 k);
FView1<bool> spMASK(int4 k);
FView1<real> spRHDR(int4 k);
FView1<int4> spIHDR(int4 k);
FView1<FText<kCommLen>> spCOMM(int4 k);

// The same storage seen read-only, for arguments that are only read.
template <class T>
FView1<const T> cview(FView1<T> v) {
    return FView1<const T>(v.data(), v.size());
}

#pragma once
// Eigen-solver written for the 4x4 excited-state matrix of 57Fe alone: the
// steps of XCH (physics/xch.h) at fixed order 4.  Preconditions, not tested:
// element (4,1) is zero and the diagonal of AI is zero (true of every matrix
// N57E builds).  Only the lower triangle is read.
//
// Differences from XCH: the eigenvalues come in the order the QL iteration
// settles them (not sorted), column l of ZR/ZI belonging to W(l); a failure to
// converge within 30 iterations gives IERR = 17; MATZ is not read (vectors are
// always computed).
#include "runtime/farray.h"
#include "runtime/real.h"

using Mat4 = Arr2<real, 4, 4>;
using Vec4 = Arr1<real, 4>;
using Tau4 = Arr2<real, 2, 4>;

// AR, AI in: the matrix; out: reduction data.  W out: eigenvalues.  ZR, ZI out:
// unit eigenvectors by columns, component 4 real.  FV1, FV2, FM1 work space.
// IERR 0, or 17 (W, ZR intermediate; ZI untouched).
void X4CH(Mat4& AR, Mat4& AI, Vec4& W, int4 MATZ, Mat4& ZR, Mat4& ZI, Vec4& FV1, Vec4& FV2,
          Tau4& FM1, int4& IERR);
void X4HTRIDI(Mat4& AR, Mat4& AI, Vec4& D, Vec4& E, Vec4& E2, Tau4& TAU);
void X4TQL2(Vec4& D, Vec4& E, Mat4& Z, int4& IERR);
void X4HTRIBK(const Mat4& AR, const Mat4& AI, const Tau4& TAU, Mat4& ZR, Mat4& ZI);

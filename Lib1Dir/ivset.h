#pragma once
// Control and work arrays of the optimizer library, their defaults and the
// machine constants.
//
// A run of the bounded minimiser (kind 2) or of the bounded least-squares
// method (kind 1) keeps every setting, counter and work vector in two arrays
// owned by the caller: IV (integers, LIV elements) and V (32-bit reals, LV
// elements), both indexed from 1.  Apart from the machine constants the
// library keeps no state of its own, so runs with separate arrays may be
// nested (an objective that starts another optimisation).
//
// IV(1) on entry: 0 set defaults first, then as 12; 12 fresh start; 13 only
// lay out storage (answer 14); 14 fresh start after 13; 1 the function value
// at X is supplied; 2 the gradient (Jacobian) is supplied; 3..11 resume after
// that final code.
// IV(1) on return: 1 evaluate f at X; 2 evaluate the gradient at X; final
// codes 3 X-convergence, 4 relative function convergence, 5 both, 6 absolute
// function convergence, 7 singular convergence, 8 false convergence, 9
// evaluation limit, 10 iteration limit, 11 interrupt hook, 14 storage laid
// out, 15 LIV too small, 16 LV too small, 17 N changed on a restart, 18 D(i)
// not positive, 19..50 V(that subscript) out of range, 51 NVDFLT wrong, 63 f
// not computable at the start, 64 bad step-assessment code, 65 gradient not
// computable (or a secant update of the model overflowed), 66 N/ND/P below 1, 67 bad ALG, 70 no Hessian for the initial
// second-order term, 80 IV(1) out of range, 81 N < 1, 82 a lower bound above
// its upper bound, 1400 no Hessian approximation for the covariance.
#include "Lib1Dir/optkern.h"
#include "runtime/real.h"

// ---- IV subscripts ----
inline constexpr int NOEVAL = 2, IVSHRT = 3, VSHRT = 4, MODSEL = 5, NFEVAL = 6, NFGEV = 7,
                     NRADUP = 8, RESTX = 9, STPSTG = 10, STGMAX = 11, MODSWT = 12, XCIRC = 13,
                     COVLST = 14, COVASK = 15, DTYPE = 16, FEVLIM = 17, ITLIM = 18, SUMFRQ = 19,
                     PARLST = 20, PUNIT = 21, SOLLST = 22, STALST = 23, X0LST = 24, INITS = 25,
                     INITH = 25, COVLOC = 26, DCPLOC = 27, GLOC = 28, ASTCOD = 29, NGEVAL = 30,
                     ITCNT = 31, GDMODL = 32, KASTEP = 33, NWTLOC = 34, KALMST = 34, ITMODE = 35,
                     HDRDUE = 36, DGLOC = 37, PREVN = 38, SUMNOW = 39, STPLOC = 40, LGSLOC = 41,
                     NFRCNT = 41, LLOC = 42, X0LOC = 43, IVUSED = 44, VUSED = 45, IVFREE = 46,
                     VFREE = 47, NFRVAR = 48, VPSAVE = 49, NVDFLT = 50, ALGUSE = 51, NFCOVM = 52,
                     NGCOVM = 53, OLDTYP = 54, CNVSAV = 55, HLOC = 56, RDASK = 57, FDGST = 57,
                     PRMLOC = 58, DTLLOC = 59, VSVLOC = 60, RESLOC = 61, SMLOC = 62, FDHSVI = 63,
                     SUSE = 64, WKLOC = 65, JCNLOC = 66, RGDLOC = 67, NFBAS = 68, NFTRY = 69,
                     JACLOC = 70, HCLOC = 71, FDHST = 74, CHLERR = 75, PIVLOC = 76, QTRLOC = 77,
                     RMTLOC = 78, QRKIND = 80, NFFRST = 81, RGDSAV = 82, VARFLG = 101;

// ---- V subscripts ----
inline constexpr int SGNORM = 1, STPNRM = 2, NWTNRM = 3, GTSTP = 4, STPARM = 5, NWTRED = 6,
                     PRDRED = 7, TRRAD = 8, TRRAD0 = 9, FVAL = 10, FDIFF = 11, FLSTG = 12,
                     FPREV = 13, GTSLG = 14, PRDLG = 15, RADMUL = 16, RELSTP = 17, STNSAV = 18,
                     EPSLON = 19, PHMNFC = 20, PHMXFC = 21, DECFAC = 22, INCFAC = 23, RDFCMN = 24,
                     RDFCMX = 25, TUNER1 = 26, TUNER2 = 27, TUNER3 = 28, TUNER4 = 29, TUNER5 = 30,
                     AFCTOL = 31, RFCTOL = 32, XCTOL = 33, XFTOL = 34, LMAX0 = 35, LMAXS = 36,
                     SCTOL = 37, DINIT = 38, DTINIT = 39, D0INIT = 40, DFAC = 41, DLTFDC = 42,
                     ETA0 = 42, DLTFDJ = 43, BIAS = 43, DELTA0 = 44, GHINRM = 44, FUZZ = 45,
                     GRDMUL = 45, RLIMIT = 46, NWTMUL = 46, COSMIN = 47, HUBERC = 48, RSPTOL = 49,
                     SIGMIN = 50, XMSAV = 51, FDSTEP = 52, FXSAV = 53, SSIZE = 55, SWSCAL = 56;

// Fills IV and V with the defaults of algorithm kind ALG (1 regression, 2
// general, 3 and 4 their variants); leaves IV(1) = 12, or 67 for a bad ALG,
// 15 when LIV or 16 when LV is below the fixed area of the kind.
void IVSET(int ALG, IVec IV, int LIV, int LV, RVec V);
// Stores the real defaults of kind ALG (1 or 2) into V(19) onward.
void V7DFL(int ALG, int LV, RVec V);

// Integer machine constants 1..16 (units, word sizes, exponent ranges).  Any
// other I writes a message and ends the program.
int I1MACH(int I);
// Real machine constants: 1 smallest positive normal, 2 largest, 3 2^-24,
// 4 2^-23, 5 log10(2).  Any other I writes a message and ends the program.
real R1MACH(int I);
// I1MACH(2, 4, 1) for K = 1, 2, 3.
int I7MDCN(int K);
// Derived constants: 1 tiny, 2 sqrt(256 tiny)/16, 3 machine epsilon 2^-23,
// 4 its square root, 5 sqrt(big/256)*16, 6 big; any other K gives tiny.
real R7MDC(int K);

/*
 * Turns the electronic spin values in ELSTAT into the spectra of one site. The entry points differ
 * only in two flags passed to spinSite, which builds the two tensors once and then walks the
 * fit-table spectra, handing SMGRID either the separate states or their thermal averages. ELSTAT
 * has to be filled for the same spectra beforehand. A spectrum without channels is passed over and
 * its column is not touched here.
 */
#include "physics/ulolc1.h"

#include <cmath>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "physics/efgsav.h"
#include "physics/elstat.h"
#include "physics/eul2mat.h"
#include "physics/smgrid.h"
#include "physics/uloloc.h"
#include "blocks/fittab.h"

namespace {
constexpr real kDeg = 0.017453292f;

// The site's EFG tensor (stored into EFGSAV for site 1) and A tensor.
void siteTensors(int S, Mat3& efg, Mat3& a) {
    auto P = [S](int j) { return PARWRK.PLOC(j, S); };
    Mat3 r, d;
    E2MZIM(P(3) * kDeg, P(4) * kDeg, P(5) * kDeg, r);
    const real p2 = P(2);
    // The root makes P1 the full splitting at any asymmetry, and vyy closes the trace to zero.
    // With P1 = 2 and eta = 1, vzz is 1.732, vxx is 0 and vyy is -1.732.
    const real vzz = P(1) / std::sqrt(1.0f + p2 * p2 / 3.0f);
    const real vxx = (p2 - 1.0f) * vzz / 2.0f;
    const real vyy = -vxx - vzz;
    MIDENT3(d);
    d(1, 1) = vxx;
    d(2, 2) = vyy;
    d(3, 3) = vzz;
    STRNF3(r, d, efg);
    if (S == 1)
        for (int j = 1; j <= 3; ++j)
            for (int i = j; i <= 3; ++i) EFGSAV(i, j) = efg(i, j);
    E2MZIM(P(9) * kDeg, P(10) * kDeg, P(11) * kDeg, r);
    MIDENT3(d);
    d(1, 1) = P(6);
    d(2, 2) = P(7);
    d(3, 3) = P(8);
    STRNF3(r, d, a);
}

// P14 with its fraction cut off equals 1, tested without conversion.
bool switchIsOne(real p) { return p >= 1.0f && p < 2.0f; }

// twoSpin: models 4, 41; perSite: models 11, 41.
void spinSite(int S, bool twoSpin, bool perSite) {
    Mat3 efg, a;
    siteTensors(S, efg, a);
    ElstatBlock& el = ELSTAT;
    const bool spin1 = !twoSpin || PARTAB.LOCINT(kLiSpin, S) == 1;
    const int nst = twoSpin ? el.NSTATE(3) : el.NSTATE(1);
    const real iso = PARWRK.PLOC(12, S), width = PARWRK.PLOC(13, S);
    // The test on perSite comes first, so P14 is not even read for models 1 and 4.
    const bool p14 = perSite && switchIsOne(PARWRK.PLOC(14, S));
    const int ntab = siteTableCount();
    for (int k = 1; k <= ntab; ++k) {
        const int n = siteChannels(k);
        if (n == 0) continue;
        const int4 geo = FITTAB.TIHDR(3, k), rlx = FITTAB.TIHDR(4, k);
        const bool slow = rlx == 1 || (rlx == 2 && p14);
        FView1<const real> hdr(&FITTAB.TRHDR(1, k), kHdrLen);
        FView1<real> sub(&FITTAB.SUBSP(1, k, S), kMaxChan);
        if (slow) {
            const real* sx = spin1 ? &el.SX1(1, 1, k) : &el.SX2(1, 1, k);
            const real* sy = spin1 ? &el.SY1(1, 1, k) : &el.SY2(1, 1, k);
            const real* sz = spin1 ? &el.SZ1(1, 1, k) : &el.SZ2(1, 1, k);
            SMGRID(kElstatStates, nst, sx, sy, sz, &el.WPOP(1, 1, k), a, efg, iso, width, geo,
                   kMaxChan, n, hdr, sub);
        } else {
            // The averages hold one vector per direction, so they go in as a single state with
            // leading dimension 1.
            const real* sx = spin1 ? &el.FX1(1, k) : &el.FX2(1, k);
            const real* sy = spin1 ? &el.FY1(1, k) : &el.FY2(1, k);
            const real* sz = spin1 ? &el.FZ1(1, k) : &el.FZ2(1, k);
            SMGRID(1, 1, sx, sy, sz, &el.WPOP(1, 1, k), a, efg, iso, width, geo, kMaxChan, n, hdr,
                   sub);
        }
    }
}
}  // namespace

void ULOLC1(const int4& S) { spinSite(S, false, false); }
void ULOLC11(const int4& S) { spinSite(S, false, true); }
void ULOLC4(const int4& S) { spinSite(S, true, false); }
void ULOLC41(const int4& S) { spinSite(S, true, true); }

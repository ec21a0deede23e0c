/*
 * Computes site spectra for an internal field of fixed direction and strength. For each spectrum
 * staticSite builds the EFG tensor, writes the field direction over the whole grid, settles the
 * field strength from the relaxation code, and passes all of it to SMGRID1. Model 51 adds level
 * populations from BPOP5R, which must be ready in POP51 before that call. ELSTAT is overwritten
 * for each site, so its direction arrays hold the values of the last site evaluated.
 */
#include "physics/ulolc5.h"

#include <cmath>

#include "blocks/fitdata.h"
#include "physics/elstat.h"
#include "physics/eul2mat.h"
#include "physics/origrd.h"
#include "physics/physmsg.h"
#include "physics/pop51.h"
#include "physics/smgrid.h"
#include "physics/spinop.h"
#include "physics/uloloc.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"

void BPOP5R(real D, real& B, int4 NST, real T, real* POP) {
    if (NST != 2 && NST != 4 && NST != 6) return;
    real e[6], x[6];
    // Energies are kept in kelvin: 0.695 cm^-1 per K is the Boltzmann constant, so e/T needs no
    // further factor. For D = 2.085, c is 1 and the six-level zero-field terms are 10, -2 and -8,
    // with gaps of 6 K and 12 K, or 2D and 4D.
    const real c = (D / 0.695f) / 3.0f;
    // B is a reference, so the caller sees the raised value. The floor also keeps the +ms and -ms
    // levels apart at zero field.
    if (B < 0.05f) B = 0.05f;
    // This is the Bohr magneton times B in kelvin; with g = 2 a level shifts by 2·ms·u, hence the
    // odd multiples 1, 3 and 5.
    const real u = 0.06719f * B;
    if (NST == 2) {
        e[0] = -u;
        e[1] = u;
    } else if (NST == 4) {
        e[0] = -2.0f * c - 3.0f * u;
        e[1] = -8.0f * c - u;
        e[2] = -8.0f * c + u;
        e[3] = -2.0f * c + 3.0f * u;
    } else {
        e[0] = 10.0f * c - 5.0f * u;
        e[1] = -2.0f * c - 3.0f * u;
        e[2] = -8.0f * c - u;
        e[3] = -8.0f * c + u;
        e[4] = -2.0f * c + 3.0f * u;
        e[5] = 10.0f * c + 5.0f * u;
    }
    real emin = e[0];
    for (int j = 1; j < NST; ++j)
        if (e[j] < emin) emin = e[j];
    // Written as a negated comparison so that a NaN temperature also takes this branch.
    if (!(T > 0.0f)) {
        // The limit T -> 0: the lowest level(s) share every weight.  Nothing
        // overflows here, so nothing is reported.
        int nlow = 0;
        // Ties count only on exact equality; two equal lowest levels get 0.5 each.
        for (int j = 0; j < NST; ++j)
            if (e[j] == emin) ++nlow;
        for (int j = 0; j < NST; ++j) POP[j] = e[j] == emin ? 1.0f / real(nlow) : 0.0f;
        return;
    }
    int clamped = 0;
    for (int j = 0; j < NST; ++j) {
        // Measured from the lowest level, one exponent is 0 and its weight 1, so the sum cannot
        // vanish. A level clamped at 35.5 keeps a weight of about 4e-16.
        e[j] -= emin;
        x[j] = e[j] / T;
        if (x[j] > 35.5f) {
            x[j] = 35.5f;
            ++clamped;
        } else if (x[j] < -35.5f) {
            x[j] = -35.5f;
            ++clamped;
        }
    }
    if (clamped > 0) physMessageOnce("                Overflow!!! Decrease D vs. T ! ");
    real w[6];
    real sum = 0.0f;
    for (int j = 0; j < NST; ++j) {
        w[j] = std::exp(-x[j]);
        sum += w[j];
    }
    for (int j = 0; j < NST; ++j) POP[j] = w[j] / sum;
}

namespace {
// trunc(p) = v, tested on the real value (no conversion of huge or NaN values).
bool truncIs(real p, int v) {
    // The open and closed ends follow truncation toward zero: 1 accepts 1 to below 2, 0 accepts
    // everything strictly between -1 and 1, and -1 accepts -1 down to above -2. NaN matches no
    // value.
    if (v > 0) return p >= real(v) && p < real(v + 1);
    if (v < 0) return p <= real(v) && p > real(v - 1);
    return p > -1.0f && p < 1.0f;
}

void staticSite(int S, bool m51) {
    auto P = [S](int j) { return PARWRK.PLOC(j, S); };
    const real c = PHYCON.DEGRAD;
    ElstatBlock& el = ELSTAT;
    const int nor = ORIGRD.NOR;
    const int ntab = siteTableCount();
    static Arr1<real, kMaxTab> bsave, tsave;  // scratch of one call
    for (int k = 1; k <= ntab; ++k) {
        const int n = siteChannels(k);
        if (n == 0) continue;
        const int4 geo = FITTAB.TIHDR(3, k), rlx = FITTAB.TIHDR(4, k);
        const bool across = geo == -1;
        // EFG tensor.
        Mat3 rot, d, efg, a;
        const real beta = across ? 90.0f - P(9) : P(9);
        E2MZIM(P(8) * c, beta * c, P(10) * c, rot);
        const real p7 = P(7);
        const real vzz = P(6) / std::sqrt(1.0f + p7 * p7 / 3.0f);
        const real vxx = (p7 - 1.0f) * vzz / 2.0f;
        const real vyy = -vxx - vzz;
        MIDENT3(d);
        d(1, 1) = vxx;
        d(2, 2) = vyy;
        d(3, 3) = vzz;
        STRNF3(rot, d, efg);
        // Direction of the internal field.
        const real th = P(4) * c, ph = P(5) * c;
        real ux, uy, uz;
        if (across) {
            // The x and z components trade places here, so th = 0 gives (1, 0, 0) instead of (0,
            // 0, 1).
            ux = std::cos(th);
            uy = std::sin(th) * std::sin(ph);
            uz = std::sin(th) * std::cos(ph);
        } else {
            ux = std::sin(th) * std::cos(ph);
            uy = std::sin(th) * std::sin(ph);
            uz = std::cos(th);
        }
        for (int dd = 1; dd <= nor; ++dd) {
            // The field is split in two: this unit vector, the same at every direction, and the
            // strength h placed on the diagonal of a below.
            el.FX1(dd, k) = -ux;
            el.FY1(dd, k) = -uy;
            el.FZ1(dd, k) = -uz;
            if (!m51) el.WPOP(1, dd, k) = 1.0f;
        }
        int nst = 1;
        if (m51) {
            nst = SPINOP.N1;
            if (nst != 2 && nst != 4 && nst != 6) {
                physMessageOnce(
                    " Number of Electronic States is improperly set! Temporarily use Nst=6 "
                    "(Default) ");
                nst = 6;
            }
            // BPOP5R may raise the field it is given, so it works on a copy and the spectrum
            // header keeps its value.
            bsave(k) = FITTAB.TRHDR(1, k);
            tsave(k) = FITTAB.TRHDR(2, k);
            BPOP5R(P(11), bsave(k), nst, tsave(k), &POP51(1, S, k));
        }
        real h = P(3);
        int4 f = 1;
        const real p12 = P(12);
        // Codes 0 and -1 decide alone; P12 counts only for model 51 with code 2. There P12 = 0.7
        // removes the field, -1.5 also sets f to -1, and 1.2 keeps the field and selects the
        // separate levels below.
        if (rlx == 0) {
            h = 0.0f;
        } else if (rlx == -1) {
            h = 0.0f;
            f = -1;
        } else if (m51 && rlx == 2 && truncIs(p12, -1)) {
            h = 0.0f;
            f = -1;
        } else if (m51 && rlx == 2 && truncIs(p12, 0)) {
            h = 0.0f;
        }
        MIDENT3(a);
        a(1, 1) = h;
        a(2, 2) = h;
        a(3, 3) = h;
        FView1<const real> hdr(&FITTAB.TRHDR(1, k), kHdrLen);
        FView1<real> sub(&FITTAB.SUBSP(1, k, S), kMaxChan);
        if (m51) {
            const bool slow = rlx == 1 || (rlx == 2 && truncIs(p12, 1));
            // Only the slow case passes all nst levels; otherwise SMGRID1 is told of one state.
            SMGRID1(slow ? nst : 1, k, &el.FX1(1, k), &el.FY1(1, k), &el.FZ1(1, k), &POP51(1, S, k),
                    a, efg, P(2), P(1), geo, kMaxChan, n, hdr, f, sub);
        } else {
            SMGRID1(1, 1, &el.FX1(1, k), &el.FY1(1, k), &el.FZ1(1, k), &el.WPOP(1, 1, k), a, efg,
                    P(2), P(1), geo, kMaxChan, n, hdr, f, sub);
        }
    }
}
}  // namespace

void ULOLC5(const int4& S) { staticSite(S, false); }
void ULOLC51(const int4& S) { staticSite(S, true); }

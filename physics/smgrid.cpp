#include "physics/smgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "blocks/partab.h"
#include "physics/mo57n.h"
#include "physics/origrd.h"
#include "physics/physmsg.h"
#include "physics/shape.h"
#include "runtime/hugemem.h"
#include "blocks/shellblk.h"

namespace {

constexpr int kMaxFine = 4096;
constexpr real kMinPop = 0.002f;

// Scratch of one call (static for their size).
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

// A buffer that keeps its room from call to call; growing it drops the
// contents (nothing is copied, nothing is cleared).
template <class T>
struct Room {
    std::unique_ptr<T[]> p;
    std::size_t cap = 0;
    void atLeast(std::size_t n) {
        if (cap >= n) return;
        p.reset(new T[n]);
        cap = n;
    }
    T* data() { return p.get(); }
    const T* data() const { return p.get(); }
    T& operator[](std::size_t i) { return p[i]; }
};

// The fields of one summation (field and beam direction) and their weights,
// in the order their sticks enter the histogram.  The fields lie in blocks
// of kMo57Lanes, each block by component (bx of its fields, then by, bz, kx,
// ky, kz), as MO57N reads them; the unused places of the last block are 0.
// The fields' buffer is one of the lines store's (startList below).
struct FieldList {
    static constexpr int kBlock = 6 * kMo57Lanes;
    real* f = nullptr;
    Room<real> w;
    int n = 0;
    static std::size_t words(int m) {
        return std::size_t((m + kMo57Lanes - 1) / kMo57Lanes) * kBlock;
    }
    void add(real ex, real ey, real ez, real kx, real ky, real kz, real wt) {
        real* v = f + std::size_t(n / kMo57Lanes) * kBlock + n % kMo57Lanes;
        constexpr int L = kMo57Lanes;
        v[0] = ex;
        v[L] = ey;
        v[2 * L] = ez;
        v[3 * L] = kx;
        v[4 * L] = ky;
        v[5 * L] = kz;
        w[std::size_t(n)] = wt;
        ++n;
    }
    // The unused places of the last block cleared.
    void finish() {
        const int used = n % kMo57Lanes;
        if (used == 0) return;
        real* blk = f + std::size_t(n / kMo57Lanes) * kBlock;
        for (int q = 0; q < 6; ++q)
            for (int l = used; l < kMo57Lanes; ++l) blk[q * kMo57Lanes + l] = 0.0f;
    }
    int size() const { return n; }
};

// Lines of the fields of recent summations.  A fit changes one parameter
// at a time (the columns of a difference Jacobian) and a site's lines do not
// depend on the isomer shift nor on another site's parameters, so the same
// fields against the same gradient come back again and again; their lines
// are taken from here.  An entry is found only for exactly the same bits of
// every input of MO57N (gradient, fields, beam directions, geometry code,
// model, DIAG4), whose lines are a function of these alone; summations in
// which MO57 itself did any field (it may give a message) are not kept.
struct LinesKey {
    real v[6];
    int4 geo, model, diag4;
};

struct LinesEntry {
    bool valid = false;
    unsigned long used = 0;
    LinesKey key{};
    int n = 0;
    real* f = nullptr;         // 6 per field, the first n valid
    Mo57Lines* out = nullptr;  // lines of fields 16 b .. 16 b + 15 in out[b]
};

constexpr int kLinesEntries = 6;

struct LinesCache {
    LinesEntry e[kLinesEntries];
    unsigned long clock = 0;
};

LinesCache gLines;   // cache (never changes a result); smgridLinesCacheClear empties it
FieldList gFields;   // scratch of one call (its room is kept, grown only)

// The buffers of the cache's entries and of the field list, for up to cap
// fields each, in one block of huge pages: a fit's first summations touch
// some megabytes here (6 MB for 1860 directions and 6 states), which in
// pages of 4 KiB cost about 8 % of a nested fit's time in page faults.
// Grown only, when a list needs more room (the entries are then dropped:
// nothing is copied).
struct LinesStore {
    void* base = nullptr;
    std::size_t mapped = 0;
    int cap = 0;  // fields, a multiple of kMo57Lanes
};

LinesStore gStore;

// The field list emptied, with room for up to M fields.
void startList(FieldList& fl, int m) {
    fl.w.atLeast(std::size_t(m));
    fl.n = 0;
    if (m <= gStore.cap && gStore.base != nullptr) return;
    const int cap = std::max(kMo57Lanes, (m + kMo57Lanes - 1) / kMo57Lanes * kMo57Lanes);
    const std::size_t fWords = FieldList::words(cap);
    const std::size_t fBytes = fWords * sizeof(real);
    const std::size_t outBytes = std::size_t(cap / kMo57Lanes) * sizeof(Mo57Lines);
    hugeFree(gStore.base, gStore.mapped);
    gStore.base = nullptr;
    gStore.mapped = 0;
    gStore.cap = 0;
    for (LinesEntry& en : gLines.e) en = LinesEntry{};
    std::size_t mapped = 0;
    char* b = static_cast<char*>(
        hugeAlloc((kLinesEntries + 1) * fBytes + kLinesEntries * outBytes, mapped));
    gStore.base = b;
    gStore.mapped = mapped;
    gStore.cap = cap;
    fl.f = reinterpret_cast<real*>(b);
    b += fBytes;
    for (LinesEntry& en : gLines.e) {
        en.f = reinterpret_cast<real*>(b);
        b += fBytes;
        en.out = reinterpret_cast<Mo57Lines*>(b);
        b += outBytes;
    }
}

const Mo57Lines* linesOf(FieldList& fl, const Mat3& EFG, int4 geo, int4 model) {
    LinesKey key;
    std::memset(&key, 0, sizeof key);
    key.v[0] = EFG(1, 1);
    key.v[1] = EFG(2, 2);
    key.v[2] = EFG(3, 3);
    key.v[3] = EFG(1, 2);
    key.v[4] = EFG(1, 3);
    key.v[5] = EFG(2, 3);
    key.geo = geo;
    key.model = model;
    key.diag4 = SWITCH.DIAG4;
    const int n = fl.size();
    LinesCache& c = gLines;
    LinesEntry* victim = &c.e[0];
    for (LinesEntry& en : c.e) {
        if (en.valid && en.n == n && std::memcmp(&en.key, &key, sizeof key) == 0 &&
            (n == 0 ||
             std::memcmp(en.f, fl.f, FieldList::words(n) * sizeof(real)) == 0)) {
            en.used = ++c.clock;
            return en.out;
        }
        if (!en.valid || (victim->valid && en.used < victim->used)) victim = &en;
    }
    LinesEntry& en = *victim;
    bool batched = true;
    for (int i = 0; i < n; i += kMo57Lanes) {
        const int m = std::min(kMo57Lanes, n - i);
        const real* b = fl.f + std::size_t(i / kMo57Lanes) * FieldList::kBlock;
        constexpr int L = kMo57Lanes;
        if (!MO57N(m, key.v[0], key.v[1], key.v[2], key.v[3], key.v[4], key.v[5], b, b + L,
                   b + 2 * L, b + 3 * L, b + 4 * L, b + 5 * L, geo, model,
                   en.out[std::size_t(i / kMo57Lanes)]))
            batched = false;
    }
    en.valid = batched;
    if (batched) {
        // The entry takes the list's buffer (its own is the list's next one).
        en.key = key;
        en.n = n;
        std::swap(en.f, fl.f);
        en.used = ++c.clock;
    }
    return en.out;
}

// The sticks of fields 0..N-1 of one batch (at most kMo57Lanes) into the
// histogram.
void binSticks(SumSetup& s, const Mo57Lines& out, const real* wts, int n, real iso) {
    // The sticks: position x = (e + iso) / fs + x0 on the fine grid, the
    // weight a = w·ti split between fine positions j = floor(x) and j + 1.
    // First for all of them (independent elements, vectorised; line l of
    // field i at l·L + i), then into the histogram one after the other in
    // their order (field by field, each field's lines in turn).  A stick
    // touches fine positions 1..NF only for 0 <= x < NF + 1 (decided in real
    // arithmetic: NaN and huge values never reach the integer conversion;
    // there floor(x) is the conversion's truncation).
    constexpr int L = kMo57Lanes;
    real w0[8 * L], w1[8 * L];
    int j0[8 * L], in[8 * L];
    const real fs = s.fs, x0 = s.x0, lim = real(s.nf + 1);
    for (int l = 0; l < 8; ++l)
        for (int i = 0; i < n; ++i) {
            const int t = l * L + i;
            const real x = (out.e[l][i] + iso) / fs + x0;
            const int inside = (x >= 0.0f) & (x < lim);
            std::uint32_t xb;
            std::memcpy(&xb, &x, sizeof xb);
            xb &= 0u - std::uint32_t(inside);  // x inside, else 0
            real xc;
            std::memcpy(&xc, &xb, sizeof xc);
            const int j = int(xc);
            const real f = x - real(j);
            const real a = wts[i] * out.ti[l][i];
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
    for (int i = 0; i < n; ++i)
        for (int t = i; t < 8 * L; t += L) {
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
}

// Lines of every field of the list (from the cache or MO57N, kMo57Lanes at
// a time), then their sticks into the histogram in the list's order.
void sumFields(FieldList& fl, SumSetup& s, const Mat3& EFG, int4 geo, int4 model, real iso) {
    fl.finish();
    const Mo57Lines* out = linesOf(fl, EFG, geo, model);
    const int n = fl.size();
    for (int i = 0; i < n; i += kMo57Lanes)
        binSticks(s, out[i / kMo57Lanes], fl.w.data() + i, std::min(kMo57Lanes, n - i), iso);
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
    FieldList& fl = gFields;
    startList(fl, NST * nor);
    // The states of a direction lie LD apart from the next direction's (one
    // or two cache lines of each of the four arrays per direction): they are
    // fetched a few directions ahead, as the loop is otherwise held up by
    // each direction's first loads.
    constexpr int kAhead = 8;
    for (int k = 1; k <= nor; ++k) {
        if (k + kAhead <= nor) {
            const std::size_t o = std::size_t(k + kAhead - 1) * std::size_t(LD);
            const std::size_t last = o + std::size_t(NST - 1);
            for (const real* p : {POP, SX, SY, SZ}) {
                __builtin_prefetch(p + o);
                __builtin_prefetch(p + last);
            }
        }
        const real dx = g.DX(k), dy = g.DY(k), dz = g.DZ(k);
        const real bx = s.b0 * dx, by = s.b0 * dy, bz = s.b0 * dz;
        real w = 1.0f;
        for (int j = 1; j <= NST; ++j) {
            if (NST != 1) w = pop(j, k);
            if (!(w >= kMinPop)) continue;
            real ex, ey, ez;
            effField(A, bx, by, bz, sx(j, k), sy(j, k), sz(j, k), ex, ey, ez);
            fl.add(ex, ey, ez, dx, dy, dz, w * g.WT(k));
        }
    }
    sumFields(fl, s, EFG, GEO, model, ISO);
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
    // A grid reduced by symmetry covers half the sphere or less and takes
    // direction -d as d.  That holds unless an applied and an internal field
    // are both present: -d then sees the applied field reversed against the
    // same internal field.  Every direction is then also taken reversed (its
    // field and beam), each half of the weight, which makes the half-sphere
    // grid a whole sphere.
    bool both = false;
    if (g.KSYM != 0 && std::fabs(s.b0) >= 1e-10f) {
        for (int k = 1; k <= cols && !both; ++k)
            for (int j = 1; j <= NST && !both; ++j) {
                const real vx = m51 ? sx(1, 1) * scale51[j - 1] : sx(j, k);
                const real vy = m51 ? sy(1, 1) * scale51[j - 1] : sy(j, k);
                const real vz = m51 ? sz(1, 1) * scale51[j - 1] : sz(j, k);
                real ex, ey, ez;
                effField(A, 0.0f, 0.0f, 0.0f, vx, vy, vz, ex, ey, ez);
                both = ex != 0.0f || ey != 0.0f || ez != 0.0f;
            }
    }
    const real half = both ? 0.5f : 1.0f;
    FieldList& fl = gFields;
    startList(fl, NST * nor * (both ? 2 : 1));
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
            fl.add(ex, ey, ez, dx, dy, dz, w * wdir * half);
            if (both) {
                effField(A, -bx, -by, -bz, vx, vy, vz, ex, ey, ez);
                fl.add(ex, ey, ez, -dx, -dy, -dz, w * wdir * half);
            }
        }
    }
    sumFields(fl, s, EFG, code, model, ISO);
    finishSum(s, WIDTH, N, SUB);
}

void smgridLinesCacheClear() {
    for (LinesEntry& en : gLines.e) {
        en.valid = false;
        en.used = 0;
    }
    gLines.clock = 0;
}

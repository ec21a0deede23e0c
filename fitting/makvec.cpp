/*
 * Flattens the parameter tables into the list PARVEC and copies edited entries back. MAKVEC
 * appends each entry through add with a kind, which names the source table, and an identifier,
 * which packs column and row. GETVEC and GETVC2 walk that list later, pick the target by kind and
 * unpack the identifier with inTable, so both depend on the kinds and identifiers MAKVEC stored.
 * GETVEC restores values and bounds, while GETVC2 hands over values alone.
 */
#include "fitting/makvec.h"

#include <algorithm>
#include <string>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "blocks/parvec.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"

namespace {

int gN = 0;  // entries built so far: scratch of one MAKVEC, which starts it at 0

void add(std::string_view name, real val, real upp, real low, int kind, int id) {
    // A full list drops the entry silently, so gN stays a valid last index and the entries built
    // last are the ones lost.
    if (gN >= kMaxPv) return;
    auto& v = PARVEC;
    ++gN;
    v.PVNAME(gN) = name;
    v.PVVAL(gN) = val;
    v.PVUPP(gN) = upp;
    v.PVLOW(gN) = low;
    v.PVKIND(gN) = kind;
    v.PVID(gN) = id;
}

template <int R, int C>
void addEntry(const ParTable<R, C>& t, int i, int j, int kind) {
    add(t.NAME(i, j).view(), t.VAL(i, j), t.UPP(i, j), t.LOW(i, j), kind, konCode(i, j));
}

void addLine(const std::string& label) { add(label, 0.0f, 0.0f, 0.0f, kPvLine, 0); }

// header('#', 3) gives "#3-------".
std::string header(char lead, int n) { return lead + std::to_string(n) + "-------"; }

// Row and column of an identifier within a table of R rows and C columns.
bool inTable(int id, int rows, int cols, int& i, int& j) {
    // Identifier 203 gives column j = 2 and row i = 3. Both are set even when the result is false,
    // so callers use them only after a true return.
    j = pvBlock(id);
    i = pvIndex(id);
    return id > 0 && i >= 1 && i <= rows && j >= 1 && j <= cols;
}

template <int R, int C>
void putBack(ParTable<R, C>& t, int n) {
    int i = 0, j = 0;
    // Header and separator lines carry identifier 0 and fail here, as does an entry of a table
    // with other dimensions.
    if (!inTable(PARVEC.PVID(n), R, C, i, j)) return;
    t.VAL(i, j) = PARVEC.PVVAL(n);
    t.UPP(i, j) = PARVEC.PVUPP(n);
    t.LOW(i, j) = PARVEC.PVLOW(n);
}

}  // namespace

void MAKVEC() {
    const auto& p = PARTAB;
    gN = 0;
    const int nglob = std::clamp<int4>(p.NGLOB, 0, kMaxGloBlk);
    for (int b = 1; b <= nglob; ++b)
        for (int j = 1; j <= std::clamp<int4>(p.GLOINT(kGiNGlo, b), 0, kMaxGloPar); ++j)
            addEntry(p.GLOPAR, j, b, kPvGlobal);

    const int nsub = std::clamp<int4>(p.NSUB(), 0, kMaxSites);
    for (int s = 1; s <= nsub; ++s) {
        addLine(header('#', s));
        for (int j = 1; j <= std::clamp<int4>(p.LOCINT(kLiNLoc, s), 0, kMaxLocPar); ++j)
            addEntry(p.LOCPAR, j, s, kPvLocal);
        if (p.LOCINT(kLiNFrac, s) >= 1) addEntry(p.AFRPAR, 1, s, kPvFrac);
    }

    const int ntab = std::clamp<int4>(FITTAB.NTAB, 0, kMaxTab);
    for (int t = 1; t <= ntab; ++t) {
        addLine(header('S', t));
        // The table holds one row per slot, so a count above 1 still adds a single entry.
        if (p.GAINT(2, t) >= 1) addEntry(p.GARPAR, 1, t, kPvGArea);
        if (p.BLINT(2, t) >= 1) addEntry(p.BASPAR, 1, t, kPvBase);
        addLine("==========");
        for (int k = 1; k <= 2; ++k) {
            // A value of 300 gets the upper bound 360 and the lower bound 240.
            const real v = FITTAB.TRHDR(k, t);
            add(HDRLAB.RLABEL(k).view().substr(0, kParNameLen), v, 1.2f * v, 0.8f * v, kPvFieldTemp,
                konCode(k, t));
        }
    }
    PARVEC.PVNUM = gN;
}

void GETVEC() {
    auto& p = PARTAB;
    const int n = std::clamp<int4>(PARVEC.PVNUM, 0, kMaxPv);
    for (int k = 1; k <= n; ++k) {
        switch (PARVEC.PVKIND(k)) {
            case kPvGlobal:
                putBack(p.GLOPAR, k);
                break;
            case kPvLocal:
                putBack(p.LOCPAR, k);
                break;
            case kPvGArea:
                putBack(p.GARPAR, k);
                break;
            case kPvFrac:
                putBack(p.AFRPAR, k);
                break;
            case kPvBase:
                putBack(p.BASPAR, k);
                break;
            // Field and temperature entries end here too: their edits reach FITTAB through GETVC2
            // alone.
            default:
                break;
        }
    }
}

void GETVC2() {
    auto& p = PARTAB;
    auto& w = PARWRK;
    const int n = std::clamp<int4>(PARVEC.PVNUM, 0, kMaxPv);
    for (int k = 1; k <= n; ++k) {
        const real v = PARVEC.PVVAL(k);
        const int id = PARVEC.PVID(k);
        int i = 0, j = 0;
        switch (PARVEC.PVKIND(k)) {
            case kPvFieldTemp:
                if (inTable(id, kHdrLen, kMaxTab, i, j)) FITTAB.TRHDR(i, j) = v;
                break;
            case kPvGlobal:
                if (inTable(id, kMaxGloPar, kMaxGloBlk, i, j)) w.PGLO(i, j) = v;
                break;
            case kPvLocal:
                if (inTable(id, kMaxLocPar, kMaxSites, i, j)) w.PLOC(i, j) = v;
                break;
            case kPvGArea:
                if (inTable(id, 1, kMaxTab, i, j)) w.PGAREA(i, j) = v;
                break;
            case kPvFrac:
                // Fractions and baselines go straight into PARTAB, whereas kinds 2 to 4 go to
                // PARWRK and leave the PARTAB values as they were.
                if (inTable(id, 1, kMaxSites, i, j)) p.AFRPAR.VAL(i, j) = v;
                break;
            case kPvBase:
                if (inTable(id, 1, kMaxTab, i, j)) p.BASPAR.VAL(i, j) = v;
                break;
            default:
                break;
        }
    }
}

#include "fitting/getpar.h"

#include <unistd.h>

#include <algorithm>

#include "fitting/paradj.h"
#include "blocks/partab.h"
#include "runtime/boundedfile.h"
#include "runtime/recio.h"
#include "runtime/status.h"
#include "blocks/shellblk.h"
#include "shellkit/message.h"

namespace {

// The set being read; committed to PARTAB and FITCTL only when complete
// (scratch of one read, static for its size).
PartabBlock gScr;
FitctlBlock gScrCtl;

// Room for reading the output name, so that a longer one is seen and refused
// instead of being cut to another file's name.
constexpr int kLongName = 512;

struct Reader {
    int u;
    int st = Io::kOk;
    int4 num = 0;  // row numbers, read and ignored

    bool ok() const { return st == Io::kOk; }
    void skip(int n) {
        for (int k = 0; k < n && ok(); ++k) st = readList(u);
    }
    template <class... A>
    void row(A&... a) {
        if (ok()) st = readList(u, a...);
    }
    // A count just read: lo..cap, or the file is refused.
    void check(int4 n, int lo, int cap) {
        if (ok() && (n < lo || n > cap)) st = St::kTooLong;
    }
};

template <int R, int C>
void clearEntry(ParTable<R, C>& t, int i, int j) {
    t.NAME(i, j) = kParErrorName;
    t.VAL(i, j) = 0.0f;
    t.KON(i, j) = 0;
    t.LOW(i, j) = 0.0f;
    t.UPP(i, j) = 0.0f;
    t.SCALE(i, j) = 0.0f;
}

// A table of real parameters: number, name, value, KON, lower and upper
// bound per row; scale 1.0; the rows beyond n cleared.
template <int R, int C>
void readRealRows(Reader& r, ParTable<R, C>& t, int j, int n) {
    for (int i = 1; i <= n && r.ok(); ++i) {
        r.row(r.num, t.NAME(i, j), t.VAL(i, j), t.KON(i, j), t.LOW(i, j), t.UPP(i, j));
        t.SCALE(i, j) = 1.0f;
    }
    for (int i = n + 1; i <= R; ++i) clearEntry(t, i, j);
}

// Integer rows: the first gives the slot count m (1..cap), rows 2..m the
// rest; slots m+1..cap are named "Error     " with value 0.
template <class V, class N>
void readIntRows(Reader& r, V& val, N& name, int j, int cap) {
    r.row(r.num, name(1, j), val(1, j));
    r.check(val(1, j), 1, cap);
    if (!r.ok()) return;
    const int m = val(1, j);
    for (int i = 2; i <= m && r.ok(); ++i) r.row(r.num, name(i, j), val(i, j));
    for (int i = m + 1; i <= cap; ++i) {
        name(i, j) = kParErrorName;
        val(i, j) = 0;
    }
}

int readSet(int u, PartabBlock& p, FitctlBlock& f) {
    Reader r{u};
    r.skip(1);  // banner
    {
        FText<kParFileLen> again;  // the output name of record 2, not used
        r.row(again);
    }
    for (int k = 1; k <= kTitleLines; ++k) r.row(p.PARTTL(k));

    r.skip(3);
    r.row(r.num, f.FITCTN(kFcCount), f(kFcCount));
    r.check(f(kFcCount), 1, kMaxFitCtl);
    if (!r.ok()) return r.st;
    for (int k = 2; k <= f(kFcCount) && r.ok(); ++k) r.row(r.num, f.FITCTN(k), f(k));
    const int4 v = f(kFcVersion);

    r.skip(2);
    {
        FText<kLongName> name;
        name = p.PAROUT.view();
        r.row(name);
        if (r.ok() && name.lenTrim() > kParFileLen) r.st = St::kInvalidArg;
        if (r.ok()) p.PAROUT = name.view();
    }
    if (!r.ok()) return r.st;
    p.NGLOB = 1;

    r.skip(3);
    readIntRows(r, p.GLOINT, p.GLOINM, 1, kMaxGloInt);
    r.check(p.GLOINT(kGiNGlo, 1), 0, kMaxGloPar);
    r.skip(3);
    if (!r.ok()) return r.st;
    readRealRows(r, p.GLOPAR, 1, p.GLOINT(kGiNGlo, 1));
    if (!r.ok()) return r.st;

    const int4 nsites = v >= 0 ? f(kFcLog) : p.NSUB();
    if (nsites < 0) return St::kTooLong;
    const int nread = std::min<int4>(nsites, kMaxSites);

    for (int s = 1; s <= nread; ++s) {
        r.skip(3);
        readIntRows(r, p.LOCINT, p.LOCINM, s, kMaxLocInt);
        r.check(p.LOCINT(kLiNLoc, s), 0, kMaxLocPar);
        if (v <= -5) r.check(p.LOCINT(kLiNFrac, s), 0, 1);
        if (!r.ok()) return r.st;

        r.skip(3);
        auto& a = p.AFRPAR;
        const int nf = v <= -5 ? p.LOCINT(kLiNFrac, s) : 1;
        if (nf == 1) {
            if (v <= -2)
                r.row(r.num, a.NAME(1, s), a.VAL(1, s), a.KON(1, s), a.SCALE(1, s));
            else {
                r.row(r.num, a.NAME(1, s), a.VAL(1, s), a.KON(1, s));
                a.SCALE(1, s) = 1.0f;
            }
            a.LOW(1, s) = 0.0f;
            a.UPP(1, s) = 1.0f;
        } else {
            a.NAME(1, s) = kParErrorName;
            a.VAL(1, s) = 0.0f;
            a.KON(1, s) = 0;
            a.SCALE(1, s) = 0.0f;
        }

        r.skip(3);
        if (!r.ok()) return r.st;
        readRealRows(r, p.LOCPAR, s, p.LOCINT(kLiNLoc, s));
        if (!r.ok()) return r.st;
    }

    if (!paradjFits(p, f)) return St::kTooLong;
    return Io::kOk;
}

}  // namespace

void GETPAR(int& IERR) {
    gScr = PARTAB;
    gScrCtl = FITCTL;
    IERR = readSet(IOUNIT.IUNIT, gScr, gScrCtl);
    if (IERR != Io::kOk) {
        ERRMSG("Error: BAD PARAMETER FILE");
        return;
    }
    paradjBlocks(gScr, gScrCtl);
    const bool cut = gScr.NSUB() > kMaxSites;
    if (cut) gScr.NSUB() = kMaxSites;
    PARTAB = gScr;
    FITCTL = gScrCtl;
    if (cut) ERRMSG("Warning: Not all subsites could be loaded!");
}

int openParFile(int unit, const std::string& name, std::string& problem) {
    const int fd = openRegularFile(name, kParFileMaxBytes, problem);
    if (fd < 0) return Io::kOpenFail;
    // The unit opens the file checked, through its descriptor.
    const int st = ioOpen(unit, "/proc/self/fd/" + std::to_string(fd), FileStatus::kOld);
    ::close(fd);
    if (st != Io::kOk) problem = "not readable";
    return st;
}

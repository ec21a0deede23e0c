#include "fitting/pwrite.h"

#include <cmath>
#include <string>

#include "blocks/partab.h"
#include "runtime/recio.h"
#include "runtime/status.h"
#include "blocks/shellblk.h"

namespace {

const Fmt& fmtText() {
    static const Fmt f("(1X,A)");
    return f;
}
const Fmt& fmtPlain() {
    static const Fmt f("(A)");
    return f;
}
const Fmt& fmtQuoted() {
    static const Fmt f("(1X,\"'\",A,\"'\")");
    return f;
}
// The name field is A10; it is written through A so that a name holding an
// apostrophe can be written with the apostrophe doubled (see quotedText).
const Fmt& fmtIntRow() {
    static const Fmt f("(1X,I4,\" '\",A,\"' \",I9)");
    return f;
}
const Fmt& fmtRealRow() {
    static const Fmt f("(1X,I4,\" '\",A,\"' \",G13.7,1X,I6,1X,G13.7,1X,G13.7)");
    return f;
}
const Fmt& fmtLinRow() {
    static const Fmt f("(1X,I4,\" '\",A,\"' \",G13.7,1X,I6,1X,G13.7)");
    return f;
}

// A text for a quoted field: each apostrophe doubled, so that the reader
// takes back the whole text (a single one would end the text there: a name
// would leave the rest of its row unreadable, a file name would come back as
// the name of another file).  Texts without an apostrophe are unchanged.
std::string quotedText(std::string_view t) {
    std::string q;
    for (char c : t) {
        q += c;
        if (c == '\'') q += c;
    }
    return q;
}

// Whether the reader finds the end of the field "'" + t + "'": it ends at the
// first apostrophe that is not followed by another one.
bool closesAsWritten(std::string_view t) {
    const std::string f = std::string(t) + '\'';
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '\'') continue;
        if (i + 1 < f.size() && f[i + 1] == '\'') {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

constexpr const char* kDashes = "------------------------------------------------------------";
constexpr const char* kIntHeader = "   #   name             value";
constexpr const char* kRealHeader =
    "   #   name          value          kon        lb           ub";
constexpr const char* kLinHeader = "   #   name          value          kon        wt";

// A value the reader can take back: integers within their field, finite reals.
bool fitsI(int4 v, int w) {
    long long hi = 1;
    for (int k = 0; k < w; ++k) hi *= 10;
    return v < hi && v > -(hi / 10);
}
bool finite(real v) { return std::isfinite(v); }

struct Writer {
    int u;
    int st = Io::kOk;

    bool ok() const { return st == Io::kOk; }
    // A count that sizes a loop: lo..cap, or the file could not be read
    // back as written (the writing fails; nothing past a table is read).
    int count(int4 n, int lo, int cap) {
        if (n >= lo && n <= cap) return n;
        if (ok()) st = Io::kConvert;
        return 0;
    }
    void text(std::string_view t) {
        if (ok()) st = writeFmt(u, fmtText(), t);
    }
    void plain(std::string_view t) {
        if (ok()) st = writeFmt(u, fmtPlain(), t);
    }
    void quoted(std::string_view t) {
        if (ok()) st = writeFmt(u, fmtQuoted(), t);
    }
    void intRow(int4 num, const FText<kParNameLen>& name, int4 v) {
        if (!ok()) return;
        if (!fitsI(num, 4) || !fitsI(v, 9)) {
            st = Io::kConvert;
            return;
        }
        st = writeFmt(u, fmtIntRow(), num, quotedText(name.view()), v);
    }
    template <int R, int C>
    void realRow(int4 num, const ParTable<R, C>& t, int i, int j) {
        if (!ok()) return;
        if (!fitsI(num, 4) || !fitsI(t.KON(i, j), 6) || !finite(t.VAL(i, j)) ||
            !finite(t.LOW(i, j)) || !finite(t.UPP(i, j))) {
            st = Io::kConvert;
            return;
        }
        st = writeFmt(u, fmtRealRow(), num, quotedText(t.NAME(i, j).view()), t.VAL(i, j),
                      t.KON(i, j), t.LOW(i, j), t.UPP(i, j));
    }
    template <int R, int C>
    void linRow(int4 num, const ParTable<R, C>& t, int i, int j) {
        if (!ok()) return;
        if (!fitsI(num, 4) || !fitsI(t.KON(i, j), 6) || !finite(t.VAL(i, j)) ||
            !finite(t.SCALE(i, j))) {
            st = Io::kConvert;
            return;
        }
        st = writeFmt(u, fmtLinRow(), num, quotedText(t.NAME(i, j).view()), t.VAL(i, j),
                      t.KON(i, j), t.SCALE(i, j));
    }
};

}  // namespace

void SHOPAR(int& IERR) {
    const auto& p = PARTAB;
    Writer w{IOUNIT.IUNIT};

    if (w.ok()) {
        std::string banner(PROGID.PROGID.view());
        banner += " Program            For contact: ";
        banner += kParContact;
        w.text(banner);
    }
    const std::string outName = quotedText(p.PAROUT.view());
    w.quoted(outName);
    // Titles are written as they are: one holding an apostrophe comes back
    // cut there.  A title whose apostrophes would all pair up with the
    // closing quote (a full title ending in apostrophes) would leave the
    // field open and the file unreadable: that one is written doubled.
    for (int k = 1; k <= kTitleLines; ++k) {
        const std::string_view t = p.PARTTL(k).view();
        w.quoted(closesAsWritten(t) ? std::string(t) : quotedText(t));
    }
    w.text(kDashes);
    w.text("Fit Controls");
    w.plain(kIntHeader);
    const int nctl = w.count(FITCTL(kFcCount), 1, kMaxFitCtl);
    for (int k = 1; k <= nctl; ++k) w.intRow(k, FITCTL.FITCTN(k), FITCTL(k));
    w.text(kDashes);
    w.text("Parameter Output File");
    w.quoted(outName);

    const int nglob = w.count(p.NGLOB, 0, kMaxGloBlk);
    for (int j = 1; j <= nglob; ++j) {
        w.text(kDashes);
        w.text("Global Integer Parameters");
        w.plain(kIntHeader);
        // The slot count covers the slots that size the tables.
        const int m = w.count(p.GLOINT(kGiCount, j), p.NSUB() != 0 ? kGiNSub : kGiNGlo, kMaxGloInt);
        for (int i = 1; i <= m; ++i) w.intRow(konCode(i, j), p.GLOINM(i, j), p.GLOINT(i, j));
        w.text(kDashes);
        w.text("Global Nonlinear Parameters");
        w.plain(kRealHeader);
        const int n = w.count(p.GLOINT(kGiNGlo, j), 0, kMaxGloPar);
        for (int i = 1; i <= n; ++i) w.realRow(konCode(i, j), p.GLOPAR, i, j);
    }

    const int nsub = w.count(p.NSUB(), 0, kMaxSites);
    for (int s = 1; s <= nsub; ++s) {
        if (w.ok()) {
            std::string line;
            (void)writeFmt(line, "(\"Local \",I2,\"  \")", int4(s));
            line.resize(10, ' ');
            std::string site;
            for (int k = 0; k < 6; ++k) site += line;
            w.plain(site);
        }
        w.text("Local Integer Parameters");
        w.plain(kIntHeader);
        const int m = w.count(p.LOCINT(kLiCount, s), kLiNFrac, kMaxLocInt);
        for (int i = 1; i <= m; ++i) w.intRow(konCode(i, s), p.LOCINM(i, s), p.LOCINT(i, s));
        w.text(kDashes);
        w.text("Local Linear Parameters");
        w.plain(kLinHeader);
        const int nf = w.count(p.LOCINT(kLiNFrac, s), 0, 1);
        for (int i = 1; i <= nf; ++i) w.linRow(konCode(i, s), p.AFRPAR, i, s);
        w.text(kDashes);
        w.text("Local Nonlinear Parameters");
        w.plain(kRealHeader);
        const int n = w.count(p.LOCINT(kLiNLoc, s), 0, kMaxLocPar);
        for (int i = 1; i <= n; ++i) w.realRow(konCode(i, s), p.LOCPAR, i, s);
    }
    IERR = w.st;
}

void PWRITE(std::string_view FILE, int& IERR) {
    const int len = lenTrim(FILE);
    if (len == 0) {
        IERR = Io::kOpenFail;
        return;
    }
    if (len > kParFileLen) {  // never cut: a cut name could replace another file
        IERR = St::kInvalidArg;
        return;
    }
    const int u = IOUNIT.IUNIT;
    IERR = ioOpen(u, FILE.substr(0, std::size_t(len)), FileStatus::kReplace);
    if (IERR != Io::kOk) return;
    SHOPAR(IERR);
    if (IERR != Io::kOk) {
        ioClose(u, CloseMode::kDelete);
        return;
    }
    IERR = ioClose(u);
}

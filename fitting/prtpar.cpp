/*
 * Prints the parameter set as a two-column text report and holds two small array helpers. LSTPAR
 * checks that parameters are loaded and that the printer check passes, then calls PRTPAR. PRTPAR
 * first composes the header and both columns in static scratch arrays and opens the output only
 * afterwards, so the layout is complete before the first record is written. The columns fill
 * independently and are paired line by line during writing.
 */
#include "fitting/prtpar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "blocks/partab.h"
#include "runtime/ftext.h"
#include "runtime/recio.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zstr.h"
#include "blocks/shellblk.h"
#include "shellkit/convrt.h"
#include "shellkit/intprn.h"
#include "shellkit/message.h"
#include "shellkit/opntxt.h"

namespace {

constexpr int kHdrLines = 9;
constexpr int kRepHdrLen = 72;
// Exactly the width of a nonlinearLine: 5 + 10 + 8 + 5 + 8 + 8 characters plus five single blanks
// make 49.
constexpr int kLeftLen = 49;
constexpr int kRightLen = 20;

// Scratch of one report (static for their size; emptied at its start).
Arr1<FText<kRepHdrLen>, kHdrLines> gHdr;
Arr1<FText<kLeftLen>, kPrtColLines> gLeft;
Arr1<FText<kRightLen>, kPrtColLines> gRight;

FText<5> i5(int4 v) {
    FText<5> t;
    ZStrFromInt(v, t, "(I5)");
    return t;
}
FText<8> r8(real x) {
    FText<8> t;
    CONVRT(x, t, false);
    return t;
}

// Appends a line to a column while it has room.
template <int N>
void put(Arr1<FText<N>, kPrtColLines>& col, int& n, const std::string& line) {
    // n is the last line used, so a full column leaves both n and the text unchanged, and the
    // writing loop can't index past the array.
    if (n < 0 || n >= kPrtColLines) return;
    ++n;
    col(n) = line;
}

template <int R, int C>
std::string nonlinearLine(const ParTable<R, C>& t, int i, int j) {
    std::string s;
    // The field order and widths match the heading in gHdr(9); changing one means changing the
    // other and kLeftLen.
    s += i5(konCode(i, j)).view();
    s += ' ';
    s += t.NAME(i, j).view();
    s += ' ';
    s += r8(t.VAL(i, j)).view();
    s += ' ';
    s += i5(t.KON(i, j)).view();
    s += ' ';
    s += r8(t.LOW(i, j)).view();
    s += ' ';
    s += r8(t.UPP(i, j)).view();
    return s;
}

std::string intLine(const FText<kParNameLen>& name, int4 v) {
    std::string s(name.view());
    s += ' ';
    s += i5(v).view();
    return s;
}

}  // namespace

std::string prtparTimeLine(int hour, int minute, int second, int year, int month, int day) {
    std::string s;
    // Adding 100 before the second remainder keeps a negative year in range: 2024 gives 24 and -1
    // gives 99.
    const int yy = ((year % 100) + 100) % 100;
    if (writeFmt(
            s, "(\"Printed at \",I2.2,\":\",I2.2,\":\",I2.2,\" on \",I2.2,\"/\",I2.2,\"/\",I2.2)",
            int4(hour), int4(minute), int4(second), int4(month), int4(day), int4(yy)) != Io::kOk)
        s = "Printed at ";
    return s;
}

void PRTPAR(bool KEEP) {
    const auto& p = PARTAB;
    // The arrays keep their text between calls. Without this clearing, the shorter column would
    // show lines of an earlier report beside the longer one.
    for (auto& t : gHdr) t = "";
    for (auto& t : gLeft) t = "";
    for (auto& t : gRight) t = "";

    // Header.
    {
        std::string l3(p.PARIN.view());
        l3 += " (output to ";
        l3 += p.PAROUT.trimmed();
        l3 += ")";
        gHdr(3) = l3;
        for (int k = 1; k <= kTitleLines; ++k) gHdr(3 + k) = p.PARTTL(k).view();
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
        ZOsDate(y, mo, d);
        ZOsTime(h, mi, sec);
        gHdr(8) = prtparTimeLine(h, mi, sec, y, mo, d);
        gHdr(9) = "   #  name          value   kon    lbnd     ubnd";
    }

    // Right column: fit controls from slot 2, a blank line, global integers from slot 3.
    int nr = 0;
    // Slot 1 holds the count itself and isn't printed. A count below 2 prints no controls.
    for (int k = 2; k <= std::min<int4>(FITCTL(kFcCount), kMaxFitCtl); ++k)
        put(gRight, nr, intLine(FITCTL.FITCTN(k), FITCTL(k)));
    put(gRight, nr, "");
    const int nglob = std::clamp<int4>(p.NGLOB, 0, kMaxGloBlk);
    for (int j = 1; j <= nglob; ++j)
        for (int k = 3; k <= std::min<int4>(p.GLOINT(kGiCount, j), kMaxGloInt); ++k)
            put(gRight, nr, intLine(p.GLOINM(k, j), p.GLOINT(k, j)));

    // Left column: global parameters, then per site a blank line, its
    // nonlinear parameters, its integers from slot 4 and its area fraction.
    int nl = 0;
    for (int j = 1; j <= nglob; ++j)
        for (int i = 1; i <= std::min<int4>(p.GLOINT(kGiNGlo, j), kMaxGloPar); ++i)
            put(gLeft, nl, nonlinearLine(p.GLOPAR, i, j));
    const int nsub = std::clamp<int4>(p.NSUB(), 0, kMaxSites);
    for (int s = 1; s <= nsub; ++s) {
        put(gLeft, nl, "");
        for (int i = 1; i <= std::min<int4>(p.LOCINT(kLiNLoc, s), kMaxLocPar); ++i)
            put(gLeft, nl, nonlinearLine(p.LOCPAR, i, s));
        for (int k = 4; k <= std::min<int4>(p.LOCINT(kLiCount, s), kMaxLocInt); ++k)
            put(gLeft, nl, "     " + intLine(p.LOCINM(k, s), p.LOCINT(k, s)));
        // A site has at most one fraction, whatever its count says. Its line ends after the
        // constraint code, without the two bounds.
        for (int i = 1; i <= std::min<int4>(p.LOCINT(kLiNFrac, s), 1); ++i) {
            std::string l(i5(konCode(i, s)).view());
            l += ' ';
            l += p.AFRPAR.NAME(i, s).view();
            l += ' ';
            l += r8(p.AFRPAR.VAL(i, s)).view();
            l += ' ';
            l += i5(p.AFRPAR.KON(i, s)).view();
            put(gLeft, nl, l);
        }
    }

    // Writing.
    bool opened = false;
    int ierr = Io::kOk;
    // opened is handed on to CLSTXT, which needs it to tell a unit opened here from one that was
    // already in use.
    OPNTXT(opened, ierr);
    if (ierr != Io::kOk) {
        reportNotWritten();  // nothing was written: said, not passed over
        return;
    }
    const int u = IOUNIT.ITXT;
    static const Fmt hdrFmt("(5X,A72)");
    static const Fmt lineFmt("(5X,A49,5X,A20)");
    int st = Io::kOk;
    for (int k = 1; k <= kHdrLines && st == Io::kOk; ++k) st = writeFmt(u, hdrFmt, gHdr(k));
    // The longer column sets the number of records; the shorter one supplies its cleared lines.
    // After a failed write st ends the loop, and the form feed is skipped as well.
    for (int k = 1; k <= std::max(nl, nr) && st == Io::kOk; ++k)
        st = writeFmt(u, lineFmt, gLeft(k), gRight(k));
    if (KEEP && st == Io::kOk) st = writeFmt(u, "(1X,A1)", "\f");
    // Runs after a write error too, so a failed report still releases the unit it opened.
    CLSTXT(opened);
}

void LSTPAR() {
    if (!SWITCH.HAVEPAR) {
        ERRMSG("No parameters have been entered yet!");
        return;
    }
    bool ok = true;
    // ok starts true and the check may clear it; the report is then skipped without a further
    // message here.
    CHKPRN(CFGPTH.TEXT.view(), ok);
    if (ok) PRTPAR(!SWITCH.SYSTEM);
}

void SNDEF(int N, FView1<const real> VAR, FView1<real> SIG) {
    for (int i = 1; i <= N; ++i) {
        if (VAR(i) <= 0.0f) {
            // One variance that isn't positive discards the roots already stored: for VAR = 4, 0
            // SIG(1) is first 2, then both become 1.
            for (int k = 1; k <= N; ++k) SIG(k) = 1.0f;
            return;
        }
        SIG(i) = std::sqrt(VAR(i));
    }
}

void VRANGE(int4 /*UNUSED1*/, int4 /*UNUSED2*/, FView1<const real8> X, FView1<real8> Y, int4 N,
            int4& NOUT, int4 /*UNUSED7*/) {
    // With N = 0 nothing is copied and NOUT becomes 0.
    for (int i = 1; i <= N; ++i) Y(i) = X(i);
    NOUT = N;
}

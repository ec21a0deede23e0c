#include "spectra/readsp.h"

#include <string>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/recio.h"
#include "runtime/status.h"
#include "shell/shellblk.h"
#include "spectra/ad2lst.h"
#include "spectra/ascin.h"
#include "spectra/binio.h"
#include "spectra/fipath.h"
#include "spectra/mbnorm.h"
#include "spectra/spclst.h"
#include "spectra/sphook.h"

namespace {

// Scratch entries a file is read into before it reaches the list.
struct ReadScratch {
    Arr1<FText<kSpNameLen>, kMaxSpec> names;
    Arr2<FText<kCommLen>, kCommLines, kMaxSpec> comm;
    Arr2<int4, kHdrLen, kMaxSpec> ihdr;
    Arr2<real, kHdrLen, kMaxSpec> rhdr;
    Arr2<real, kMaxChan, kMaxSpec> y;
};
ReadScratch SCR;

constexpr std::string_view kNameTooLong = "~Error~:  File name longer than 40 characters!";
constexpr std::string_view kMultiWarning = "~Warning~:  Error detected in multi-spectrum file!";
constexpr std::string_view kZeroArea = "Warning: Area is zero. Scaled noise set to zero.";
constexpr std::string_view kNotChanged = "Error: Disk file not changed";
constexpr std::string_view kBadSlot = "~Internal Error~:  Bad list slot for a spectrum file!";

// "kk-" and the first 37 characters of the file name.
std::string entryName(int k, const FText<kSpNameLen>& fname) {
    std::string s;
    s += static_cast<char>('0' + k / 10);
    s += static_cast<char>('0' + k % 10);
    s += '-';
    s += fname.sub(1, kSpNameLen - 3);
    return s;
}

bool nameFits(std::string_view fname) { return lenTrim(fname) <= kSpNameLen; }

void copyToList(int from, int slot) {
    auto& s = SPCLST;
    s.SPNAME(slot) = SCR.names(from);
    for (int j = 1; j <= kCommLines; ++j) s.SPCOMM(j, slot) = SCR.comm(j, from);
    for (int j = 1; j <= kHdrLen; ++j) {
        s.IHDR(j, slot) = SCR.ihdr(j, from);
        s.RHDR(j, slot) = SCR.rhdr(j, from);
    }
    for (int i = 1; i <= kMaxChan; ++i) s.Y(i, slot) = SCR.y(i, from);
}

// True when the binary list file holds anything past the records that the
// entries istart..ilast of the list took (or when that cannot be told).
bool moreInFile(std::string_view fname, bool packed, int istart, int ilast) {
    int recs = 0;
    for (int k = istart; k <= ilast; ++k) {
        const int n = SPCLST.IHDR(1, k);
        recs += 1 + (packed ? binPackRecords(n) : binPlainRecords(n));
    }
    const int u = IOUNIT.IUNIT;
    if (ioOpen(u, fname, FileStatus::kOld, FileAccess::kDirect, kBinRecLen) != Io::kOk) return true;
    int4 probe = 0;
    const int st = readRec(u, recs + 1, probe);
    ioClose(u);
    return st != Io::kEof;
}

// The comment exchange of a list file whose first entry has file version 0.
void exchangeComments(std::string_view fname, bool packed, int istart, int ilast) {
    auto& s = SPCLST;
    std::string q = "Change " + std::string(fileNamePart(fname)) +
                    " comment: " + std::string(s.SPCOMM(1, istart).sub(1, 17)) +
                    "...to: " + std::string(s.SPCOMM(2, istart).sub(1, 17)) + "...?";
    if (q.size() > 74) q.resize(74);
    q.resize(std::size_t(lenTrim(q)));
    if (!spGetyn(q)) return;
    std::swap(s.SPCOMM(1, istart), s.SPCOMM(2, istart));
    FText<kSpNameLen> name(fname);
    const int n = ilast - istart + 1;
    int4 nwritten = 0, st = 0;
    auto write = packed ? BINIOP : BINIO;
    write(FView1<FText<kSpNameLen>>(&name, 1), IOUNIT.IUNIT, 1, n, listComm(istart),
          listIhdr(istart), listRhdr(istart), listValues(istart), nwritten, st);
    if (st != 0) spErrmsg(kNotChanged);
}

}  // namespace

void READSP(std::string_view fname, int4 ISTART, int4& ILAST, int4& status) {
    auto& s = SPCLST;
    ILAST = ISTART;
    status = St::kOk;
    if (!nameFits(fname)) {
        spErrmsg(kNameTooLong);
        status = St::kInvalidArg;
        return;
    }
    if (ISTART < 1 || ISTART > kMaxSpec) {
        spErrmsg(kBadSlot);
        status = St::kInvalidArg;
        return;
    }
    const int4 fmt = SWITCH.INFTYP;
    if (fmt < 1 || fmt > kInFormats) {
        spErrmsg("Bad value for Data Load Format switch.");
        status = St::kBadArg1;
        return;
    }
    if (fmt > 3) {
        spErrmsg("Input format " + std::to_string(fmt) + " is not available yet.");
        status = St::kInvalidArg;
        return;
    }
    const FText<kSpNameLen> name(trimRight(fname));
    SCR.names(1) = name;
    for (int j = 1; j <= kHdrLen; ++j) {
        SCR.ihdr(j, 1) = 0;
        SCR.rhdr(j, 1) = 0.0f;
    }
    const int capacity = kMaxSpec + 1 - ISTART;
    int nread = 0;
    bool whole = false;  // the read took the whole file without an error
    int4 st = St::kOk;
    if (fmt <= 2) {
        // Entries the file does not name (a read that ends early) are named
        // after the file as a complete read names them.
        for (int k = 2; k <= capacity; ++k) SCR.names(k) = entryName(k, name);
        auto read = fmt == 1 ? BINIO : BINIOP;
        read(SCR.names, IOUNIT.IUNIT, 0, capacity,
             FView2<FText<kCommLen>>(SCR.comm.data(), kCommLines, kMaxSpec),
             FView2<int4>(SCR.ihdr.data(), kHdrLen, kMaxSpec),
             FView2<real>(SCR.rhdr.data(), kHdrLen, kMaxSpec),
             FView2<real>(SCR.y.data(), kMaxChan, kMaxSpec), nread, st);
        if (st != St::kOk) {
            if (nread < 1) {
                status = st;
                return;
            }
            spErrmsg(kMultiWarning);
        }
        whole = st == St::kOk;
    } else {
        ASCIN(name.view(), kMaxChan, FView1<real>(SCR.y.col(1), kMaxChan), kCommLines,
              FView1<FText<kCommLen>>(SCR.comm.col(1), kCommLines), kHdrLen,
              FView1<int4>(SCR.ihdr.col(1), kHdrLen), kHdrLen,
              FView1<real>(SCR.rhdr.col(1), kHdrLen), st);
        if (st != St::kOk) {
            status = st;
            return;
        }
        nread = 1;
    }

    ILAST = ISTART + nread - 1;
    const bool replacing = ISTART <= s.NSPEC;
    for (int k = ISTART; k <= ILAST; ++k) copyToList(k - ISTART + 1, k);
    if (replacing)
        spErrmsg("~Warning~:  The list is full; entry " + std::to_string(ISTART) +
                 " was replaced.");

    if (fmt <= 2 && whole && s.IHDR(5, ISTART) == 0) {
        const bool allRead = nread < capacity || !moreInFile(name.view(), fmt == 2, ISTART, ILAST);
        if (allRead) exchangeComments(name.view(), fmt == 2, ISTART, ILAST);
    }
    s.IHDR(5, ISTART) = fmt;

    for (int k = ISTART; k <= ILAST; ++k) {
        if (s.IHDR(5, k) > 3) {
            int4 kk = k;
            spEdtcal(kk, false);
        }
        if (s.RHDR(4, k) == 0.0f) spErrmsg(kZeroArea);
        CALADJ(kHdrLen, cview(spRHDR(k)), cview(spIHDR(k)), s.IHDR(1, k), spVEL(k), cview(spY(k)),
               spSIG(k));
    }
}

void WRITSP(std::string_view fname, int4 K, int4& status) {
    status = St::kOk;
    if (!nameFits(fname)) {
        spErrmsg(kNameTooLong);
        status = St::kInvalidArg;
        return;
    }
    if (K < 1 || K > kMaxSpec) {
        spErrmsg(kBadSlot);
        status = St::kInvalidArg;
        return;
    }
    auto& s = SPCLST;
    const FText<kSpNameLen> name(trimRight(fname));
    const int4 n = s.IHDR(1, K);
    switch (SWITCH.OUTTYP) {
        case 1: {
            FText<kSpNameLen> nm = name;
            int4 nw = 0;
            BINIO(FView1<FText<kSpNameLen>>(&nm, 1), IOUNIT.IUNIT, 1, 1,
                  FView2<FText<kCommLen>>(s.SPCOMM.col(K), kCommLines, 1),
                  FView2<int4>(s.IHDR.col(K), kHdrLen, 1), FView2<real>(s.RHDR.col(K), kHdrLen, 1),
                  FView2<real>(s.Y.col(K), kMaxChan, 1), nw, status);
            break;
        }
        case 2:
            ASCOW(name.view(), n, cview(spVEL(K)), cview(spY(K)), kCommLines, cview(spCOMM(K)),
                  kHdrLen, cview(spIHDR(K)), kHdrLen, cview(spRHDR(K)), status);
            break;
        case 3:
            ASCOC(name.view(), n, cview(spVEL(K)), cview(spY(K)), kCommLines, cview(spCOMM(K)),
                  kHdrLen, cview(spIHDR(K)), kHdrLen, cview(spRHDR(K)), status);
            break;
        case 4:
            ASCOCC(name.view(), n, cview(spVEL(K)), cview(spY(K)), kCommLines, cview(spCOMM(K)),
                   kHdrLen, cview(spIHDR(K)), kHdrLen, cview(spRHDR(K)), status);
            break;
        case 5:
            ASCOVP(name.view(), n, cview(spVEL(K)), cview(spY(K)), kCommLines, cview(spCOMM(K)),
                   kHdrLen, cview(spIHDR(K)), kHdrLen, cview(spRHDR(K)), status);
            break;
        default:
            spErrmsg("Bad value for Data Save Format switch.");
            status = St::kBadArg1;
            break;
    }
}

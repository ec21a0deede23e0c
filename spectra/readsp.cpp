/*
 * Loads a spectrum file into the shared list SPCLST and writes one list entry back out, choosing
 * the reader or writer from the SWITCH settings. READSP checks its arguments, lets the chosen
 * reader fill the static scratch SCR, and copies to the list only after the read has given at
 * least one usable entry, so a refused file changes nothing there. The copied slots then go
 * through normalisation, the header editor and CALADJ, in that order, since each step uses what
 * the one before left in the headers and values. For binary list files it may also offer to swap
 * two comment lines and rewrite the file, which must happen while header slot 5 still holds the
 * file's own number. WRITSP works straight from the list and does not touch the scratch.
 */
#include "spectra/readsp.h"

#include <filesystem>
#include <string>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/recio.h"
#include "runtime/status.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "blocks/ad2lst.h"
#include "spectra/ascifr.h"
#include "spectra/ascin.h"
#include "spectra/binio.h"
#include "spectra/bioegg.h"
#include "shellkit/fipath.h"
#include "spectra/mbnorm.h"
#include "spectra/edtcal.h"
#include "blocks/spclst.h"

namespace {

// Scratch entries a file is read into before it reaches the list (scratch of
// one call, static for its size).
struct ReadScratch {
    Arr1<FText<kSpNameLen>, kMaxSpec> names;
    // The entry number is the last subscript, so col(k) hands a reader the storage of entry k, and
    // data() hands the binary readers the whole table.
    Arr2<FText<kCommLen>, kCommLines, kMaxSpec> comm;
    Arr2<int4, kHdrLen, kMaxSpec> ihdr;
    Arr2<real, kHdrLen, kMaxSpec> rhdr;
    Arr2<real, kMaxChan, kMaxSpec> y;
    Arr1<real, kMaxChan> vel;  // velocities of input format 6
};
// One shared instance that keeps its contents between calls. READSP zeroes only the headers of
// entry 1, so whatever else a reader leaves unset still holds values from an earlier file.
ReadScratch SCR;

// The failure message of each instrument format (4..17).
constexpr std::string_view kInstrFail[] = {
    "Error loading free format file. INFTYP = 4",
    "Error loading free format file. INFTYP = 5",
    "Error loading free format file. INFTYP = 6",
    "Error loading EG&G MCS+ binary file. INFTYP=7",
    "Error: Canberra FMS card 1024 file. INFTYP=8",
    "Error: Canberra FMS card 512 file. INFTYP=9",
    "Error: Canberra 35 Plus file. INFTYP=10",
    "Error loading Ranger ASCII file. INFTYP=11",
    "Error reading Elscint file. INFTYP=12",
    "Error loading CMU file. INFTYP=13",
    "Error loading Emory file. INFTYP=14",
    "Error loading Vermont file. INFTYP=15",
    "Error: Monash ASCII file. INFTYP=16",
    "Error: EG&G ASCII Pulse Height Spectrum. INFTYP=17",
};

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
    // The three prefix characters and kSpNameLen - 3 of the name together fill the name field
    // exactly; for example k = 7 puts "07-" ahead of the name.
    s += fname.sub(1, kSpNameLen - 3);
    return s;
}

// Trailing blanks do not count, so a blank-padded argument passes as long as its text fits the
// name field.
bool nameFits(std::string_view fname) { return lenTrim(fname) <= kSpNameLen; }

// Copies all kMaxChan channels, not just the count in header slot 1, so no values of the slot's
// former entry remain behind a shorter spectrum. Velocities and noise are not copied; READSP has
// CALADJ work on them afterwards.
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
    // Each entry takes one record besides those its channel count needs. The counts are read from
    // the list, so the entries must have been copied there first.
    int recs = 0;
    for (int k = istart; k <= ilast; ++k) {
        const int n = SPCLST.IHDR(1, k);
        recs += 1 + (packed ? binPackRecords(n) : binPlainRecords(n));
    }
    const int u = IOUNIT.IUNIT;
    // A file that cannot be reopened counts as holding more: the caller then leaves it alone
    // instead of rewriting it with fewer entries than it may have.
    if (ioOpen(u, fname, FileStatus::kOld, FileAccess::kDirect, kBinRecLen) != Io::kOk) return true;
    int4 probe = 0;
    // Probes the first record after the entries read: if they took 10 records, record 11 is tried.
    // Only end of file proves that nothing follows; any other status, errors included, counts as
    // more.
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
    // The question is held to 74 characters, so long file names or comments cost it its end;
    // blanks left at the cut are then trimmed.
    if (q.size() > 74) q.resize(74);
    q.resize(std::size_t(lenTrim(q)));
    if (!GETYN(q)) return;
    // The swap is made in the list first because the write below takes its data from there. Only
    // the first entry's comments change, though all n entries are written.
    std::swap(s.SPCOMM(1, istart), s.SPCOMM(2, istart));
    FText<kSpNameLen> name(fname);
    const int n = ilast - istart + 1;
    int4 nwritten = 0, st = 0;
    // The file goes back in the layout it was read in, plain or packed.
    auto write = packed ? BINIOP : BINIO;
    write(FView1<FText<kSpNameLen>>(&name, 1), IOUNIT.IUNIT, 1, n, listComm(istart),
          listIhdr(istart), listRhdr(istart), listValues(istart), nwritten, st);
    if (st != 0) ERRMSG(kNotChanged);
}

// Why a binary list file gave no entry at all, for the refusal's message
// (the reason ahead of the name, which a long name may cut).
std::string listFileRefusal(std::string_view fname, int st) {
    std::string why;
    switch (st) {
        case Io::kOpenFail:
            why = "it cannot be opened";
            break;
        case Io::kEof:
        case Io::kShortRecord: {
            // With the error code the size query does not throw; a file whose size cannot be had
            // is reported as ending early, not as empty.
            std::error_code ec;
            const bool empty =
                std::filesystem::file_size(std::string(trimRight(fname)), ec) == 0 && !ec;
            why = empty ? "the file is empty" : "it ends inside its first entry";
            break;
        }
        case Io::kConvert:
            why = "a value is not a number";
            break;
        case St::kTooLong:
            why = "channel count not within 0..1024";
            break;
        default:
            why = statusMessage(st);
            break;
    }
    return "~Error~:  List file not read (" + why + "): " + std::string(fileNamePart(fname));
}

// Reads input formats 4..17 into scratch entry 1 (and SCR.vel).  Status 99
// for Esc at the channel-count question (formats 4..6), otherwise the
// reader's; the format's failure message follows a failed read.
int4 readInstrument(int4 fmt, std::string_view name, int capacity) {
    // These views lie directly over scratch entry 1, so the readers below write into SCR and
    // nothing has to be copied back.
    FView1<real> y(SCR.y.col(1), kMaxChan);
    FView1<FText<kCommLen>> comm(SCR.comm.col(1), kCommLines);
    FView1<int4> ih(SCR.ihdr.col(1), kHdrLen);
    FView1<real> rh(SCR.rhdr.col(1), kHdrLen);
    int4 st = St::kOk;
    int4 npts = 256;
    if (fmt >= 4 && fmt <= 6) {
        MESSAGE("How many points in spectrum?");
        int4 key = 0;
        GETI(0, 0, npts, key, false);
        // Key 27 is Esc. Returning here, ahead of the message at the end, keeps a cancelled
        // question from being reported as a load failure.
        if (key == 27) return St::kCancelled;
    }
    switch (fmt) {
        case 4:
            ASCIFR(name, npts, y, kCommLines, comm, kHdrLen, ih, kHdrLen, rh, st);
            break;
        case 5:
            ASCICC(name, npts, y, kCommLines, comm, kHdrLen, ih, kHdrLen, rh, st);
            break;
        case 6:
            ASCIVP(name, npts, FView1<real>(SCR.vel), y, kCommLines, comm, kHdrLen, ih, kHdrLen, rh,
                   st);
            break;
        // The number of spectra read is dropped: the views cover one entry, and READSP counts one
        // for every instrument format.
        case 7: {
            int4 nread = 0;
            BIOEGG(name, IOUNIT.IUNIT, 0, capacity, comm, ih, rh, y, nread, st);
            break;
        }
        case 8:
            CAN1024(name, kMaxChan, y, 2, comm, ih, rh, st);
            break;
        case 9:
            CAN512(name, kMaxChan, y, 2, comm, ih, rh, st);
            break;
        case 10:
            ASC35P(name, kMaxChan, y, 2, comm, ih, rh, st);
            break;
        case 11:
            RGRASC(name, kMaxChan, y, 2, comm, ih, rh, st);
            break;
        case 12:
            ASCELS(name, kMaxChan, y, kCommLines, comm, ih, rh, st);
            break;
        case 13:
            readCmuLayouts(name, y, comm, ih, rh, st);
            // Swapped only after a successful read, so a failed one leaves the lines as the reader
            // set them.
            if (st == St::kOk) std::swap(comm(1), comm(2));
            break;
        case 14:
            ASCEMU(name, y, comm, ih, rh, st);
            break;
        case 15:
            VRMASC(name, kMaxChan, y, 2, comm, ih, rh, st);
            break;
        case 16:
            MONASI(name, y, comm, ih, rh, st);
            break;
        case 17:
            ASCMAA(name, 0, kMaxChan, 0, y, 3, comm, 3, ih, 0, rh, st);
            break;
        // READSP passes only 4..17. The message lookup below relies on that range too: format 4
        // takes index 0 and format 17 index 13, the last in the table.
        default:
            st = St::kInvalidArg;
            break;
    }
    // A question left with Esc is a cancel, not a failure of the file.
    if (st != St::kOk && st != St::kEscCancelled) ERRMSG(kInstrFail[fmt - 4]);
    return st;
}

}  // namespace

void READSP(std::string_view fname, int4 ISTART, int4& ILAST, int4& status) {
    auto& s = SPCLST;
    // Set before the checks, so each early return leaves ILAST at a defined value; callers have to
    // look at status to tell a refusal from one filled slot.
    ILAST = ISTART;
    status = St::kOk;
    if (!nameFits(fname)) {
        ERRMSG(kNameTooLong);
        status = St::kInvalidArg;
        return;
    }
    if (ISTART < 1 || ISTART > kMaxSpec) {
        ERRMSG(kBadSlot);
        status = St::kInvalidArg;
        return;
    }
    const int4 fmt = SWITCH.INFTYP;
    if (fmt < 1 || fmt > kInFormats) {
        ERRMSG("Bad value for Data Load Format switch.");
        status = St::kBadArg1;
        return;
    }
    const FText<kSpNameLen> name(trimRight(fname));
    SCR.names(1) = name;
    // Header slots that a reader does not fill then read as zero instead of keeping numbers from
    // the previous file.
    for (int j = 1; j <= kHdrLen; ++j) {
        SCR.ihdr(j, 1) = 0;
        SCR.rhdr(j, 1) = 0.0f;
    }
    // Slots from ISTART to the end of the list: with 128 slots, ISTART = 120 leaves 9, namely
    // 120..128.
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
        // A failure after at least one entry is only warned about. status stays 0 and the entries
        // are kept, but whole stays false, which rules out rewriting the damaged file further
        // down.
        if (st != St::kOk) {
            if (nread < 1) {
                ERRMSG(listFileRefusal(name.view(), st));
                status = st;
                return;
            }
            ERRMSG(kMultiWarning);
            // The entries read are named as a whole read names them.
            if (nread > 1)
                binEntryNames(fmt == 2, name, nread,
                              FView2<const FText<kCommLen>>(SCR.comm.data(), kCommLines, kMaxSpec),
                              FView1<FText<kSpNameLen>>(SCR.names.data(), kMaxSpec));
        }
        whole = st == St::kOk;
    } else if (fmt >= 4) {
        st = readInstrument(fmt, name.view(), capacity);
        if (st != St::kOk) {
            status = st;
            return;
        }
        nread = 1;
    } else {
        ASCIN(name.view(), kMaxChan, FView1<real>(SCR.y.col(1), kMaxChan), kCommLines,
              FView1<FText<kCommLen>>(SCR.comm.col(1), kCommLines), kHdrLen,
              FView1<int4>(SCR.ihdr.col(1), kHdrLen), kHdrLen,
              FView1<real>(SCR.rhdr.col(1), kHdrLen), st);
        if (st != St::kOk) {
            ERRMSG(textFileRefusal(name.view(), st));
            status = st;
            return;
        }
        nread = 1;
    }

    // Three entries read from slot 5 on end at slot 7; scratch entry 1 goes to slot 5, entry 2 to
    // slot 6, and so on.
    ILAST = ISTART + nread - 1;
    // NSPEC is not changed here, so it still tells whether ISTART was in use before this read.
    const bool replacing = ISTART <= s.NSPEC;
    for (int k = ISTART; k <= ILAST; ++k) copyToList(k - ISTART + 1, k);
    if (replacing)
        ERRMSG("~Warning~:  The list is full; entry " + std::to_string(ISTART) + " was replaced.");

    // Must come before slot 5 is overwritten with the format below, as the test needs the number
    // that came from the file.
    if (fmt <= 2 && whole && s.IHDR(5, ISTART) == 0) {
        // The file is probed only when the read used up all the room. Rewriting it with entries
        // left unread would lose them, so the exchange is then not offered.
        const bool allRead = nread < capacity || !moreInFile(name.view(), fmt == 2, ISTART, ILAST);
        if (allRead) exchangeComments(name.view(), fmt == 2, ISTART, ILAST);
    }
    // Only the first slot gets the format; further entries of a list file keep their own slot 5,
    // and the editor test below goes by that.
    s.IHDR(5, ISTART) = fmt;
    if (fmt == 6)
        for (int i = 1; i <= s.IHDR(1, ISTART) && i <= kMaxChan; ++i) s.VEL(i, ISTART) = SCR.vel(i);

    for (int k = ISTART; k <= ILAST; ++k) {
        // Instrument formats 4..16 come as counts: normalised here.
        if (fmt >= 4 && fmt <= 16)
            MBNORM(s.IHDR(1, k), spY(k), kHdrLen, cview(spIHDR(k)), spRHDR(k));
        // Passed as a copy because EDTCAL takes the entry number by reference, and the loop must
        // not depend on what it does with it. Format 17 skips the normalisation but still comes
        // here.
        if (s.IHDR(5, k) > 3) {
            int4 kk = k;
            EDTCAL(kk, false);
        }
        // Tested after the editor, so that changes made there count; it is a warning only, and
        // CALADJ still runs.
        if (s.RHDR(4, k) == 0.0f) ERRMSG(kZeroArea);
        CALADJ(kHdrLen, cview(spRHDR(k)), cview(spIHDR(k)), s.IHDR(1, k), spVEL(k), cview(spY(k)),
               spSIG(k));
    }
}

void WRITSP(std::string_view fname, int4 K, int4& status) {
    status = St::kOk;
    if (!nameFits(fname)) {
        ERRMSG(kNameTooLong);
        status = St::kInvalidArg;
        return;
    }
    // Checks only the bounds of the list, not NSPEC, so the caller has to choose a slot that is in
    // use.
    if (K < 1 || K > kMaxSpec) {
        ERRMSG(kBadSlot);
        status = St::kInvalidArg;
        return;
    }
    auto& s = SPCLST;
    const FText<kSpNameLen> name(trimRight(fname));
    const int4 n = s.IHDR(1, K);
    switch (SWITCH.OUTTYP) {
        case 1: {
            // BINIO takes its names through a writable view, so it gets a local copy.
            FText<kSpNameLen> nm = name;
            int4 nw = 0;
            // The views are one entry wide and start at column K, so BINIO sees a list of a single
            // entry. The argument 1 after the unit selects writing, where READSP passes 0 to read.
            BINIO(FView1<FText<kSpNameLen>>(&nm, 1), IOUNIT.IUNIT, 1, 1,
                  FView2<FText<kCommLen>>(s.SPCOMM.col(K), kCommLines, 1),
                  FView2<int4>(s.IHDR.col(K), kHdrLen, 1), FView2<real>(s.RHDR.col(K), kHdrLen, 1),
                  FView2<real>(s.Y.col(K), kMaxChan, 1), nw, status);
            break;
        }
        case 2:
            // The text writers get read-only views and report through status; WRITSP adds no
            // message of its own when one of them fails.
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
            ERRMSG("Bad value for Data Save Format switch.");
            status = St::kBadArg1;
            break;
    }
}

/*
 * Loads one spectrum from a text file, writes one in four line layouts, and puts a failed load
 * into words. The public writers differ only in the Layout they hand to writeText, which checks
 * sizes, opens the file, writes comments and headers, and leaves the channel lines to writeLines.
 * ASCIN and writeText both use the unit in IOUNIT.IUNIT, each opening and closing it itself. ASCIN
 * yields only a status; textFileRefusal takes it afterwards and, where the status alone says too
 * little, walks the file again, so both must agree on the order of the lists and on the size
 * bound.
 */
#include "spectra/ascin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/boundedfile.h"
#include "runtime/recio.h"
#include "shellkit/message.h"
#include "spectra/ascifr.h"
#include "shellkit/fipath.h"
#include "spectra/freescan.h"
#include "runtime/status.h"
#include "blocks/shellblk.h"

namespace {

// Selects the channel lines in writeLines; kCounts also selects the header formats in writeText.
// The switch in writeLines has no default, so a layout without a case there would give a file of
// headers alone and still report success.
enum class Layout { kValues, kCounts, kChanCounts, kVelAbs };

// Ten characters, the width of I10, so a count that cannot be written leaves the columns aligned.
constexpr std::string_view kNoCount = "**********";

// Counts of a channel, truncated toward zero; false when they are not an
// integer of 4 bytes.
bool countsOf(real value, real area, real base, int4& counts) {
    const real c = area * value + base;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // upper bound is exclusive because single precision holds 2^31 exactly but not 2147483647. The
    // test must precede the cast, which is undefined for a value out of range.
    if (!(c >= -2147483648.0f && c < 2147483648.0f)) return false;
    // Area 100, value -0.025 and base 1 give -1.5, stored as -1, not -2.
    counts = static_cast<int4>(c);
    return true;
}

// Returns the first status that is not kOk; the loops stop there. Relies on writeText having
// checked that ihdr has ten slots, rhdr at least four, and y (for kVelAbs also vel) n entries.
int writeLines(Layout lay, int u, int n, FView1<const real> vel, FView1<const real> y,
               FView1<const int4> ihdr, FView1<const real> rhdr) {
    const real base = rhdr(3);
    const real area = rhdr(4);
    int st = Io::kOk;
    switch (lay) {
        case Layout::kValues:
            // The single format item is used again for each value, which puts every channel on its
            // own line without a loop.
            if (n > 0) st = writeFmt(u, "(E15.6)", FView1<const real>(y.data(), n));
            break;
        case Layout::kCounts:
            for (int i = 1; i <= n && st == Io::kOk; ++i) {
                int4 c = 0;
                st = countsOf(y(i), area, base, c) ? writeFmt(u, "(I10)", c)
                                                   : writeFmt(u, "(A10)", kNoCount);
            }
            break;
        case Layout::kChanCounts:
            for (int i = 1; i <= n && st == Io::kOk; ++i) {
                int4 c = 0;
                const int4 ch = i;
                st = countsOf(y(i), area, base, c) ? writeFmt(u, "(I5,I10)", ch, c)
                                                   : writeFmt(u, "(I5,A10)", ch, kNoCount);
            }
            break;
        case Layout::kVelAbs: {
            // With baseline 0 the formula below would divide by zero, so data type 60 bypasses it.
            // Otherwise area 2000, value -5 and baseline 100000 give 2000 * -5 * 100 / 100000 =
            // -10 percent.
            const bool stored = base == 0.0f && ihdr(10) == 60;
            for (int i = 1; i <= n && st == Io::kOk; ++i) {
                const real a = stored ? y(i) : area * y(i) * 100.0f / base;
                st = writeFmt(u, "(2F10.3)", vel(i), a);
            }
            break;
        }
    }
    return st;
}

void writeText(Layout lay, std::string_view name, FView1<const real> vel, FView1<const real> y,
               int4 ncomm, FView1<const FText<kCommLen>> comm, int4 nih, FView1<const int4> ihdr,
               int4 nrh, FView1<const real> rhdr, int4& status) {
    status = St::kOk;
    // Ten slots are the least allowed because the headers fill fixed lines and writeLines reads
    // ihdr(10).
    if (ncomm < 0 || ncomm > comm.size() || nih < 10 || nih > ihdr.size() || nrh < 10 ||
        nrh > rhdr.size()) {
        status = St::kInvalidArg;
        return;
    }
    const int4 n = ihdr(1);
    // The count comes from the header. The length of vel matters for kVelAbs alone, so the other
    // layouts accept a shorter one.
    if (n < 0 || n > kMaxChan || n > y.size() || (lay == Layout::kVelAbs && n > vel.size())) {
        status = St::kInvalidArg;
        return;
    }
    const int u = IOUNIT.IUNIT;
    int st = ioOpen(u, name, FileStatus::kReplace);
    if (st != Io::kOk) {
        status = st;
        return;
    }
    for (int j = 1; j <= ncomm && st == Io::kOk; ++j) st = writeFmt(u, "(A72)", comm(j));
    // Cut to the stated lengths, so longer arrays do not add header lines. Ten integers take two
    // lines either way: 5 + 5 under (5I14), 6 + 4 under (1X,6I12).
    const FView1<const int4> ih(ihdr.data(), nih);
    const FView1<const real> rh(rhdr.data(), nrh);
    if (st == Io::kOk)
        st = lay == Layout::kCounts ? writeFmt(u, "(5I14)", ih) : writeFmt(u, "(1X,6I12)", ih);
    if (st == Io::kOk)
        st = lay == Layout::kCounts ? writeFmt(u, "(5E14.6)", rh) : writeFmt(u, "(1X,5G15.7)", rh);
    if (st == Io::kOk) st = writeLines(lay, u, n, vel, y, ihdr, rhdr);
    // The partial output is discarded and the status of this close dropped, so the caller sees the
    // error that came first. On success the close's own status counts, since it can fail as well.
    if (st != Io::kOk) {
        ioClose(u, CloseMode::kDelete);
        status = st;
        return;
    }
    status = ioClose(u, CloseMode::kKeep);
}

}  // namespace

void ASCIN(std::string_view name, int4 nmax, FView1<real> y, int4 ncomm,
           FView1<FText<kCommLen>> comm, int4 nih, FView1<int4> ihdr, int4 nrh, FView1<real> rhdr,
           int4& status) {
    status = St::kOk;
    // nih must be at least 1 because ihdr(1) carries the channel count; nrh may be 0, and then no
    // real list is read. Holding nmax within y is what lets the later test of n against nmax
    // protect y.
    if (ncomm < 0 || ncomm > comm.size() || nih < 1 || nih > ihdr.size() || nrh < 0 ||
        nrh > rhdr.size() || nmax < 0 || nmax > y.size()) {
        status = St::kInvalidArg;
        return;
    }
    for (int j = 1; j <= nih; ++j) ihdr(j) = 0;
    for (int j = 1; j <= nrh; ++j) rhdr(j) = 0.0f;
    for (int j = 1; j <= ncomm; ++j) comm(j) = "";
    const int u = IOUNIT.IUNIT;
    int st = ioOpenBounded(u, name, dataFileBound(3));
    if (st != Io::kOk) {
        status = st;
        return;
    }
    for (int j = 1; j <= ncomm && st == Io::kOk; ++j) st = readFmt(u, "(A72)", comm(j));
    ListReadNote note;
    if (st == Io::kOk) st = readList(u, FView1<int4>(ihdr.data(), nih));
    if (st == Io::kOk && nrh > 0) st = readList(u, FView1<real>(rhdr.data(), nrh));
    if (st == Io::kOk) {
        const int4 n = ihdr(1);
        // Judged before y is touched, so a refused count leaves the caller's values as they were.
        if (n < 0 || n > nmax) {
            st = St::kCancelled;
        } else if (n > 0) {
            // An empty item leaves its element unchanged, so without this a value from an earlier
            // spectrum could show through. Channels beyond n are not cleared.
            for (int i = 1; i <= n; ++i) y(i) = 0.0f;
            st = readList(u, FView1<real>(y.data(), n));
            // Taken right after the value list, so the warnings below speak of the values and not
            // of the headers.
            if (st == Io::kOk) note = ioLastListRead();
        }
    }
    const int cst = ioClose(u);
    // The unit is closed whichever way the reading went; a read error outranks a close error.
    status = st != Io::kOk ? st : cst;
    if (status != St::kOk) return;
    // Values a list left unset load as 0; a last value the file ends in may
    // be cut: both are said.
    const std::string file(fileNamePart(name));
    if (note.unset > 0)
        ERRMSG("~Warning~:  " + file + ": " + std::to_string(note.unset) + " of the " +
               std::to_string(ihdr(1)) + " values " +
               (note.slash ? "were empty or after \"/\"" : "were empty") + "; they load as 0.");
    if (note.endCut)
        ERRMSG("~Warning~:  " + file + " ends inside its last value (no line end after it): " +
               "it may be cut; " + std::to_string(ihdr(1)) + " channels loaded.");
}

void ASCOW(std::string_view name, int4, FView1<const real> vel, FView1<const real> y, int4 ncomm,
           FView1<const FText<kCommLen>> comm, int4 nih, FView1<const int4> ihdr, int4 nrh,
           FView1<const real> rhdr, int4& status) {
    writeText(Layout::kValues, name, vel, y, ncomm, comm, nih, ihdr, nrh, rhdr, status);
}

void ASCOC(std::string_view name, int4, FView1<const real> vel, FView1<const real> y, int4 ncomm,
           FView1<const FText<kCommLen>> comm, int4 nih, FView1<const int4> ihdr, int4 nrh,
           FView1<const real> rhdr, int4& status) {
    writeText(Layout::kCounts, name, vel, y, ncomm, comm, nih, ihdr, nrh, rhdr, status);
}

void ASCOCC(std::string_view name, int4, FView1<const real> vel, FView1<const real> y, int4 ncomm,
            FView1<const FText<kCommLen>> comm, int4 nih, FView1<const int4> ihdr, int4 nrh,
            FView1<const real> rhdr, int4& status) {
    writeText(Layout::kChanCounts, name, vel, y, ncomm, comm, nih, ihdr, nrh, rhdr, status);
}

void ASCOVP(std::string_view name, int4, FView1<const real> vel, FView1<const real> y, int4 ncomm,
            FView1<const FText<kCommLen>> comm, int4 nih, FView1<const int4> ihdr, int4 nrh,
            FView1<const real> rhdr, int4& status) {
    writeText(Layout::kVelAbs, name, vel, y, ncomm, comm, nih, ihdr, nrh, rhdr, status);
}

namespace {

// The reason of a refusal, found by walking the file as ASCIN reads it.
std::string textFileProblem(std::string_view name, int4 status) {
    // These three are answered from the status alone, without opening the file again.
    if (status == Io::kOpenFail) return "it cannot be opened";
    if (status == Io::kTooLarge) return sizeBoundText(dataFileBound(3));
    if (status == Io::kRecordOverflow) return "a line longer than 1 MB";
    FreeText t(name, dataFileBound(3));
    if (!t.readable()) return statusMessage(status);
    for (int l = 1; l <= 6; ++l) {
        if (t.next()) continue;
        if (l == 1) return "the file is empty";
        return "it ends at line " + std::to_string(l - 1) + ", in its comment lines";
    }
    std::string why;
    int4 count = 0;
    // The three lists, each from a new line: ten integers, ten reals, the
    // values of the channels.
    auto list = [&](long want, bool header, bool integers, const char* what) {
        // Each call goes on where the previous one left t, so the calls below must follow the
        // order of the lists in the file.
        long item = 0;
        const bool complete = walkFreeList(t, [&](int l, std::string_view tok, long reps) {
            // A repeat count may run past the list: with 8 of 10 items done, a token repeated 5
            // times counts as 2. An empty token is counted but not converted, since it stands for
            // an unset value.
            const long take = std::min(reps, want - item);
            if (!tok.empty() && take > 0) {
                int4 iv = 0;
                real rv = 0.0f;
                const int st = integers ? readList(tok, iv) : readList(tok, rv);
                if (st != Io::kOk) {
                    why = "line " + std::to_string(l) + ": \"" + shownToken(tok) + "\" is not " +
                          what;
                    return false;
                }
                // The very first integer is the channel count, which becomes the length of the
                // third list.
                if (integers && item == 0) count = iv;
            }
            item += take;
            return item < want;
        });
        // A reason already set by a bad token stands; the end of the file is blamed only when
        // there is none.
        if (why.empty() && (!complete || item < want)) {
            if (header)
                why = "it ends at line " + std::to_string(t.number()) + ", in its header";
            else
                why = "it ends at line " + std::to_string(t.number()) + " after " +
                      std::to_string(item) + " of the " + std::to_string(want) + " values";
        }
        return why.empty();
    };
    if (!list(10, true, true, "an integer")) return why;
    // Besides explaining the refusal, this keeps an absurd count from becoming the length of the
    // value list.
    if (status == St::kCancelled || count < 0 || count > kMaxChan)
        return "channel count " + std::to_string(count) + " not within 0.." +
               std::to_string(kMaxChan);
    if (!list(10, true, false, "a finite number")) return why;
    if (count > 0 && !list(count, false, false, "a finite number")) return why;
    // The walk found nothing to object to, as after a failed close, so the general text for the
    // status has to do.
    return statusMessage(status);
}

}  // namespace

std::string textFileRefusal(std::string_view name, int4 status) {
    return "~Error~:  Text file not read (" + textFileProblem(name, status) +
           "): " + std::string(fileNamePart(name));
}

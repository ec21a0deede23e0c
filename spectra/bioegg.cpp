/*
 * Reads one file of counts in 4-byte records, checks its header, and draws the raw counts before
 * asking whether they are to be folded. The scratch E carries the data through these steps: header
 * words, counts, then the prepared result. FALT or FIXSAWTH works on E.raw in place and fills E.y.
 * The caller's arrays are filled last, so a cancel or a failure on the way leaves them as they
 * were.
 */
#include "spectra/bioegg.h"

#include <cstdint>
#include <string>

#include "runtime/recio.h"
#include "runtime/status.h"
#include "shellkit/fipath.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "shellkit/screens.h"
#include "spectra/falt.h"
#include "spectra/plotcall.h"

namespace {

struct EggWork {
    Arr1<FText<4>, 64> head;  // the header as 64 words
    Arr1<real, kMaxRaw> raw;
    Arr1<real, kMaxChan> y;
    Arr1<FText<kCommLen>, kCommLines> comm;
    Arr1<int4, kHdrLen> ihdr;
    Arr1<real, kHdrLen> rhdr;
    Arr1<real, kMaxRaw> px, psig;
    Arr1<bool, kMaxRaw> puse;
    Arr1<real, kHdrLen> prh;
    Arr1<int4, kHdrLen> pih;
    Arr1<FText<kCommLen>, kCommLines> pcomm;
};
// scratch of one dialogue (static for its size; the last plot frame points
// into it until the dialogue ends)
EggWork E;

// Maps a zero-based file offset to a one-based word and character: offset 10 is character 3 of
// word 3. Offsets must stay within 0..255.
unsigned char byteAt(int offset) {
    return static_cast<unsigned char>(E.head(offset / 4 + 1)(offset % 4 + 1));
}

std::string charsAt(int offset, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(byteAt(offset + i));
    return s;
}

void showRaw(std::string_view name, int4 n) {
    // Slots 6 and 7 hold zero 0 and step 1, so a velocity taken as (channel - zero) * step equals
    // the channel number, in agreement with px.
    const real rh[kHdrLen] = {0, 0, 100, 1, 0, 0, 1, 0, 0, 0};
    for (int j = 1; j <= kHdrLen; ++j) {
        E.prh(j) = rh[j - 1];
        E.pih(j) = 0;
    }
    E.pih(1) = n;
    E.pih(5) = 4;
    for (int i = 1; i <= kMaxRaw; ++i) {
        E.px(i) = real(i);
        E.psig(i) = 0.0f;
        E.puse(i) = true;
    }
    for (int l = 1; l <= kCommLines; ++l) E.pcomm(l) = "";
    PlotCall c;
    c.n = n;
    c.x = E.px.data();
    c.y = E.raw.data();
    c.sig = E.psig.data();
    c.ihdr = E.pih.data();
    c.rhdr = E.prh.data();
    c.mask = E.puse.data();
    c.name = name;
    c.comments = E.pcomm.data();
    c.channels = true;
    showPlot(c);
}

}  // namespace

void BIOEGG(std::string_view name, int4 iunit, int4 mode, int4 room, FView1<FText<kCommLen>> comm,
            FView1<int4> ihdr, FView1<real> rhdr, FView1<real> y, int4& nread, int4& status) {
    nread = 0;
    status = 0;
    // E keeps its contents between calls, so slots that the chosen preparation does not set have
    // to be cleared here.
    for (int j = 1; j <= kHdrLen; ++j) {
        E.ihdr(j) = 0;
        E.rhdr(j) = 0.0f;
    }
    for (int l = 1; l <= kCommLines; ++l) E.comm(l) = "";
    if (room < 1) {
        ERRMSG("In routine BIOEGG: inout .lt. 1");
        status = St::kNoSlot;
        return;
    }
    if (mode != 0 || comm.size() < kCommLines || ihdr.size() < kHdrLen || rhdr.size() < kHdrLen ||
        y.size() < kMaxChan) {
        status = St::kInvalidArg;
        return;
    }
    // One word per record: the header is read as 64 words and the counts
    // one by one, so a file that ends after its last count reads whole.
    if (int st = ioOpen(iunit, name, FileStatus::kOld, FileAccess::kDirect, 4)) {
        status = st;
        return;
    }
    for (int w = 1; w <= 64 && status == 0; ++w) status = readRec(iunit, w, E.head(w));
    int4 n = 0;
    if (status != 0) {
        ERRMSG("Error reading header in routine BIOEGG.");
    } else {
        // The low byte comes first and the sign is kept: bytes 00 08 give 2048, while FF FF give
        // -1, which the range check below refuses before n can index E.raw.
        n = static_cast<int16_t>(uint16_t(byteAt(10)) | uint16_t(uint16_t(byteAt(11)) << 8));
        const std::string tag = charsAt(248, 8);
        if (n < 0 || n > kMaxRaw) {
            ERRMSG("~WARNING~:  EG&G binary file too long.");
            status = St::kTooLong;
        } else if (tag != "0923-000" && tag != "MCSp-001") {
            ERRMSG("This file is not a EG&G MCS+ file.");
            status = St::kTooLong;
        }
    }
    const bool headerRead = status == 0;
    int4 got = 0;
    for (int k = 1; k <= n && status == 0; ++k) {
        int4 c = 0;
        // The header takes records 1 to 64, so channel 1 is record 65.
        status = readRec(iunit, 64 + k, c);
        E.raw(k) = real(c);
        if (status == 0) got = k;
    }
    // The file is closed after a failed read too. The close status waits in cst and is looked at
    // only once the preparation has succeeded.
    const int cst = ioClose(iunit);
    if (headerRead && status != 0)
        ERRMSG("~Error~:  " + std::string(fileNamePart(name)) +
               " ends inside its counts: it holds " + std::to_string(got) + " of the " +
               std::to_string(n) + " channels.");
    if (status != 0) return;
    if (n >= 2) E.raw(1) = E.raw(2);
    showRaw(name, n);
    MESSAGE(" ");
    FView1<real> raw(E.raw.data(), n);
    FView1<real> out(E.y);
    bool fold = false;
    {
        // The question waits over the raw counts' plot.
        const ScreenPicture picture(redrawLastPlot);
        fold = GETYN("Fold data ?");
    }
    if (fold) {
        int4 nout = 0;
        FALT(name, n, raw, nout, out, E.rhdr(5), E.rhdr(6), E.rhdr(7), status);
        if (status != 0) {
            // Esc in the folding dialogue is a cancel, not an error.
            if (status != St::kEscCancelled) ERRMSG("BIOEGG: FALT: error!");
            return;
        }
        E.ihdr(1) = nout;
        E.ihdr(2) = 1;
        // The length byte is signed: 200 reads as -56 and becomes 0, while 100 becomes 63. The
        // text therefore ends at offset 191 at the latest, inside the header.
        int len = static_cast<signed char>(byteAt(128));
        if (len < 0) len = 0;
        if (len > 63) len = 63;
        E.comm(1) = charsAt(129, len);
        E.comm(2) = charsAt(28, 8) + " " + charsAt(20, 8);
    } else {
        int4 nn = n;
        FIXSAWTH(name, raw, out, nn, E.rhdr(5), E.rhdr(6), E.rhdr(7), status);
        if (status != 0) return;
        E.ihdr(1) = nn;
    }
    status = cst;
    if (status != 0) return;
    for (int l = 1; l <= kCommLines; ++l) comm(l) = E.comm(l);
    for (int j = 1; j <= kHdrLen; ++j) {
        ihdr(j) = E.ihdr(j);
        rhdr(j) = E.rhdr(j);
    }
    // The count fits y: both preparations refuse a result longer than E.y, and the size of y was
    // checked on entry.
    for (int i = 1; i <= E.ihdr(1); ++i) y(i) = E.y(i);
    nread = 1;
}

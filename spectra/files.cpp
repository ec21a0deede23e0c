#include "spectra/files.h"

#include <algorithm>
#include <array>
#include <string>

#include "fitting/getpar.h"
#include "fitting/makvec.h"
#include "blocks/partab.h"
#include "fitting/pwrite.h"
#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/recio.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zwin.h"
#include "shellkit/fipath.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "shellkit/sholst.h"
#include "spectra/binio.h"
#include "spectra/edtcal.h"
#include "blocks/fittab.h"
#include "spectra/getfil.h"
#include "spectra/readsp.h"
#include "blocks/spclst.h"
#include "shellkit/shodat.h"
#include "spectra/maktab.h"

namespace {
constexpr int kNameLen = 40;

// The list panel and the plot after the list changed.
void redraw() {
    SHOACT(false);
    SHOLST();
}

// One file read after the list (or into entry 128 of a full list); true when it loaded.
bool loadOne(std::string_view name) {
    auto& s = SPCLST;
    const int4 istart = std::min(s.NSPEC + 1, kMaxSpec);
    int4 ilast = istart, ierr = 0;
    READSP(trimRight(name), istart, ilast, ierr);
    if (ierr != 0 || ilast > kMaxSpec) return false;
    s.NSPEC = std::max(s.NSPEC, ilast);
    return true;
}

// The name Data Save proposes for an entry: its own, with ".b" added; for
// an entry a fit added ("Th <file>", "Sub n:<file>") the fitted file's name
// with "_th" or "_sub<n>" before ".b", beside that file when the whole fits
// the name field.
std::string proposedSaveName(const std::string& entry) {
    std::string base = entry, tag;
    const int label = labelLength(entry);
    if (label == 3) {
        base = entry.substr(3);
        tag = "_th";
    } else if (label == 6) {
        std::string n = entry.substr(3, 2);
        n.erase(0, n.find_first_not_of(' '));
        if (!n.empty() && n.find_first_not_of("0123456789") == std::string::npos) {
            base = entry.substr(6);
            tag = "_sub" + n;
        }
    }
    auto endsB = [](const std::string& t) {
        return t.size() >= 2 && t.compare(t.size() - 2, 2, ".b") == 0;
    };
    if (tag.empty()) {
        if (!endsB(base) && int(base.size()) <= kNameLen - 2) base += ".b";
        return base;
    }
    base.erase(0, base.find_first_not_of(' '));
    std::string stem = endsB(base) ? base.substr(0, base.size() - 2) : base;
    std::string named = stem + tag + ".b";
    if (int(named.size()) <= kNameLen) return named;
    // Too long beside its file: the file's name alone (shortened if need be).
    stem = std::string(fileNamePart(stem));
    const int room = kNameLen - int(tag.size()) - 2;
    if (int(stem.size()) > room) stem.resize(std::size_t(std::max(room, 0)));
    return stem + tag + ".b";
}

void dataLoad() {
    static Arr1<FText<kNameLen>, kMaxSpec> chosen;  // scratch of one call (static for its size)
    auto& s = SPCLST;
    FText<kNameLen> name = CFGPTH.SPECMASK.view();
    int4 len = 0;
    GETFIL("Enter the name(s) of the spectra to load", false, name, len);
    if (len == 0) return;
    if (!isPattern(name.view())) {
        if (!loadOne(name.view())) return;
    } else {
        int4 n = kMaxSpec;
        FILLST(name.trimmed(), ZTextArray(chosen), n, false);
        int loaded = 0;
        for (int i = 1; i <= n; ++i)
            if (loadOne(chosen(i).view())) ++loaded;
        if (loaded == 0) return;
        // A pattern wider than the mask is not cut into another pattern.
        if (name.lenTrim() <= kMaskLen) CFGPTH.SPECMASK = name.view();
    }
    s.ICUR = s.NSPEC;
    redraw();
}

void editHeader() {
    auto& s = SPCLST;
    if (s.NSPEC <= 0) return;
    s.ICUR = std::clamp(s.ICUR, 1, s.NSPEC);
    EDTCAL(s.ICUR, true);
    if (SWITCH.HAVETAB) MAKTAB(0);
    SHOLST();
    SHOACT(false);
}

void dataSave() {
    auto& s = SPCLST;
    FText<kNameLen> name;
    if (s.NSPEC <= 0) {
        ERRMSG("There is no current spectrum to save!");
        return;
    }
    const int4 k = std::clamp(s.ICUR, 1, s.NSPEC);
    name = proposedSaveName(s.SPNAME(k).trimmed());
    int4 len = 0;
    GETFIL("Enter a filename for this spectrum.", true, name, len);
    if (len == 0) return;
    int4 ierr = 0;
    WRITSP(name.trimmed(), k, ierr);
    if (ierr == 0) {
        s.SPNAME(k) = name;
        ERRMSG("Data saved to disk.");
    } else {
        ERRMSG("Error:  Data ~NOT~ saved to disk. ~Check if Filename is valid");
    }
    SHOLST();
}

void parmLoad() {
    auto& p = PARTAB;
    FText<kNameLen> name = CFGPTH.PARMASK.view();
    for (;;) {
        int4 len = 0;
        GETFIL("Name of the parameter file:  ", false, name, len);
        if (len == 0) {
            SHOLST();
            return;
        }
        // The chosen name carries its directory, which may be longer than
        // the field it was typed in (the data directory under a long home).
        std::string file = name.trimmed();
        if (isPattern(name.view())) {
            static FText<kSysPathLen> chosen;  // scratch of one call (static for its size)
            int4 n = 1;
            FILLST(name.trimmed(), ZTextArray(chosen.data(), kSysPathLen, 1), n, true);
            if (n == 0) return;
            file = chosen.trimmed();
            if (int(file.size()) <= kNameLen) name = file;
        }
        // Only a regular file of bounded size is read; anything else is
        // refused by name and the set stays as it was.
        std::string problem;
        const int u = IOUNIT.IUNIT;
        int ierr = openParFile(u, file, problem);
        if (ierr != Io::kOk && problem != "not readable") {
            ERRMSG("~Error~:  Parameter file " + file + " " + problem + "!");
            continue;
        }
        // A fitted table keeps its baselines across the load.
        Arr1<real, kMaxTab> bval;
        Arr1<int4, kMaxTab> bkon;
        Arr1<FText<kParNameLen>, kMaxTab> bname;
        if (SWITCH.HAVETAB) {
            for (int s = 1; s <= kMaxTab; ++s) {
                bval(s) = p.BASPAR.VAL(1, s);
                bkon(s) = p.BASPAR.KON(1, s);
                bname(s) = p.BASPAR.NAME(1, s);
            }
        }
        // A file that cannot be opened counts as a file that cannot be read.
        if (ierr == Io::kOk) {
            GETPAR(ierr);
            (void)ioClose(u);
        } else {
            ERRMSG("Error: BAD PARAMETER FILE");
        }
        if (ierr != 0) {
            SWITCH.HAVEPAR = false;
            SWITCH.HAVETAB = false;
            FITTAB.NTAB = 0;
            for (int i = 1; i <= kMaxSpec; ++i) SPCLST.INTAB(i) = false;
            continue;
        }
        if (SWITCH.HAVETAB) {
            MAKTAB(0);
            for (int s = 1; s <= kMaxTab; ++s) {
                p.BASPAR.VAL(1, s) = bval(s);
                p.BASPAR.KON(1, s) = bkon(s);
                p.BASPAR.NAME(1, s) = bname(s);
            }
        }
        // The file as it was opened when that fits the name field, else its
        // name without the directory.
        p.PARIN = int(file.size()) <= p.PARIN.length ? std::string_view(file) : fileNamePart(file);
        SWITCH.HAVEPAR = true;
        MAKVEC();
        SHOLST();
        return;
    }
}

void parmSave() {
    if (!SWITCH.HAVEPAR) {
        ERRMSG("There are no parameters to save!");
        return;
    }
    FText<kNameLen> name = PARTAB.PARIN;
    int4 len = 0;
    GETFIL("Filename for current parameters:  ", true, name, len);
    if (len == 0) return;
    int ierr = 0;
    PWRITE(name.trimmed(), ierr);
    if (ierr == 0) {
        PARTAB.PARIN = name;
        SHOLST();
    } else {
        ERRMSG("Error:  Could not write parameters.");
    }
}

// The format windows: rows at window column 2 from window row 2; the
// highlighted row goes into `choice` after every key.
template <std::size_t N>
void formatWindow(const std::array<const char*, N>& rows, int width, int x, int y, int w, int h,
                  int x2, int y2, const char* title, int4& choice) {
    NORMAL();
    ZWinOptions("CP");
    ZWinOpen(x, y, w, h);
    ZTextFrameTitle(x, y, x2, y2, "C", title);
    const int n = int(N);
    int c = std::clamp(choice, 1, n);
    for (;;) {
        for (int k = 1; k <= n; ++k) {
            k == c ? INVERT() : NORMAL();
            ZWinWriteAt(2, k + 1, FText<64>(rows[std::size_t(k - 1)]).sub(1, width));
        }
        NORMAL();
        int key = 0;
        ZKeyRead(key);
        if (key == 129) c = std::min(c + 1, n);
        if (key == 128) c = std::max(c - 1, 1);
        choice = c;
        if (key == 27 || key == 13) break;
    }
    ZWinClose(1);
}
}  // namespace

void FILES(int4& IOPT) {
    switch (IOPT) {
        case 1:
            dataLoad();
            break;
        case 2:
            editHeader();
            break;
        case 3:
            dataSave();
            break;
        case 5:
            parmLoad();
            break;
        case 7:
            parmSave();
            break;
        case 9:
            CHGDIR();
            break;
        default:
            break;
    }
}

void FILIOP() {
    static constexpr std::array<const char*, kInFormats> rows = {
        " 1. TAV Binary, 4 byte floating point",
        " 2. TAV Binary, 2 byte integer",
        " 3. TAV ASCII (10 line header)",
        " 4. Y  ASCII,  counts (no header)",
        " 5. XY ASCII, (channel, counts) (no header)",
        " 6. XY ASCII, (Vel. [mm/s], Abs. [%]) (no header)",
        " 7. EG&G MCS+ binary file, *.mcs",
        " 8. Canberra FMS card, ASCII 1024 channels",
        " 9. Canberra FMS card, ASCII 512 channels",
        "10. Canberra MCA 35+ ASCII",
        "11. Ranger 1024 channels ASCII",
        "12. Elscint (Varadell) ASCII folded, 512 channels",
        "13. CMU (Tollo) unfolded, folded or unpacked ASCII",
        "14. Emory U. (Pelqa) Folded ASCII",
        "15. Vermont (Kerostiven) unfolded ASCII sawtooth",
        "16. Monash U. (Drummel) ASCII folded or unfolded",
        "17. EG&G Maestro ASCII (Print to File) PHA",
    };
    formatWindow(rows, 55, 9, 5, 62, 21, 70, 23, "Data Load Format", SWITCH.INFTYP);
}

void FILOOP() {
    static constexpr std::array<const char*, kOutFormats> rows = {
        "TAV Binary",
        "TAV ASCII",
        "Y  ASCII,  counts",
        "XY ASCII, (channel, counts)",
        "XY ASCII, (Vel. [mm/s], Abs. [%])",
    };
    formatWindow(rows, 33, 20, 11, 40, 9, 59, 17, "Data Save Format", SWITCH.OUTTYP);
}

void SAVELIST() {
    static Arr1<FText<kSpNameLen>, kMaxSpec> names;  // scratch of one call (static for its size)
    auto& s = SPCLST;
    if (s.NSPEC <= 0) {
        ERRMSG("~Error~:  Nothing on LIST to save!");
        return;
    }
    FText<kNameLen> name;
    int4 len = 0;
    GETFIL("Enter a filename for LIST Save: ", true, name, len);
    if (len == 0) return;
    const int n = std::min(s.NSPEC, kMaxSpec);
    for (int i = 1; i <= n; ++i) {
        s.SPCOMM(6, i) = "listname = " + s.SPNAME(i).trimmed();
        names(i) = s.SPNAME(i);
    }
    names(1) = name;
    int4 nw = 0, ierr = 0;
    BINIO(FView1<FText<kSpNameLen>>(&names(1), kMaxSpec), IOUNIT.IUNIT, 1, n, listComm(1),
          listIhdr(1), listRhdr(1), listValues(1), nw, ierr);
    if (ierr != 0) ERRMSG("~Error~:  Could not save list!");
}

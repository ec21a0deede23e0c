#include "shellkit/pspm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "runtime/boundedfile.h"
#include "runtime/livefiles.h"
#include "runtime/ownfile.h"
#include "runtime/recio.h"
#include "runtime/workfile.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/ztext.h"
#include "shellkit/fipath.h"
#include "shellkit/geti.h"
#include "shellkit/intprn.h"
#include "shellkit/message.h"
#include "shellkit/opntxt.h"
#include "shellkit/plotmsg.h"
#include "shellkit/psfile.h"
#include "shellkit/scldat.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "shellkit/screens.h"
#include "blocks/spclst.h"

namespace fs = std::filesystem;

PsdlgBlock PSDLG;

void resetPsdlg() { PSDLG = PsdlgBlock{}; }

namespace {


constexpr int kEsc = 27;

// Ends the dialog early: Esc at a question.
struct EscEnd {};

// The output name as typed; the target, the file the finished plot becomes
// (the output file itself, or for a printer port a new file of this run in
// the temporary directory that is handed to the printer); and the file the
// plot is built in: for an output file a work file beside the target renamed
// over it when the plot is complete (or ended with Esc), so that a failed
// write leaves an older file of that name whole; for a printer port the
// printer's file itself, which belongs to this run from the start.
std::string typedName() { return std::string(trimRight(PSDLG.PLOT.NAME.view())); }
std::string outName() {
    if (PSDLG.PRINTER) return PSDLG.TARGET;
    return PSDLG.DONE ? PSDLG.WORK.target : PSDLG.WORK.path;
}

// The printer's file: zorva_psplot_<pid>.ps in the temporary directory, made
// new with O_EXCL (never through a link, never over a file that was there);
// a taken name is passed over for zorva_psplot_<pid>_<n>.ps.  It is listed
// as a file of this run at once.  False, the message naming the file, when
// none can be made.
bool makePrinterFile() {
    const std::string base = tempDirectory() + "zorva_psplot_" + std::to_string(::getpid());
    int err = 0;
    for (int n = 0; n < 100; ++n) {
        PSDLG.TARGET = base + (n == 0 ? std::string() : "_" + std::to_string(n)) + ".ps";
        const int fd = ownFileCreate(PSDLG.TARGET, err);
        if (fd >= 0) {
            ::close(fd);
            liveFileAdd(PSDLG.TARGET);
            PSDLG.MADE = true;
            PSDLG.DONE = false;
            return true;
        }
        if (err != EEXIST) break;
    }
    plotErrmsg("Could not make the temporary file " + PSDLG.TARGET + " for the printer: " +
               std::strerror(err));
    PSDLG.TARGET.clear();
    return false;
}

// A new empty work file for the target; false when none can be made.
bool makeWork() {
    if (PSDLG.PRINTER) return makePrinterFile();
    int err = 0;
    const int fd = workFileCreate(PSDLG.TARGET, PSDLG.WORK, err);
    if (fd < 0) return false;
    ::close(fd);
    PSDLG.TARGET = PSDLG.WORK.target;  // snapshots go beside the file the name leads to
    PSDLG.DONE = false;
    return true;
}

// The work file becomes the target; false (the work file deleted) when
// that fails.
bool commitWork() {
    if (PSDLG.PRINTER) {
        if (PSDLG.MADE) PSDLG.DONE = true;
        return PSDLG.DONE;
    }
    if (PSDLG.WORK.path.empty()) return PSDLG.DONE;
    if (workFileCommit(PSDLG.WORK) != 0) return false;
    PSDLG.DONE = true;
    return true;
}

void dropWork() { workFileDiscard(PSDLG.WORK); }

// "tmp" + NN + "_" + the output name, beside the output file.
std::string tempName(int piece) {
    const fs::path out(PSDLG.TARGET);
    std::string nn = std::to_string(piece);
    if (nn.size() < 2) nn = "0" + nn;
    return (out.parent_path() / ("tmp" + nn + "_" + out.filename().string())).string();
}

// The snapshot of PIECE this run made (its planned name before it is made).
std::string snapName(int piece) {
    const auto p = std::size_t(piece);
    return p < PSDLG.SNAPS.size() && !PSDLG.SNAPS[p].empty() ? PSDLG.SNAPS[p] : tempName(piece);
}

// Copies FROM over TO, a file of this run (the work file or the printer's
// file): emptied and written, never through a link.
bool copyFile(const std::string& from, const std::string& to) {
    const int fd = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int err = 0;
    bool ok = ownFileCopyInto(from, fd, err);
    if (::close(fd) != 0) ok = false;
    return ok;
}

// Strikes T off the snapshots of this run.
void unlistTemp(const std::string& t) {
    PSDLG.TEMPS.erase(std::remove(PSDLG.TEMPS.begin(), PSDLG.TEMPS.end(), t), PSDLG.TEMPS.end());
    liveFileRemove(t);
}

// A new snapshot file for PIECE, open for writing; -1 (ERR the reason) when
// none can be made.  Snapshots are only ever made new (O_EXCL): the name
// "tmpNN_<name>" when it is free (a snapshot of this run under that name is
// deleted and made again), and when anything else has it (a file of the
// user's, a link) that is left alone and the snapshot gets a name of its
// own, "tmpNN_XXXXXX_<name>".  The snapshot is listed as a file of this run
// (deleted at the end, or by a signal that ends the program).
int newSnapshot(int piece, int& err) {
    const auto p = std::size_t(piece);
    if (PSDLG.SNAPS.size() <= p) PSDLG.SNAPS.resize(p + 1);
    std::string& made = PSDLG.SNAPS[p];
    if (!made.empty()) {
        ::unlink(made.c_str());
        unlistTemp(made);
        made.clear();
    }
    std::string t = tempName(piece);
    int fd = ownFileCreate(t, err);
    if (fd < 0 && err == EEXIST) {
        const fs::path out(PSDLG.TARGET);
        const std::string lead = fs::path(t).filename().string().substr(0, 6);  // "tmpNN_"
        std::string dir = out.parent_path().string();
        if (!dir.empty()) dir += '/';
        fd = ownFileCreateUnique(dir, lead, "_" + out.filename().string(), t, err);
    }
    if (fd < 0) return -1;
    made = t;
    PSDLG.TEMPS.push_back(t);
    liveFileAdd(t);
    return fd;
}

// Writes DATA (or the whole of the file FROM) as a new snapshot of PIECE;
// false when it could not be made or written.
bool writeSnapshot(int piece, std::string_view data, const std::string* from = nullptr) {
    int err = 0;
    const int fd = newSnapshot(piece, err);
    if (fd < 0) return false;
    bool ok = from ? ownFileCopyInto(*from, fd, err) : ownFileWriteAll(fd, data, err);
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool snapshot(const std::string& from, int piece) { return writeSnapshot(piece, {}, &from); }

void deleteTemps() {
    for (const std::string& t : PSDLG.TEMPS) {
        ::unlink(t.c_str());
        liveFileRemove(t);
    }
}

// The prolog (its text, read before anything was written) followed by the
// header piece, as piece 00.
bool joinProlog(const std::string& prolog) {
    std::ifstream b(outName(), std::ios::binary);
    if (!b) return false;
    std::ostringstream o;
    o << prolog;
    o << b.rdbuf();
    return bool(o) && writeSnapshot(0, o.str());
}

bool onPath(const std::string& prog) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (dir.empty()) dir = ".";
        if (::access((dir + "/" + prog).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Installed by psSetViewerHook (tests), like the function tables of the map.
void (*gViewerHook)(const std::string&) = nullptr;

// Shows FILE in the viewer: the snapshot of the plot so far during the
// dialogue, the finished plot file at its end.
void view(const std::string& file) {
    if (gViewerHook)
        gViewerHook(file);
    else
        psRunViewer(file, PSDLG.PRINTER ? file : typedName());
}

// The next question at column 1 of the row below the cursor; the field
// follows it on the same row.
void question(std::string_view q) {
    const int row = std::min(ZTextCursorQuery(2) + 1, TXTSCR.ROWS > 0 ? TXTSCR.ROWS : 25);
    ZTextWriteAt(1, row, q);
}
// A two-row question.
void question2(std::string_view q1, std::string_view q2) {
    question(q1);
    question(q2);
}
void checkEsc(int key) {
    if (key == kEsc) throw EscEnd{};
}
void askL(std::string_view q, bool& v) {
    question(q);
    int key = 0;
    GETL(0, 0, v, "Y", "N", key, false);
    checkEsc(key);
}
void askR(std::string_view q, real& v) {
    question(q);
    int key = 0;
    GETR(0, 0, v, key, false);
    checkEsc(key);
}
void askI(int& v) {
    int key = 0;
    GETI(0, 0, v, key, false);
    checkEsc(key);
}
// A yes/no question two rows below the cursor, default No.
bool askYesNo2(std::string_view q) {
    ZTextCursorMove(1, ZTextCursorQuery(2) + 1);
    bool v = false;
    askL(q, v);
    return v;
}

// Writes a piece on unit 5 (opened for appending); false when a write failed.
template <class F>
bool appendPiece(F write) {
    if (ioOpen(kPsUnit, outName(), FileStatus::kUnknown, FileAccess::kAppend) != 0) return false;
    const int st = write();
    const int cl = ioClose(kPsUnit);
    return st == 0 && cl == 0;
}

void writeFailed() {
    dropWork();
    std::error_code ec;
    plotErrmsg("Error writing the plot file " + typedName() +
               (!PSDLG.PRINTER && fs::exists(PSDLG.TARGET, ec) ? "; the old file is kept" : ""));
}

// The finished plot to the default printer (PostScript as it is).  When
// `lp` is missing or fails, the page is kept and the message says where.
void toPrinter() {
    (void)ZLibErrorQuery(1);  // a stale error is not this command's
    const std::string w = outName();
    ZOsRunArgs({"lp", "-o", "raw", "--", w});
    if (ZLibErrorQuery(1) == 13) {
        PSDLG.PRINTERKEPT = true;
        plotErrmsg("Error printing! The plot is kept in " + w);
    }
}

// The references of the first spectrum; a flat or empty spectrum gets unit
// spans so that no position divides by zero.
void takeReferences(int n, real ymin, real ymax, real xmin, real xmax) {
    PsPlot& P = PSDLG.PLOT;
    P.NFIRST = n;
    P.XMIN = xmin;
    P.XMAX = xmax;
    P.XSPAN = xmax - xmin;
    if (!(P.XSPAN > 0.0f) || !std::isfinite(P.XSPAN)) P.XSPAN = 1.0f;
    const real sp1 = std::isfinite(PSDLG.SPEC.SP(1)) ? PSDLG.SPEC.SP(1) : 0.0f;
    P.YLOW = ymin - sp1;
    P.YHIGH = ymax + sp1;
    P.YSPAN = P.YHIGH - P.YLOW;
    if (!(P.YSPAN > 0.0f) || !std::isfinite(P.YSPAN)) P.YSPAN = 1.0f;
    psTicks(std::fabs(ymin), P.NT, P.STEP);
}

// One spectrum cycle up to its closed section; false when a write failed.
bool spectrumCycle(int cnt, int& first, bool& scaleFirst) {
    PsPlot& P = PSDLG.PLOT;
    PsSpectrum& S = PSDLG.SPEC;
    ZTextCursorRestore();
    const int top = ZTextCursorQuery(2);
    ZTextAreaClear(1, top, TXTSCR.COLUMNS, TXTSCR.ROWS);
    const int isp = CHUSPC("SPECTRA");
    if (isp <= 0 || isp > SPCLST.NSPEC) throw EscEnd{};
    if (first == 0) first = isp;
    S.isp = isp;
    S.colour = 0;
    S.symbol = 0;
    NORMAL();
    ZTextCursorMove(1, top);
    do {
        question2("Plotting Symbol:   0=vbar; 1=cross;  2=line; 3=open circle; 4=closed circle;",
                  "5=open square; 6=closed square; 7=dashed line : ");
        askI(S.symbol);
    } while (S.symbol < 0 || S.symbol > 7);
    do {
        NORMAL();
        ZTextAreaClear(1, top + 1, TXTSCR.COLUMNS, top + 2);
        ZTextCursorMove(1, top);
        question2("Set Color: 0=Black; 1=Blue; 2=Red;  3=Green; 4=Brown; 5=Gold; 6=Orange;     ",
                  " 7=Cadet; 8=Turquoise; 9=Violet   : ");
        askI(S.colour);
    } while (S.colour < 0 || S.colour > 9);
    if (isp != first)
        askL("Scale to % Absorption scale of 1st spectrum (like SSUB) [Y/N] ?", scaleFirst);
    S.n = cnt;
    bool ok = true;
    if (!appendPiece([&] { return psWriteIdent(kPsUnit, S); })) ok = false;
    if (S.n == 1) {
        bool channels = SWITCH.XSCALE == 1;
        askL("Plot by Channel numbers    (Y/N) ? ", channels);
        P.XS = channels ? 1 : 2;
    }
    S.ypos = P.DY + P.Y0DATA - P.Y0AXIS;
    askR("Enter position above bottom axis of highest data [inches]  :  ", S.ypos);
    real w = 1.0f;
    if (S.n == 1) {
        S.showScale = true;
    } else {
        S.showScale = false;
        if (!P.STANDARD) askL("Show absorption scale   (Y/N) ? ", S.showScale);
        askR("Weighting factor (>0=area, <0=height)  :  ", w);
    }
    if (!appendPiece([&] { return psWriteWeight(kPsUnit, w); })) ok = false;
    if (!P.STANDARD) {
        FText<40> label;
        question("Label for this spectrum:  ");
        int key = 0;
        GETS(0, 0, label, 40, key, false);
        checkEsc(key);
        if (!appendPiece([&] { return psWriteLabel(kPsUnit, label); })) ok = false;
    }
    if (!appendPiece([&] { return psWriteNames(kPsUnit, isp); })) ok = false;

    const int n = std::clamp(int(SPCLST.IHDR(1, isp)), 0, kMaxChan);
    const int hdr = scaleFirst ? first : isp;
    SCLDAT(SPCLST.IHDR(10, isp), n, FView1<const real>(&SPCLST.VEL(1, isp), kMaxChan),
           FView1<const real>(&SPCLST.Y(1, isp), kMaxChan),
           FView1<const real>(&SPCLST.SIG(1, isp), kMaxChan),
           FView1<const bool>(&SPCLST.MASK(1, isp), kMaxChan),
           FView1<const real>(&SPCLST.RHDR(1, hdr), kHdrLen), P.XS, 2,
           FView1<real>(S.XP.data(), kMaxChan), FView1<real>(S.YP.data(), kMaxChan),
           FView1<real>(S.SP.data(), kMaxChan), FView1<bool>(PSDLG.MP.data(), kMaxChan));
    S.np = n;
    real ymin = 0.0f, ymax = 0.0f, xmin = 0.0f, xmax = 1.0f;
    if (!finiteRange(FView1<const real>(S.YP.data(), kMaxChan), n, ymin, ymax)) ymin = ymax = 0.0f;
    if (!finiteRange(FView1<const real>(S.XP.data(), kMaxChan), n, xmin, xmax)) {
        xmin = 0.0f;
        xmax = 1.0f;
    }
    if (S.n == 1) takeReferences(n, ymin, ymax, xmin, xmax);
    if (w <= 0.0f) {
        const real sp1 = std::isfinite(S.SP(1)) ? S.SP(1) : 0.0f;
        w = ymin == 0.0f ? 0.0f : -w * (sp1 + P.YLOW) / ymin;
    }
    S.w = w;
    if (!appendPiece([&] { return psWriteBody(kPsUnit, P, S); })) ok = false;
    return ok;
}

void dialogAndFile() {
    PsPlot& P = PSDLG.PLOT;
    P = PsPlot{};
    NORMAL();
    ZTextWriteAt(1, 1, "Mossbauer PostScript Plot");
    const std::string_view configured = trimRight(CFGPTH.POSTSCRIPT.view());
    P.NAME = configured.substr(0, 40);
    question("Output to:  ");
    int key = 0;
    GETS(0, 0, P.NAME, 40, key, false);
    if (key == kEsc || typedName().empty()) return;
    // The gate of typed names: as typed (a leading "~" as the shells read
    // it) or refused, nothing written.  A configured name longer than the
    // field is proposed cut: kept so, it would name another file, and it
    // counts as typed past the field.
    const int cut = int(configured.size()) - 40;
    const bool keptCut = cut > 0 && typedName() == trimRight(configured.substr(0, 40));
    const TypedName t = typedFileName(P.NAME.view(), getsDroppedChars(),
                                      getsCutChars() + (keptCut ? cut : 0), P.NAME.len(),
                                      PATH_MAX - 1);
    if (!t.why.empty()) {
        plotErrmsg(t.why);
        return;
    }
    PSDLG.PRINTER = isPrinterPort(typedName());
    if (!PSDLG.PRINTER)  // the printer's file is made with the plot
        PSDLG.TARGET = t.name;
    P.RESET = true;
    askL("Reset printer before & after plot (Y/N) ? ", P.RESET);
    P.STANDARD = true;
    askL("Standard plot              (Y/N) ? ", P.STANDARD);
    P.FILECMT = true;
    if (!P.STANDARD) askL("Print filename and comment (Y/N) ? ", P.FILECMT);
    P.PARAMS = SWITCH.HAVEPAR;
    if (SWITCH.HAVEPAR) askL("Print current parameters   (Y/N) ? ", P.PARAMS);
    P.LANDSCAPE = true;
    if (!P.STANDARD) {
        askL("Landscape orientation      (Y/N) ? ", P.LANDSCAPE);
        P.AX = 8.0f;
        askR("Enter horizontal size of axes [inches] :  ", P.AX);
        P.AY = 5.5f;
        askR("Enter vertical size of axes   [inches] :  ", P.AY);
        P.DX = 7.6f;
        askR("Enter horizontal size of data [inches] :  ", P.DX);
        P.DY = 5.1f;
        askR("Enter vertical size of data   [inches] :  ", P.DY);
    }
    ZTextCursorMove(1, ZTextCursorQuery(2) + 2);
    ZTextCursorSave();
    psGeometry(P);

    // The prolog must be there before anything is written: a regular file
    // within kPrologMaxBytes (a FIFO or a device is never waited for or read
    // without end).
    const std::string prologName(trimRight(CFGPTH.PSINIT.view()));
    std::string prolog;
    const std::string problem = readRegularFile(prologName, kPrologMaxBytes, prolog);
    if (!problem.empty()) {
        plotErrmsg("Unable to open file " + prologName + (problem == "not found" ? "" : ": " + problem));
        return;
    }
    // Header piece, then the prolog put in front of it as piece 00.
    if (!makeWork()) {
        if (!PSDLG.PRINTER) writeFailed();  // (the printer's file: said by makePrinterFile)
        return;
    }
    // (The printer's file, new and empty, is written as it is.)
    bool ok = ioOpen(kPsUnit, outName(),
                     PSDLG.PRINTER ? FileStatus::kUnknown : FileStatus::kReplace) == 0;
    if (ok) {
        const int st = psWriteHeader(kPsUnit, P);
        ok = ioClose(kPsUnit, st == 0 ? CloseMode::kKeep : CloseMode::kDelete) == 0 && st == 0;
    }
    if (!ok || !joinProlog(prolog)) {
        writeFailed();
        return;
    }
    for (;;) {  // set-up piece; a plot whose only spectrum is removed starts here again
        if (!copyFile(snapName(0), outName()) ||
            !appendPiece([&] { return psWriteSetup(kPsUnit, P); })) {
            writeFailed();
            return;
        }
        int first = 0;
        bool scaleFirst = true;
        int cnt = 0;
        bool restart = false;
        bool more = true;
        while (more) {
            ++cnt;
            if (!spectrumCycle(cnt, first, scaleFirst) || !snapshot(outName(), cnt)) {
                writeFailed();
                return;
            }
            for (;;) {  // show the latest snapshot; take spectra back on request
                if (!copyFile(snapName(cnt), outName())) {  // else the plot keeps what was taken back
                    writeFailed();
                    return;
                }
                view(snapName(cnt));
                if (!askYesNo2("Remove last spectrum (Y/N) ? ")) break;
                if (cnt == 1) {
                    restart = true;
                    break;
                }
                --cnt;
            }
            if (restart) break;
            if (cnt >= kPsMaxSpectra) {
                plotErrmsg("A plot holds at most 19 spectra.");
                more = false;
            } else {
                more = askYesNo2("Add another spectrum (Y/N) ? ");
            }
        }
        if (!restart) break;
    }
    if (!appendPiece([&] {
            int st = P.PARAMS ? psWriteParams(kPsUnit) : 0;
            const int t = psWriteTrailer(kPsUnit, P);
            return st != 0 ? st : t;
        })) {
        writeFailed();
        return;
    }
    if (!commitWork()) {
        writeFailed();
        return;
    }
    ZScreenClear();
    view(outName());
    ZTextWriteAt(1, 1, "Copying to the printer, please wait...");
    if (PSDLG.PRINTER) toPrinter();
}

}  // namespace

const std::vector<std::string>& psTemporaryFiles() { return PSDLG.TEMPS; }

void psSetViewerHook(void (*hook)(const std::string& file)) { gViewerHook = hook; }

void psRunViewer(const std::string& file, const std::string& shown) {
    if (!onPath("gv")) {
        plotErrmsg("PostScript viewer gv not found; the plot is written to " +
                   (shown.empty() ? file : shown));
        return;
    }
    // A name beginning with '-' is not taken for an option.
    ZOsRunArgs({"gv", file.front() == '-' ? "./" + file : file});
}

void PSPM() {
    resetPsdlg();  // each dialogue starts afresh
    try {
        dialogAndFile();
    } catch (const EscEnd&) {
        // The file keeps what has been written; nothing is shown.
        if (ioConnected(kPsUnit)) ioClose(kPsUnit);
        if (!commitWork()) writeFailed();
    } catch (...) {
        if (ioConnected(kPsUnit)) ioClose(kPsUnit);
        dropWork();
        deleteTemps();
        if (PSDLG.MADE) {
            ::unlink(PSDLG.TARGET.c_str());
            liveFileRemove(PSDLG.TARGET);
        }
        throw;
    }
    if (ioConnected(kPsUnit)) ioClose(kPsUnit);
    dropWork();  // a work file left by a failure
    deleteTemps();
    if (PSDLG.MADE && !PSDLG.PRINTERKEPT)  // the printer's file is a file of this run too
        ::unlink(PSDLG.TARGET.c_str());
    if (PSDLG.MADE) liveFileRemove(PSDLG.TARGET);  // deleted, or kept for the user
}

void PLOT(int MODE) {
    if (MODE != 2) return;
    if (SPCLST.NSPEC == 0) {
        plotErrmsg("There are no spectra to plot!");
        return;
    }
    bool ok = true;
    CHKPRN(CFGPTH.POSTSCRIPT.view(), ok);
    ENDGR();
    ZScreenClear();
    PSPM();
    INTGRA();
}

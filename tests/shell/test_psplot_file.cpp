// Custom PostScript plot: page geometry, tick table, escaping, the records of
// a spectrum section, and whole dialog runs on the headless host whose files
// Ghostscript renders; temporary copies and the viewer.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "blocks/parvec.h"
#include "plotfix.h"
#include "runtime/recio.h"
#include "shellkit/plotmsg.h"
#include "shellkit/psfile.h"
#include "shellkit/pspm.h"
#include "shell/topmnu.h"
#include "shell/zorva4.h"
#include "shell_fixture.h"
#include "tests/shellquote.h"
#include "../plantlink.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> gMsgs;
std::vector<std::string> gViews;  // the files shown, with their contents
void recordView(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    gViews.push_back(s.str());
}
void collect(std::string_view t, bool error) {
    if (error) gMsgs.emplace_back(t);
}
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}
std::string artefacts() {
    const char* b = std::getenv("ZORVA_BINARY_DIR");
    const fs::path d = fs::path(b ? b : ".") / "artefacts";
    fs::create_directories(d);
    return d.string();
}
// Renders FILE with Ghostscript into PNG; true when gs ran without error.
bool renders(const fs::path& file, const std::string& png, std::string& log) {
    const fs::path out = file.parent_path() / "gs.log";
    const std::string cmd = "gs -dSAFER -dBATCH -dNOPAUSE -r50 -sDEVICE=png16m -sOutputFile=" +
                            shq(png) + " " + shq(file.string()) + " > " + shq(out.string()) + " 2>&1";
    const int rc = std::system(cmd.c_str());
    log = slurp(out);
    return rc == 0 && log.find("Error") == std::string::npos;
}

// The box round everything FILE draws, by Ghostscript's bbox device.
std::vector<int> markedBox(const fs::path& file) {
    const fs::path out = file.parent_path() / "bbox.log";
    const std::string cmd = "gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + shq(file.string()) +
                            " > " + shq(out.string()) + " 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    std::istringstream in(slurp(out));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("%%BoundingBox:", 0) != 0) continue;
        std::istringstream ss(line.substr(14));
        std::vector<int> box(4);
        for (int& v : box) ss >> v;
        return box;
    }
    return {};
}

// A list entry: an absorption spectrum of two lines, velocity axis +-10.5 mm/s.
void makeSpectrum(int k, real depth, int n, const char* name, const char* comment) {
    auto& s = SPCLST;
    for (int i = 1; i <= n; ++i) {
        const real v = -10.5f + 21.0f * real(i - 1) / real(n - 1);
        const real l1 = 1.0f / (1.0f + std::pow((v - 1.0f) / 0.15f, 2.0f));
        const real l2 = 1.0f / (1.0f + std::pow((v + 0.8f) / 0.15f, 2.0f));
        s.VEL(i, k) = v;
        s.Y(i, k) = -depth * (l1 + l2) / 100.0f + 0.0004f * std::sin(real(i));
        s.SIG(i, k) = 0.0004f;
        s.MASK(i, k) = i != 3;
    }
    for (int j = 1; j <= kHdrLen; ++j) {
        s.RHDR(j, k) = 0.0f;
        s.IHDR(j, k) = 0;
    }
    s.RHDR(1, k) = 0.0f;
    s.RHDR(2, k) = 4.2f;
    s.RHDR(3, k) = 1.0f;
    s.RHDR(4, k) = 1.0f;
    s.RHDR(7, k) = 21.0f / real(n - 1);
    s.IHDR(1, k) = n;
    s.IHDR(10, k) = 1;
    s.SPNAME(k) = name;
    s.SPCOMM(1, k) = comment;
    s.SPCOMM(2, k) = "second (line)";
}
}  // namespace

TEST(PsGeometry, BoundingBoxesOfTheTable) {
    struct Case {
        bool landscape, filecmt, params;
        real ax, ay, dx, dy;
        int box[4];
    };
    const Case cases[] = {
        {true, true, false, 8.0f, 5.5f, 7.6f, 5.1f, {43, 43, 520, 756}},
        {true, true, true, 8.0f, 5.5f, 7.6f, 5.1f, {43, 0, 612, 756}},
        {true, false, false, 8.0f, 5.5f, 7.6f, 5.1f, {81, 130, 520, 756}},
        {false, false, false, 8.0f, 5.5f, 7.6f, 5.1f, {4, 227, 632, 668}},
        {false, true, false, 8.0f, 5.5f, 7.6f, 5.1f, {4, 227, 632, 763}},
        {false, false, true, 8.0f, 5.5f, 7.6f, 5.1f, {0, 0, 632, 676}},
    };
    for (const Case& c : cases) {
        PsPlot p;
        p.LANDSCAPE = c.landscape;
        p.FILECMT = c.filecmt;
        p.PARAMS = c.params;
        p.AX = c.ax;
        p.AY = c.ay;
        p.DX = c.dx;
        p.DY = c.dy;
        psGeometry(p);
        EXPECT_EQ((std::vector<int>{p.LLX, p.LLY, p.URX, p.URY}),
                  (std::vector<int>(c.box, c.box + 4)))
            << c.landscape << c.filecmt << c.params;
    }
    PsPlot p;
    p.LANDSCAPE = false;
    psGeometry(p);
    EXPECT_FLOAT_EQ(p.X0AXIS, 0.25f);
    EXPECT_FLOAT_EQ(p.Y0AXIS, 3.25f);
    PsPlot s;
    psGeometry(s);
    EXPECT_NEAR(s.DY + s.Y0DATA - s.Y0AXIS, 5.3f, 1e-6f);  // default position of a standard plot
}

TEST(PsGeometry, TickTableIsStrict) {
    const struct {
        real y;
        int nt;
        real step;
    } cases[] = {{3.2f, 6, 0.5f},  {3.0f, 5, 0.5f}, {25.0f, 4, 5.0f}, {0.1f, 1, 0.05f},
                 {0.0f, 1, 0.05f}, {1.5f, 7, 0.2f}, {0.65f, 3, 0.2f}, {20.0f, 5, 3.0f}};
    for (const auto& c : cases) {
        int nt = 0;
        real step = 0.0f;
        psTicks(c.y, nt, step);
        EXPECT_EQ(nt, c.nt) << c.y;
        EXPECT_FLOAT_EQ(step, c.step) << c.y;
    }
}

TEST(PsGeometry, CommentEscaping) {
    EXPECT_EQ(psEscapeComment("a (b) c   "), "a \\(b\\) c" + std::string(77, ' '));
    EXPECT_EQ(psEscapeComment(""), std::string(86, ' '));
    // 72 characters with 20 parentheses: what fits in 86, never half an escape.
    const std::string many = std::string(52, 'x') + std::string(20, ')');
    const std::string e = psEscapeComment(many);
    EXPECT_EQ(e.size(), 86u);
    EXPECT_EQ(e.substr(0, 52), std::string(52, 'x'));
    EXPECT_EQ(e.substr(52), [] {
        std::string t;
        for (int i = 0; i < 17; ++i) t += "\\)";
        return t;
    }());
}

class PsRecords : public ShellTest {
protected:
    std::string written(const std::function<int(int)>& f) {
        EXPECT_EQ(ioOpen(kPsUnit, "rec.ps", FileStatus::kReplace), 0);
        EXPECT_EQ(f(kPsUnit), 0);
        EXPECT_EQ(ioClose(kPsUnit), 0);
        return slurp(dir / "rec.ps");
    }
};

TEST_F(PsRecords, AxesOfTheFirstSpectrum) {
    PsPlot p;
    psGeometry(p);
    PsSpectrum s;
    s.n = 1;
    s.np = 3;
    for (int i = 1; i <= 3; ++i) {
        s.XP(i) = real(i);
        s.YP(i) = -real(i);
        s.SP(i) = 0.1f;
    }
    s.ypos = 5.3f;
    // Velocity -10.5..10.5: ticks -9..9, labels at the even values.
    p.XS = 2;
    p.XMIN = -10.5f;
    p.XSPAN = 21.0f;
    p.YLOW = -3.3f;
    p.YSPAN = 3.4f;
    psTicks(3.2f, p.NT, p.STEP);
    std::string t = written([&](int u) { return psWriteBody(u, p, s); });
    EXPECT_EQ(count(t, " xtic"), 19);
    EXPECT_EQ(count(t, " xlabvel"), 9);
    EXPECT_NE(t.find("          -8 "), std::string::npos);
    EXPECT_EQ(count(t, " ylababs"), count(t, " ytic"));
    EXPECT_EQ(count(t, " ylababs"), 7);  // 0.0 .. 3.0 in 0.5 steps, all inside the box
    EXPECT_EQ(count(t, "showabslabel"), 1);
    EXPECT_EQ(count(t, " vbar"), 3);
    EXPECT_EQ(count(t, "print_header"), 1);
    EXPECT_EQ(count(t, "showlabel"), 0);
    // Channel axis of a 512-channel first spectrum: 52 ticks, 1 to 511.
    p.XS = 1;
    p.NFIRST = 512;
    p.XMIN = 1.0f;
    p.XSPAN = 511.0f;
    t = written([&](int u) { return psWriteBody(u, p, s); });
    EXPECT_EQ(count(t, " xtic"), 52);
    EXPECT_EQ(count(t, " xlabch#"), 52);
    EXPECT_NE(t.find("         511"), std::string::npos);
    EXPECT_EQ(t.find("         521"), std::string::npos);
    // A later spectrum with its scale: two ticks, the label shows STEP.
    s.n = 2;
    s.showScale = true;
    s.w = 2.0f;
    t = written([&](int u) { return psWriteBody(u, p, s); });
    EXPECT_EQ(count(t, " ytic"), 2);
    EXPECT_EQ(count(t, " xtic"), 0);
    EXPECT_NE(t.find("  0.5000000    "), std::string::npos);
    // Points that are not numbers are left out, the rest written.
    s.YP(2) = std::nanf("");
    t = written([&](int u) { return psWriteBody(u, p, s); });
    EXPECT_EQ(count(t, " vbar"), 2);
    EXPECT_EQ(t.find("NaN"), std::string::npos);
}

TEST_F(PsRecords, ParameterSectionNumbersAlwaysReadBack) {
    resetParvec();
    PARTAB.GLOINT(1, 1) = 4;
    PARTAB.GLOINT(3, 1) = 2;
    PARTAB.GLOINT(4, 1) = 1;
    PARTAB.GLOINM(3, 1) = "NSUB";
    PARTAB.GLOINM(4, 1) = "odd)name";
    PARVEC.PVNUM = 2;
    PARVEC.PVNAME(1) = "BASE";
    PARVEC.PVVAL(1) = 2345678.0f;  // too wide for F10.4
    PARVEC.PVNAME(2) = "DEQ";
    PARVEC.PVVAL(2) = 1.25f;
    const std::string t = written([](int u) { return psWriteParams(u); });
    EXPECT_NE(t.find("( NSUB       )\n"), std::string::npos);
    EXPECT_NE(t.find("( odd\\)name   )\n"), std::string::npos);
    EXPECT_NE(t.find("( ---------- )\n"), std::string::npos);
    EXPECT_NE(t.find("    2\n    1\n    0\n"), std::string::npos);
    EXPECT_NE(t.find("    1.2500\n"), std::string::npos);
    EXPECT_EQ(t.find('*'), std::string::npos);
    EXPECT_NE(t.find("2.3457E+06"), std::string::npos);
    EXPECT_EQ(t.rfind("/efg1 [ ", 0), 0u);
    EXPECT_NE(t.find("  0.000  0.000  0.000  0.000  0.000  0.000 ] def"), std::string::npos);
}

// Whole runs of the dialog.
class PsDialog : public ShellKeys {
protected:
    std::string oldPath;
    void SetUp() override {
        ShellKeys::SetUp();
        gMsgs.clear();
        gViews.clear();
        plotSetMessageHook(collect);
        psSetViewerHook(recordView);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        fs::create_directories(dir / "bin");
        // The viewer keeps a copy of every file it is shown.
        std::ofstream(dir / "bin" / "gv")
            << "#!/bin/sh\nn=$(ls " << shq(dir.string()) << " | grep -c '^view_')\n"
            << "cp \"$1\" " << shq(dir.string()) << "/view_$n.ps\n";
        fs::permissions(dir / "bin" / "gv", fs::perms::owner_all);
        ::setenv("PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        plotSetMessageHook(nullptr);
        psSetViewerHook(nullptr);
        ShellKeys::TearDown();
    }
    void start() {
        startScreens();
        CFGPTH.PSINIT = (plotfix::sourceDir() + "/data/PSINIT.QOR").c_str();
        CFGPTH.POSTSCRIPT = "plot.ps";
        SWITCH.XSCALE = 2;
        makeSpectrum(1, 3.2f, 256, "fe_foil.dat", "Foil at (4.2 K)");
        makeSpectrum(2, 1.5f, 512, "sample.dat", "Sample");
        SPCLST.NSPEC = 2;
        SPCLST.ICUR = 1;
    }
    static int views() { return int(gViews.size()); }
    std::vector<std::string> tmpFiles() const {
        std::vector<std::string> v;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("tmp", 0) == 0)
                v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(PsDialog, StandardPlotOfTwoSpectraRendersWithGhostscript) {
    start();
    std::ofstream(dir / "tmp01_other.ps") << "not ours\n";
    // Name, reset, standard; spectrum 1: chooser, symbol, colour, channel axis,
    // position, remove?, add?; spectrum 2 (channels ignored: the axis is the
    // first's): chooser, symbol 3, colour 2, scale to first, position 2.5,
    // weight -1 (height), remove?, add? no.
    press({13,  13, 13,                     //
           13,  13, 13,  13, 13,  13, 'y',  //
           129, 13, '3', 13, '2', 13, 13,  '2', '.', '5', 13, '-', '1', 13, 13, 13});
    PLOT(2);
    const std::string f = slurp(dir / "plot.ps");
    const std::string prolog = slurp(plotfix::sourceDir() + "/data/PSINIT.QOR");
    ASSERT_EQ(f.rfind(prolog, 0), 0u) << "the prolog stands first";
    const std::string body = f.substr(prolog.size());
    EXPECT_EQ(body.rfind(" \x04\n%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: ", 0), 0u);
    EXPECT_NE(body.find("\n%%Title: plot.ps\n"), std::string::npos);
    EXPECT_NE(body.find("\n%%BoundingBox:    43   43  520  756\n"), std::string::npos);
    {
        const std::size_t p = body.find("\n%%CreationDate: ");
        ASSERT_NE(p, std::string::npos);
        const std::string d = body.substr(p + 17, body.find('\n', p + 1) - p - 17);
        const std::string shape = "99/99/99 at 99:99:99";
        ASSERT_EQ(d.size(), shape.size()) << d;
        for (std::size_t i = 0; i < d.size(); ++i)
            EXPECT_TRUE(shape[i] == '9' ? std::isdigit(static_cast<unsigned char>(d[i])) != 0
                                        : d[i] == shape[i])
                << d;
    }
    EXPECT_NE(body.find("\n%%DocumentFonts: Times-Roman \n"), std::string::npos);
    EXPECT_NE(body.find("\n landscape\n"), std::string::npos);
    EXPECT_NE(body.find("\n stdplot\n"), std::string::npos);
    EXPECT_EQ(count(body, "% Spectrum # "), 2);
    EXPECT_EQ(count(body, " vbar"), 256);
    EXPECT_EQ(count(body, " ocircle"), 512);  // every channel, the masked one too
    EXPECT_NE(body.find("/rcolset 1.00 def"), std::string::npos);
    EXPECT_NE(body.find("/weight   -1.000000     def"), std::string::npos);
    EXPECT_NE(body.find("\n /comment ( Foil at \\(4.2 K\\)" + std::string(69, ' ') + " ) def\n"),
              std::string::npos);
    EXPECT_NE(body.find("\n /comment2 ( second \\(line\\)" + std::string(71, ' ') + " ) def\n"),
              std::string::npos);
    EXPECT_EQ(body.find("/label"), std::string::npos);
    EXPECT_EQ(body.substr(body.size() - 48),
              "showpage\n end\n%%Trailer\n Save_state restore\n \x04\x1a\n");
    ASSERT_EQ(views(), 3);  // after each spectrum and the finished plot
    EXPECT_EQ(count(gViews[0], "% Spectrum # "), 1);
    EXPECT_EQ(count(gViews[1], "% Spectrum # "), 2);
    EXPECT_EQ(count(gViews[1], "%%Trailer"), 0);
    EXPECT_EQ(gViews[2], f);
    EXPECT_EQ(tmpFiles(), std::vector<std::string>{"tmp01_other.ps"});
    EXPECT_EQ(psTemporaryFiles(),
              (std::vector<std::string>{"tmp00_plot.ps", "tmp01_plot.ps", "tmp02_plot.ps"}));
    EXPECT_TRUE(gMsgs.empty());
    std::string log;
    const std::string png = artefacts() + "/psplot_standard.png";
    fs::copy_file(dir / "plot.ps", artefacts() + "/psplot_standard.ps",
                  fs::copy_options::overwrite_existing);
    EXPECT_TRUE(renders(dir / "plot.ps", png, log)) << log;
    EXPECT_TRUE(fs::exists(png));
    // Everything drawn lies inside the declared box.
    const auto box = markedBox(dir / "plot.ps");
    ASSERT_EQ(box.size(), 4u) << slurp(dir / "bbox.log");
    EXPECT_GE(box[0], 43);
    EXPECT_GE(box[1], 43);
    EXPECT_LE(box[2], 520);
    EXPECT_LE(box[3], 756);
    EXPECT_LT(box[0], 200);  // and it is not empty
    EXPECT_GT(box[3], 600);
}

TEST_F(PsDialog, PublicationPlotPortraitWithParametersAndLabels) {
    start();
    SWITCH.HAVEPAR = true;
    resetParvec();
    PARTAB.GLOINT(1, 1) = 3;
    PARTAB.GLOINT(3, 1) = 1;
    PARTAB.GLOINM(3, 1) = "NSUB";
    PARVEC.PVNUM = 1;
    PARVEC.PVNAME(1) = "WIDTH";
    PARVEC.PVVAL(1) = 0.25f;
    // Name, reset no, standard no, filename yes, parameters yes, landscape no,
    // sizes as offered; spectrum 1 symbol 4 colour 1, velocity axis, position,
    // label; add another: spectrum 1 again, dashed, show scale yes, weight 0.5.
    // (Y and N end a yes/no field at once.)
    press({13, 'n', 'n', 13,  13, 'n', 13,  13,  13,  13,            //
           13, '4', 13,  '1', 13, 13,  13,  'A', ')', 13,  13, 'y',  //
           13, '7', 13,  13,  13, 'y', '.', '5', 13,  'B', 13, 13,  13});
    PLOT(2);
    const std::string f = slurp(dir / "plot.ps");
    EXPECT_EQ(f.find('\x04'), std::string::npos);  // no reset characters
    EXPECT_NE(f.find("\n%%BoundingBox:     0    0  632  763\n"), std::string::npos);
    EXPECT_NE(f.find("\n portrait\n"), std::string::npos);
    EXPECT_NE(f.find("\n pubplot\n"), std::string::npos);
    EXPECT_NE(f.find("/label (A\\)"), std::string::npos);
    EXPECT_EQ(count(f, "showlabel\n"), 2);
    EXPECT_EQ(count(f, "[0.1 0.025] 0 setdash"), 1);
    EXPECT_EQ(count(f, " ylababs"), 7 + 2);
    EXPECT_NE(f.find(" /parnam [ \n( NSUB       )\n( ---------- )\n( WIDTH      )\n"),
              std::string::npos);
    EXPECT_NE(f.find(" listpar\n showpage\n"), std::string::npos);
    EXPECT_TRUE(tmpFiles().empty());
    std::string log;
    const std::string png = artefacts() + "/psplot_portrait.png";
    fs::copy_file(dir / "plot.ps", artefacts() + "/psplot_portrait.ps",
                  fs::copy_options::overwrite_existing);
    EXPECT_TRUE(renders(dir / "plot.ps", png, log)) << log;
    const auto box = markedBox(dir / "plot.ps");
    ASSERT_EQ(box.size(), 4u) << slurp(dir / "bbox.log");
    EXPECT_GE(box[0], 0);
    EXPECT_GE(box[1], 0);
    EXPECT_LE(box[2], 632);
    EXPECT_LE(box[3], 763);
}

TEST_F(PsDialog, RemovingSpectraTakesThemBack) {
    start();
    // Spectrum 1, remove it: the plot starts again; spectrum 2 as the first,
    // add spectrum 1, remove it, then finish.
    press({13,  13, 13,                         //
           13,  13, 13, 13, 13, 'y',            // removed: restart
           129, 13, 13, 13, 13, 13,  13,  'y',  //
           13,  13, 13, 13, 13, 13,  'y', 13,  13});
    PLOT(2);
    const std::string f = slurp(dir / "plot.ps");
    EXPECT_EQ(count(f, "% Spectrum # "), 1);
    EXPECT_EQ(count(f, " vbar"), 512);  // the second entry as the only spectrum
    // Shown: entry 1; entry 2 after the restart; entries 2 and 1; entry 2
    // again once 1 was taken back; the finished plot.
    ASSERT_EQ(views(), 5);
    EXPECT_EQ(count(gViews[0], " vbar"), 256);
    EXPECT_EQ(count(gViews[1], " vbar"), 512);
    EXPECT_EQ(count(gViews[2], " vbar"), 768);
    EXPECT_EQ(gViews[3], gViews[1]);
    EXPECT_EQ(count(f, "%%Trailer"), 1);
    EXPECT_EQ(count(f, " landscape"), 1);
    EXPECT_TRUE(tmpFiles().empty());
    std::string log;
    EXPECT_TRUE(renders(dir / "plot.ps", (dir / "r.png").string(), log)) << log;
}

TEST_F(PsDialog, ASnapshotThatCannotBeCopiedBackEndsThePlotAndSaysSo) {
    // The snapshot of spectrum 1 is gone when spectrum 2 is taken back: the
    // plot cannot return to it, so nothing is written (a plot that kept the
    // spectrum taken back would read as done) and the message says so.
    start();
    psSetViewerHook([](const std::string& f) {
        recordView(f);
        if (gViews.size() == 3) {  // entries 2 and 1 shown: snapshot 1 goes
            const fs::path shown(f);
            std::string one = shown.filename().string();
            one.replace(0, 5, "tmp01");
            fs::remove(shown.parent_path() / one);
        }
    });
    press({13,  13, 13,                         //
           13,  13, 13, 13, 13, 'y',            // removed: restart
           129, 13, 13, 13, 13, 13,  13,  'y',  //
           13,  13, 13, 13, 13, 13,  'y', 13,  13});
    PLOT(2);
    EXPECT_EQ(gViews.size(), 3u);
    EXPECT_FALSE(fs::exists(dir / "plot.ps"));
    EXPECT_EQ(gMsgs, std::vector<std::string>{"Error writing the plot file plot.ps"});
    EXPECT_TRUE(tmpFiles().empty()) << tmpFiles().front();
    for (HostEvent ev; host().pollEvent(ev);) {
    }  // the keys the ended dialog left unread
}

TEST_F(PsDialog, ViewerRunsWithoutAShell) {
    for (const char* name : {"plot.ps", "my plot;rm x.ps"}) {
        std::ofstream(dir / name) << "%!PS\n";
        psRunViewer(name);
        EXPECT_EQ(slurp(dir / "view_0.ps"), "%!PS\n") << name;
        fs::remove(dir / "view_0.ps");
    }
    EXPECT_TRUE(gMsgs.empty());
}

// An output name with blanks and double quotes reaches the viewer as one
// argument; the viewer is shown the plot as it stands after each spectrum
// (its numbered copy) and at the end the finished file under the user's
// name, never the hidden work file.
TEST_F(PsDialog, NamesWithQuotesAndBlanksReachTheViewerWhole) {
    start();
    static std::vector<std::string> shown;
    shown.clear();
    psSetViewerHook([](const std::string& f) {
        shown.push_back(f);
        recordView(f);
    });
    const std::string name = "my \"odd\" plot.ps";
    CFGPTH.POSTSCRIPT = name;
    press({13, 13, 13, 13, 13, 13, 13, 13, 13, 13});
    PLOT(2);
    EXPECT_EQ(shown, (std::vector<std::string>{"tmp01_" + name, name}));
    const std::string f = slurp(dir / name);
    EXPECT_NE(f.find("%%Trailer"), std::string::npos);
    ASSERT_EQ(views(), 2);
    EXPECT_EQ(gViews[1], f);
    EXPECT_TRUE(gMsgs.empty());
    EXPECT_TRUE(tmpFiles().empty());
    // The viewer program gets the name as one argument.
    std::ofstream(dir / "bin" / "gv") << "#!/bin/sh\necho \"$#|$1\" > "
                                      << shq((dir / "gvargs").string()) << "\n";
    fs::permissions(dir / "bin" / "gv", fs::perms::owner_all);
    for (const std::string& n : {name, std::string("-plot.ps")}) {
        psRunViewer(n);
        EXPECT_EQ(slurp(dir / "gvargs"), "1|" + std::string(n[0] == '-' ? "./" : "") + n + "\n");
    }
    EXPECT_TRUE(gMsgs.empty());
}

// The output name typed: a leading "~" is the home directory; a name typed
// with characters outside ASCII is refused, nothing written under the name
// left without them.
TEST_F(PsDialog, OutputNameTildeAndCharactersOutsideAscii) {
    start();
    const char* old = std::getenv("HOME");
    const std::string saved = old ? old : "";
    ::setenv("HOME", dir.c_str(), 1);
    host().typeText("~/home plot.ps");
    press({13, 13, 13, 13, 13, 13, 13, 13, 13, 13});
    PLOT(2);
    EXPECT_TRUE(gMsgs.empty()) << gMsgs.front();
    EXPECT_NE(slurp(dir / "home plot.ps").find("%%Trailer"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "~"));
    if (old)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");

    gMsgs.clear();
    ZKeyFlush();  // keys the first plot did not take
    const int before = views();
    host().typeText("\xfc" "ber plot.ps");
    press({13, 13, 13, 13, 13, 13, 13, 13, 13, 13});
    PLOT(2);
    EXPECT_EQ(gMsgs, std::vector<std::string>{"File names take ASCII characters only; name not used."});
    EXPECT_FALSE(fs::exists(dir / "ber plot.ps"));
    EXPECT_EQ(views(), before);
    EXPECT_TRUE(tmpFiles().empty());
}

// The proposed output name is the configured one's first 40 characters.
// Taken as it stands, a configured name longer than that would name
// another file: it is refused with the dialogs' message, nothing written
// under either name; a name that fits is used as configured.  Lengths
// drawn around the field's width, the boundaries included.
TEST_F(PsDialog, AConfiguredNameLongerThanTheFieldIsNeverCutIntoAnother) {
    start();
    std::mt19937 rng(20261213u);
    std::vector<int> lengths = {39, 40, 41, 80};
    for (int k = 0; k < 3; ++k) lengths.push_back(std::uniform_int_distribution<int>(30, 80)(rng));
    for (int len : lengths) {
        SCOPED_TRACE("configured name of " + std::to_string(len) + " characters");
        const std::string name = std::string(std::size_t(len - 3), 'q') + ".ps";
        CFGPTH.POSTSCRIPT = name.c_str();
        gMsgs.clear();
        ZKeyFlush();
        const int before = views();
        press({13, 13, 13, 13, 13, 13, 13, 13, 13, 13});
        PLOT(2);
        if (len <= 40) {
            EXPECT_TRUE(gMsgs.empty()) << gMsgs.front();
            EXPECT_NE(slurp(dir / name).find("%%Trailer"), std::string::npos);
            fs::remove(dir / name);
        } else {
            EXPECT_EQ(gMsgs, std::vector<std::string>{"Name longer than 40 characters; name not used."});
            EXPECT_FALSE(fs::exists(dir / name.substr(0, 40)));
            EXPECT_FALSE(fs::exists(dir / name));
            EXPECT_EQ(views(), before);
        }
        EXPECT_TRUE(tmpFiles().empty());
    }
}

TEST_F(PsDialog, MissingViewerIsReportedAndThePlotWritten) {
    start();
    psSetViewerHook(nullptr);
    fs::remove(dir / "bin" / "gv");
    ::setenv("PATH", (dir / "bin").string().c_str(), 1);
    press({13, 13, 13, 13, 13, 13, 13, 13, 13, 13});
    PLOT(2);
    const std::string f = slurp(dir / "plot.ps");
    EXPECT_NE(f.find("%%Trailer"), std::string::npos);
    EXPECT_EQ(gMsgs.size(), 2u);  // the spectrum's view and the final one
    for (const auto& m : gMsgs)
        EXPECT_EQ(m, "PostScript viewer gv not found; the plot is written to plot.ps");
    EXPECT_TRUE(tmpFiles().empty());
}

TEST_F(PsDialog, PrinterPortGoesToTheDefaultPrinter) {
    start();
    std::ofstream(dir / "bin" / "lp")
        << "#!/bin/sh\necho \"$@\" > " << shq((dir / "lpargs").string())
        << "\nfor a; do f=$a; done\ncp \"$f\" " << shq((dir / "printed.ps").string()) << "\n";
    fs::permissions(dir / "bin" / "lp", fs::perms::owner_all);
    CFGPTH.POSTSCRIPT = "LPT1";
    press({13, 13, 13, 13, 13, 13, 13, 13, 13, 13});
    PLOT(2);
    const std::string f = slurp(dir / "printed.ps");
    EXPECT_NE(f.find("\n%%Title: LPT1\n"), std::string::npos);
    EXPECT_NE(f.find("%%Trailer"), std::string::npos);
    EXPECT_EQ(slurp(dir / "lpargs").rfind("-o raw ", 0), 0u);
    EXPECT_FALSE(fs::exists(dir / "LPT1"));
    EXPECT_EQ(views(), 2);
    for (const std::string& t : psTemporaryFiles()) EXPECT_FALSE(fs::exists(t)) << t;
    const std::string work =
        (fs::temp_directory_path() / ("zorva_psplot_" + std::to_string(::getpid()) + ".ps"))
            .string();
    EXPECT_FALSE(fs::exists(work));
    EXPECT_TRUE(gMsgs.empty());
}

TEST_F(PsDialog, EscEndsKeepingWhatWasWritten) {
    start();
    std::ofstream(dir / "tmp05_plot.ps") << "not made by this run\n";
    press({13, 13, 13, 27});  // Esc in the spectrum chooser
    PLOT(2);
    const std::string f = slurp(dir / "plot.ps");
    EXPECT_NE(f.find(" stdplot\n"), std::string::npos);
    EXPECT_EQ(f.find("% Spectrum"), std::string::npos);
    EXPECT_EQ(f.find("%%Trailer"), std::string::npos);
    EXPECT_EQ(views(), 0);
    EXPECT_EQ(tmpFiles(), std::vector<std::string>{"tmp05_plot.ps"});
    // Esc at the name: nothing written at all.
    fs::remove(dir / "plot.ps");
    press({27});
    PLOT(2);
    EXPECT_FALSE(fs::exists(dir / "plot.ps"));
}

TEST_F(PsDialog, RefusalsAndTheMenu) {
    start();
    CFGPTH.PSINIT = "missing.qor";
    std::ofstream(dir / "plot.ps") << "an older plot\n";
    press({13, 13, 13});
    PLOT(2);
    EXPECT_EQ(gMsgs, std::vector<std::string>{"Unable to open file missing.qor"});
    EXPECT_EQ(slurp(dir / "plot.ps"), "an older plot\n");  // nothing replaced
    gMsgs.clear();
    PLOT(1);
    EXPECT_TRUE(gMsgs.empty());
    SPCLST.NSPEC = 0;
    freshRun({'p', 'c'}, [] { TOPMNU(); });
    EXPECT_EQ(gMsgs, std::vector<std::string>{"There are no spectra to plot!"});
}

// A prolog that is no regular file of bounded size is refused before
// anything is written, with its name and why: a FIFO with no writer and
// /dev/zero are neither waited for nor copied into the plot without end.
TEST_F(PsDialog, APrologThatIsNoRegularFileIsRefusedByName) {
    start();
    struct Case {
        const char* what;
        void (*make)(const fs::path& p);
        const char* problem;
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"/dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
        {"5 MB",
         [](const fs::path& p) {
             std::ofstream(p) << "%!\n";
             fs::resize_file(p, 5u << 20);
         },
         "larger than 4 MB"},
    };
    std::ofstream(dir / "plot.ps") << "an older plot\n";
    for (const Case& c : cases) {
        const fs::path prolog = dir / "prolog.qor";
        fs::remove_all(prolog);
        c.make(prolog);
        CFGPTH.PSINIT = prolog.string();
        gMsgs.clear();
        press({13, 13, 13});
        PLOT(2);
        EXPECT_EQ(gMsgs, std::vector<std::string>{"Unable to open file " + prolog.string() + ": " + c.problem})
            << c.what;
        EXPECT_EQ(slurp(dir / "plot.ps"), "an older plot\n") << c.what;  // nothing replaced
        EXPECT_TRUE(tmpFiles().empty()) << c.what;
        EXPECT_EQ(views(), 0) << c.what;
    }
}

TEST_F(PsDialog, AFailedWriteLeavesTheOldPlotWholeAndSaysSo) {
    start();
    std::ofstream(dir / "plot.ps") << "an older plot\n";
    ::chmod((dir / "plot.ps").c_str(), 0640);
    auto leftovers = [&] {
        std::vector<std::string> v;
        for (auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n != "bin" && n != "svga.scr" && n != "plot.ps") v.push_back(n);
        }
        return v;
    };
    // The disk fills up part way through the second spectrum.
    {
        ignoreFileSizeSignal();
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit lim = old;
        lim.rlim_cur = 16000;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        press({13,  13, 13,                     //
               13,  13, 13,  13, 13,  13, 'y',  //
               129, 13, '3', 13, '2', 13, 13,  '2', '.', '5', 13, '-', '1', 13, 13, 13});
        PLOT(2);
        ::setrlimit(RLIMIT_FSIZE, &old);
    }
    EXPECT_EQ(slurp(dir / "plot.ps"), "an older plot\n");
    EXPECT_EQ(gMsgs, std::vector<std::string>{
                         "Error writing the plot file plot.ps; the old file is kept"});
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    // Written whole, it replaces the old file and keeps its permissions.
    gMsgs.clear();
    for (HostEvent ev; host().pollEvent(ev);) {
    }  // the keys the failed dialog left unread
    press({13, 13, 13, 13, 13, 13, 13, 13, 13, 13});
    PLOT(2);
    EXPECT_TRUE(gMsgs.empty());
    EXPECT_NE(slurp(dir / "plot.ps").find("%%Trailer"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "plot.ps").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

TEST_F(PsDialog, AFailingPrinterKeepsThePlotAndSaysWhere) {
    start();
    std::ofstream(dir / "bin" / "lp") << "#!/bin/sh\nexit 2\n";
    fs::permissions(dir / "bin" / "lp", fs::perms::owner_all);
    CFGPTH.POSTSCRIPT = "LPT1";
    press({13, 13, 13, 13, 13, 13, 13, 13, 13, 13});
    PLOT(2);
    const std::string work =
        (fs::temp_directory_path() / ("zorva_psplot_" + std::to_string(::getpid()) + ".ps"))
            .string();
    EXPECT_EQ(gMsgs, std::vector<std::string>{"Error printing! The plot is kept in " + work});
    EXPECT_NE(slurp(work).find("%%Trailer"), std::string::npos);
    fs::remove(work);
}

// The snapshots tmpNN_<name> are only ever made new: a user's file, a link
// (to a file, to a link, dangling) or a second name of a file at those names
// is left as it was and the snapshot takes a name of its own; the plot, the
// views and taking spectra back work all the same.
TEST_F(PsDialog, SnapshotsNeverOverwriteOrFollowWhatIsThere) {
    start();
    const fs::path victims = dir / "victims";
    struct Run {
        const char* what;
        std::vector<int> keys;
        int views, vbars, spectra;
    };
    const Run runs[] = {
        {"two spectra",
         {13, 13, 13, 13, 13, 13, 13, 13, 13, 'y', 129, 13, '3', 13, '2', 13, 13, '2', '.', '5',
          13, '-', '1', 13, 13, 13},
         3, 256, 2},
        {"spectra taken back",
         {13, 13, 13, 13, 13, 13, 13, 13, 'y', 129, 13, 13, 13, 13, 13, 13, 'y', 13, 13, 13, 13,
          13, 13, 'y', 13, 13},
         5, 512, 1},
    };
    for (const Run& r : runs) {
        for (const plant::Case& c : plant::cases()) {
            const std::string where = std::string(r.what) + ", " + c.what;
            std::vector<plant::Planted> planted;
            for (const char* n : {"tmp00_plot.ps", "tmp01_plot.ps", "tmp02_plot.ps"})
                planted.push_back(plant::plantAt(dir / n, victims, c));
            gViews.clear();
            gMsgs.clear();
            fs::remove(dir / "plot.ps");
            for (int k : r.keys) pressCode(k);
            PLOT(2);
            const std::string f = slurp(dir / "plot.ps");
            EXPECT_EQ(count(f, "% Spectrum # "), r.spectra) << where;
            EXPECT_EQ(count(f, " vbar"), r.vbars) << where;
            EXPECT_EQ(count(f, "%%Trailer"), 1) << where;
            EXPECT_EQ(views(), r.views) << where;
            if (!gViews.empty()) {
                EXPECT_EQ(gViews.back(), f) << where;
            }
            EXPECT_TRUE(gMsgs.empty()) << where << ": " << gMsgs.front();
            for (const plant::Planted& p : planted) plant::expectUntouched(p, where);
            // The snapshots this run made are gone; none was one of the planted names.
            for (const std::string& t : psTemporaryFiles()) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(t))) << where << ": " << t;
                for (const plant::Planted& p : planted)
                    EXPECT_NE(fs::absolute(t), fs::absolute(p.at)) << where;
            }
            for (const plant::Planted& p : planted) plant::remove(p);
            for (HostEvent ev; host().pollEvent(ev);) {
            }
        }
    }
}

// A custom plot for the printer goes through files the program makes for
// itself in the shared temporary directory: whatever another user left at
// the names it would take (the printer's file, its snapshots) is left alone
// and nothing is written through it; the plot still reaches lp.
TEST_F(PsDialog, PrinterPlotIsNeverWrittenThroughWhatOthersLeft) {
    start();
    std::ofstream(dir / "bin" / "lp")
        << "#!/bin/sh\nfor a; do f=$a; done\ncp \"$f\" " << shq((dir / "printed.ps").string())
        << "\n";
    fs::permissions(dir / "bin" / "lp", fs::perms::owner_all);
    const fs::path shared = dir / "shared", victims = dir / "victims";
    fs::create_directories(shared);
    const char* oldTemp = std::getenv("TEMP");
    const std::string savedTemp = oldTemp ? oldTemp : "";
    ::setenv("TEMP", shared.c_str(), 1);
    CFGPTH.POSTSCRIPT = "LPT1";
    const std::string base = "zorva_psplot_" + std::to_string(::getpid());
    for (const plant::Case& c : plant::cases()) {
        std::vector<plant::Planted> planted;
        for (const std::string& n : {base + ".ps", "tmp00_" + base + ".ps", "tmp01_" + base + ".ps"})
            planted.push_back(plant::plantAt(shared / n, victims, c));
        fs::remove(dir / "printed.ps");
        gMsgs.clear();
        press({13, 13, 13, 13, 13, 13, 13, 13, 13, 13});
        PLOT(2);
        const std::string f = slurp(dir / "printed.ps");
        EXPECT_NE(f.find("\n%%Title: LPT1\n"), std::string::npos) << c.what;
        EXPECT_NE(f.find("%%Trailer"), std::string::npos) << c.what;
        EXPECT_TRUE(gMsgs.empty()) << c.what << ": " << gMsgs.front();
        for (const plant::Planted& p : planted) plant::expectUntouched(p, c.what);
        for (const plant::Planted& p : planted) plant::remove(p);
        EXPECT_TRUE(fs::is_empty(shared)) << c.what << ": " << fs::directory_iterator(shared)->path();
        for (HostEvent ev; host().pollEvent(ev);) {
        }
    }
    // No file can be made there at all: the message names it, nothing is printed.
    fs::remove_all(shared);
    fs::remove(dir / "printed.ps");
    gMsgs.clear();
    press({13, 13, 13});
    PLOT(2);
    ASSERT_EQ(gMsgs.size(), 1u);
    EXPECT_EQ(gMsgs[0].rfind("Could not make the temporary file " + shared.string() + "/" + base +
                                 ".ps for the printer: ",
                             0),
              0u)
        << gMsgs[0];
    EXPECT_FALSE(fs::exists(dir / "printed.ps"));
    EXPECT_FALSE(fs::exists(shared));
    for (HostEvent ev; host().pollEvent(ev);) {
    }
    oldTemp ? ::setenv("TEMP", savedTemp.c_str(), 1) : ::unsetenv("TEMP");
}

#pragma once
// Fit tables with synthetic spectra made by the physics models plus Gaussian
// noise (GASDEV at a fixed seed), on the shell's headless screen.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Lib1Dir/ranmar.h"
#include "fitting/cnstrn.h"
#include "fitting/dofit.h"
#include "blocks/fitdata.h"
#include "fitting/linfit.h"
#include "blocks/partab.h"
#include "physics/fftwrk.h"
#include "physics/intfun.h"
#include "physics/uloloc.h"
#include "runtime/fftpack.h"
#include "shell/shell_fixture.h"
#include "blocks/fittab.h"
#include "blocks/spclst.h"
#include "tests/shellquote.h"

class FitTest : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();
        host().throw_when_starved = false;
        freshTables();
    }
    // Empty fit blocks and a parameter set of one global block without
    // parameters; the random generator at its fixed seed.
    void freshTables() {
        resetFitsta();
        resetParwrk();
        resetBstvec();
        resetModspc();
        resetOptvec();
        MCSAMP = McsampBlock{};
        RFFTI(2048, FFTWRK.WSAVE.data());
        FFTWRK.NFFT = 2048;
        RMARIN_SEED(1802, 9373);
        CLRTAB();
        resetPartab();
        resetFitctl();
        PARTAB.NGLOB = 1;
        PARTAB.GLOINT(1, 1) = 3;
        PARTAB.GLOINT(2, 1) = 0;
        FITCTL(kFcCount) = 13;
        FITCTL(kFcVersion) = -6;
        FITCTL(kFcEvalGlo) = 10;
        FITCTL(kFcEvalLoc) = 4000;
        FITCTL(kFcEvalArea) = 10;
        FITCTL(kFcRepGlo) = 0;
        FITCTL(kFcRepLoc) = 0;
        FITCTL(kFcPasses) = 0;
        FITCTL(kFcMonte) = 0;
        PARTAB.PAROUT = "fitout.spi";
    }

    // Spectrum k of the table: n channels, zero-velocity channel c0, step d
    // (mm/s), noise sigma; every channel used.
    void addSpectrum(int k, int n, real c0, real d, real sigma) {
        FITTAB.NTAB = std::max<int>(FITTAB.NTAB, k);
        FITTAB.TIHDR(1, k) = n;
        FITTAB.TRHDR(6, k) = c0;
        FITTAB.TRHDR(7, k) = d;
        FITTAB.TNAME(k) = "synthetic " + std::to_string(k);
        for (int i = 1; i <= kMaxChan; ++i) {
            FITTAB.TMASK(i, k) = i <= n;
            FITTAB.TSIG(i, k) = sigma;
            FITTAB.TVEL(i, k) = (static_cast<real>(i) - c0) * d;
        }
        for (int i = 1; i <= kMaxPts; ++i)
            BLNBAS.BAS(i, k) = (i - 1) / kMaxChan + 1 == k ? 1.0f : 0.0f;
        PARTAB.GAINT(1, k) = 2;
        PARTAB.GAINT(2, k) = 1;
        PARTAB.BLINT(1, k) = 2;
        PARTAB.BLINT(2, k) = 1;
        setPar(PARTAB.GARPAR, 1, k, 1.0f, 0.8f, 1.2f, 0);
        setPar(PARTAB.BASPAR, 1, k, 0.0f, -1.0f, 3.0f, 100 * k + 1);
        packNoise();
    }
    static void packNoise() {
        int m = 0;
        for (int k = 1; k <= FITTAB.NTAB; ++k)
            for (int i = 1; i <= FITTAB.TIHDR(1, k); ++i)
                if (FITTAB.TMASK(i, k)) FITTAB.PACKSG(++m) = FITTAB.TSIG(i, k);
        FITTAB.NPTS = m;
    }
    template <int R, int C>
    static void setPar(ParTable<R, C>& t, int i, int j, real v, real lo, real hi, int kon,
                       real scale = 1.0f, const char* name = "par") {
        t.VAL(i, j) = v;
        t.LOW(i, j) = lo;
        t.UPP(i, j) = hi;
        t.KON(i, j) = kon;
        t.SCALE(i, j) = scale;
        t.NAME(i, j) = name;
    }
    // A site with np local parameters and a free area fraction.
    void addSite(int s, std::initializer_list<real> vals, real area) {
        PARTAB.NSUB() = std::max<int>(PARTAB.NSUB(), s);
        PARTAB.LOCINT(1, s) = 3;
        PARTAB.LOCINT(2, s) = int(vals.size());
        PARTAB.LOCINT(3, s) = 1;
        int i = 0;
        for (real v : vals) {
            ++i;
            setPar(PARTAB.LOCPAR, i, s, v, v, v, 100 * s + i, 1.0f,
                   ("p" + std::to_string(i)).c_str());
        }
        setPar(PARTAB.AFRPAR, 1, s, area, 0.0f, 100.0f, 100 * s + 1, 1.0f, "area");
    }
    // The model at the table values for every spectrum: baseline + sum of the
    // area fractions times the site subspectra, plus noise; into TMEAS and TDATA.
    void synthesise(bool noise = true) {
        int ierr = 0;
        INTFUN(0, ierr);
        ASSERT_EQ(ierr, 0);
        for (int s = 1; s <= PARTAB.NSUB(); ++s)
            for (int i = 1; i <= PARTAB.LOCINT(2, s); ++i)
                PARWRK.PLOC(i, s) = PARTAB.LOCPAR.VAL(i, s);
        ULOLOC();
        int idum = 0;
        for (int k = 1; k <= FITTAB.NTAB; ++k)
            for (int i = 1; i <= FITTAB.TIHDR(1, k); ++i) {
                real y = PARTAB.BASPAR.VAL(1, k);
                for (int s = 1; s <= PARTAB.NSUB(); ++s)
                    y += PARTAB.AFRPAR.VAL(1, s) * PARTAB.GARPAR.VAL(1, k) * FITTAB.SUBSP(i, k, s);
                if (noise) y += GASDEV(idum) * FITTAB.TSIG(i, k);
                FITTAB.TMEAS(i, k) = y;
                FITTAB.TDATA(i, k) = y;
            }
    }
    // Chi-squared of the model at the values the tables hold, worked out
    // here from the site subspectra as the data were made: the sum over the
    // used channels of ((data - model) / sigma)^2.
    static double chi2OfTables() {
        int ierr = 0;
        INTFUN(0, ierr);
        if (ierr != 0) return std::nan("");
        for (int s = 1; s <= PARTAB.NSUB(); ++s)
            for (int i = 1; i <= PARTAB.LOCINT(2, s); ++i)
                PARWRK.PLOC(i, s) = PARTAB.LOCPAR.VAL(i, s);
        ULOLOC();
        double chi = 0.0;
        for (int k = 1; k <= FITTAB.NTAB; ++k)
            for (int i = 1; i <= FITTAB.TIHDR(1, k); ++i) {
                if (!FITTAB.TMASK(i, k)) continue;
                double y = PARTAB.BASPAR.VAL(1, k);
                for (int s = 1; s <= PARTAB.NSUB(); ++s)
                    y += double(PARTAB.AFRPAR.VAL(1, s)) * PARTAB.GARPAR.VAL(1, k) *
                         FITTAB.SUBSP(i, k, s);
                const double r = (double(FITTAB.TMEAS(i, k)) - y) / FITTAB.TSIG(i, k);
                chi += r * r;
            }
        return chi;
    }
    // The reported chi-squared of the result (reduced times the degrees of
    // freedom).
    static double reportedChi2() {
        const int dof = FITTAB.NPTS - OPTVEC(1).NFREE - OPTVEC(2).NFREE - OPTVEC(4).NFREE;
        return double(PARWRK.RCHMIN) * dof;
    }
    // Bounds of a local parameter; free unless tied or fixed afterwards.
    static void bounds(int i, int s, real lo, real hi) {
        PARTAB.LOCPAR.LOW(i, s) = lo;
        PARTAB.LOCPAR.UPP(i, s) = hi;
    }
    // A model-3 doublet on 256 channels (isomer shift 0.3, splitting 1.2,
    // widths 0.3, the second tied to the first, area 2) on baseline BASE,
    // with noise unless !NOISY; the parameter set started at shift 0.25 and
    // baseline 0.95 BASE, within bounds about the truth.
    void doublet(real base = 1.0f, bool noisy = true) {
        FITCTL.MODEL() = 3;
        addSpectrum(1, 256, 128.5f, 0.06f, 0.01f);
        addSite(1, {0.3f, 1.2f, 0.3f, 0.3f}, 2.0f);
        PARTAB.BASPAR.VAL(1, 1) = base;
        synthesise(noisy);
        bounds(1, 1, -0.5f, 1.0f);
        bounds(2, 1, 0.5f, 2.0f);
        bounds(3, 1, 0.15f, 0.8f);
        bounds(4, 1, 0.15f, 0.8f);
        PARTAB.LOCPAR.KON(4, 1) = 103;
        PARTAB.LOCPAR.VAL(1, 1) = 0.25f;
        PARTAB.BASPAR.VAL(1, 1) = 0.95f * base;
    }
    static real reducedChi2() { return PARWRK.RCHMIN; }
    // The 256 channels of fit-table slot K as list entry E named NAME (data,
    // noise, velocities, every channel used, the calibration header).
    static void slotAsListEntry(int k, int e, const char* name) {
        for (int i = 1; i <= 256; ++i) {
            SPCLST.Y(i, e) = FITTAB.TMEAS(i, k);
            SPCLST.SIG(i, e) = FITTAB.TSIG(i, k);
            SPCLST.VEL(i, e) = FITTAB.TVEL(i, k);
            SPCLST.MASK(i, e) = true;
        }
        SPCLST.RHDR(6, e) = FITTAB.TRHDR(6, k);
        SPCLST.RHDR(7, e) = FITTAB.TRHDR(7, k);
        SPCLST.IHDR(1, e) = 256;
        SPCLST.SPNAME(e) = name;
    }

    // Runs /usr/bin/python3 on a script of tests/fitting with the arguments;
    // returns its standard output split into numbers.
    static std::vector<double> python(const std::string& script, const std::string& args) {
        const std::string cmd =
            "/usr/bin/python3 " +
            shq(std::string(std::getenv("ZORVA_SOURCE_DIR") ? std::getenv("ZORVA_SOURCE_DIR") : ".") +
                "/tests/fitting/" + script) +
            " " + args;
        std::vector<double> out;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return out;
        double v = 0;
        while (std::fscanf(p, "%lf", &v) == 1) out.push_back(v);
        ::pclose(p);
        return out;
    }
    static std::vector<std::string> pythonLines(const std::string& script,
                                                const std::string& args) {
        const std::string cmd =
            "/usr/bin/python3 " +
            shq(std::string(std::getenv("ZORVA_SOURCE_DIR") ? std::getenv("ZORVA_SOURCE_DIR") : ".") +
                "/tests/fitting/" + script) +
            " " + args;
        std::vector<std::string> out;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return out;
        char buf[8192];
        while (std::fgets(buf, sizeof buf, p)) {
            std::string l(buf);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            out.push_back(l);
        }
        ::pclose(p);
        return out;
    }
    // Writes spectrum k (velocity, data, sigma per used channel) to a file.
    static std::string dumpSpectrum(int k, const std::string& name) {
        std::ofstream f(name);
        f.precision(9);
        for (int i = 1; i <= FITTAB.TIHDR(1, k); ++i)
            f << FITTAB.TVEL(i, k) << ' ' << FITTAB.TMEAS(i, k) << ' ' << FITTAB.TSIG(i, k) << '\n';
        return name;
    }
};

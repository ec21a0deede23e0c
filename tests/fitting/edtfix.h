#pragma once
// The parameter editor on the headless host: the shell fixture with a host
// that records the message row at every bell (so ERRMSG texts can be read
// after the row is cleared), and a small parameter set with two sites and
// two fitted spectra.
#include <string>
#include <vector>

#include "blocks/partab.h"
#include "screenlib/text/zscreenmode.h"
#include "shell/shell_fixture.h"
#include "blocks/fittab.h"

class RecordingHost : public HeadlessHost {
public:
    void beep() override {
        HeadlessHost::beep();
        messages.push_back(std::string(trimRight(ZTextRowText(1, 1, 80))));
    }
    std::vector<std::string> messages;
};

class EditorTest : public ShellTest {
protected:
    RecordingHost rec;

    void SetUp() override {
        ShellTest::SetUp();
        setHost(&rec);
        startEditorScreens();
        setParameters();
    }
    // The start-up screens with 30 text rows, the height the editor's frame needs.
    void startEditorScreens() {
        startScreens();
        for (int m = 0; m < kZModes; ++m) {
            if (gZGeo.mode(1, m) == 1) gZGeo.mode(3, m) = 30;
        }
        ZScreenModeSet("T", 80, 30, 16);
        TXTSCR.ROWS = ZScreenQuery(3);
    }
    void TearDown() override {
        ShellTest::TearDown();
        setHost(&hh.host);
    }

    // Runs F on the keys; true when the keys ran out with F still running.
    template <class F>
    static bool dry(F f) {
        return runDry(f);
    }
    // Keys by their library codes, pressed on the recording host.
    void press(std::initializer_list<int> codes) {
        for (int c : codes) pressCode(c);
    }
    void typeText(const std::string& s) { rec.typeText(s); }
    void pressCode(int c) {
        if (c >= 32 && c <= 126) {
            rec.typeText(std::string(1, static_cast<char>(c)));
            return;
        }
        switch (c) {
            case 13: rec.pressKey(VK::Return, 13); return;
            case 27: rec.pressKey(VK::Escape, 27); return;
            case 9: rec.pressKey(VK::Tab, 9); return;
            case 128: rec.pressKey(VK::Up); return;
            case 129: rec.pressKey(VK::Down); return;
            case 130: rec.pressKey(VK::Right); return;
            case 131: rec.pressKey(VK::Left); return;
            case 132: rec.pressKey(VK::Prior); return;
            case 133: rec.pressKey(VK::Next); return;
            default: ADD_FAILURE() << "no key for code " << c;
        }
    }
    // The column where the inverted field (the one being edited) starts on ROW, 0 if none.
    static int invertedAt(int row) {
        for (int c = 1; c <= 80; ++c) {
            if (gZScr.colour(c, row) == kColInvert) return c;
        }
        return 0;
    }
    std::string lastMessage() const { return rec.messages.empty() ? "" : rec.messages.back(); }

    template <int R, int C>
    static void entry(ParTable<R, C>& t, int i, int j, const char* name, real v, real lo, real hi,
                      int kon, real scale = 1.0f) {
        t.NAME(i, j) = name;
        t.VAL(i, j) = v;
        t.LOW(i, j) = lo;
        t.UPP(i, j) = hi;
        t.KON(i, j) = kon;
        t.SCALE(i, j) = scale;
    }

    // Fit controls 1..13; one global block with 3 parameters and integer
    // slots 3..7; two sites with 3 parameters, an area fraction and integer
    // slots 4..5; two fitted spectra with a global area and a baseline each.
    static void setParameters() {
        auto& f = FITCTL;
        f(kFcCount) = 13;
        f(kFcVersion) = kParVersion;
        for (int s = 3; s <= 13; ++s) {
            f.FITCTN(s) = "Ctl " + std::to_string(s);
            f(s) = s * 10;
        }
        f.MODEL() = 1;
        auto& p = PARTAB;
        p.PARIN = "start.spi";
        p.PAROUT = "out.spi";
        for (int t = 1; t <= 4; ++t) p.PARTTL(t) = "Title line " + std::to_string(t);
        p.NGLOB = 1;
        p.GLOINT(kGiCount, 1) = 7;
        p.GLOINT(kGiNGlo, 1) = 3;
        p.NSUB() = 2;
        p.GLOINT(4, 1) = 1;
        p.GLOINT(5, 1) = 8;
        p.GLOINT(6, 1) = 2;
        p.GLOINT(7, 1) = 4;
        const char* gn[] = {"NSub", "Symmetry", "Grid", "Spin 1", "Spin 2"};
        for (int s = 3; s <= 7; ++s) p.GLOINM(s, 1) = gn[s - 3];
        entry(p.GLOPAR, 1, 1, "Glob A", 1.0f, 0.0f, 2.0f, 101);
        entry(p.GLOPAR, 2, 1, "Glob B", 5.0f, 0.0f, 10.0f, 0);
        entry(p.GLOPAR, 3, 1, "Glob C", 3.0f, 0.0f, 10.0f, 103);
        for (int s = 1; s <= 2; ++s) {
            p.LOCINT(kLiCount, s) = 5;
            p.LOCINT(kLiNLoc, s) = 3;
            p.LOCINT(kLiNFrac, s) = 1;
            p.LOCINT(4, s) = 1;
            p.LOCINT(5, s) = 7;
            p.LOCINM(4, s) = "Spin";
            p.LOCINM(5, s) = "Other";
            entry(p.LOCPAR, 1, s, "Isomer", 0.3f * s, -1.0f, 1.0f, konCode(1, s), 0.1f);
            entry(p.LOCPAR, 2, s, "Quadr", 0.5f, 0.0f, 3.0f, 0);
            entry(p.LOCPAR, 3, s, "Width", 0.25f, 0.1f, 1.0f, konCode(3, 1));
            entry(p.AFRPAR, 1, s, "Arfrac", 0.5f, 0.0f, 1.0f, konCode(1, s), 2.0f);
        }
        auto& t = FITTAB;
        t.NTAB = 2;
        for (int i = 1; i <= 2; ++i) {
            t.TNAME(i) = "spectrum " + std::to_string(i);
            t.TRHDR(3, i) = 1000.0f;
            t.TRHDR(4, i) = 50.0f;
            p.GAINT(1, i) = 2;
            p.GAINT(2, i) = 1;
            p.BLINT(1, i) = 2;
            p.BLINT(2, i) = 1;
            entry(p.GARPAR, 1, i, "G.Area", 1.0f, 0.8f, 1.2f, konCode(1, i));
            entry(p.BASPAR, 1, i, "Baseline", 0.001f * i, -1.0f, 1.0f, konCode(1, i));
        }
        SWITCH.HAVEPAR = true;
        SWITCH.HAVETAB = true;
    }
};

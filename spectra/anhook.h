#pragma once
// Commands and screen services that the list, analysis and calibration
// commands call but that live above them: the File commands, the fit
// command, the Flash explorer, the graphics hard copy and the clearing of
// both screens.  The shell installs its routines at start-up; a service not
// installed falls back as its comment says (tests install scripted ones).
struct AnalysisHooks {
    // FILES(code): 1 Data Load, 5 parameter load, 7 parameter save.
    // Fallback: nothing happens.
    void (*files)(int code) = nullptr;
    // DOFIT(mode).  Fallback: "The fit is not available yet.", FITSTA := 4.
    void (*dofit)(int mode) = nullptr;
    // FLASHER.  Fallback: nothing.
    void (*flasher)() = nullptr;
    // INTPRN / CLSPRN: begin and end a graphics hard copy.  Fallback: nothing.
    void (*intprn)() = nullptr;
    void (*clsprn)() = nullptr;
    // CLRALL: clear the graphics area and the text screen.  Fallback: the
    // text screen cleared.
    void (*clrall)() = nullptr;
};

extern AnalysisHooks ANHOOK;

void anFiles(int code);
void anDofit(int mode);
void anFlasher();
void anIntprn();
void anClsprn();
void anClrall();

#pragma once
// Commands and screen services that the list, analysis and calibration
// commands call but that live above them: the File commands, the fit
// command, the Flash explorer, the graphics hard copy and the clearing of
// both screens.  The shell's start-up installs all of them; one that is not
// installed does nothing (tests install scripted ones for the services they
// use).
struct AnalysisHooks {
    // FILES(code): 1 Data Load, 5 parameter load, 7 parameter save.
    void (*files)(int code) = nullptr;
    // DOFIT(mode): the fit on the fit table; sets FITSTA.
    void (*dofit)(int mode) = nullptr;
    // FLASHER.
    void (*flasher)() = nullptr;
    // INTPRN / CLSPRN: begin and end a graphics hard copy.
    void (*intprn)() = nullptr;
    void (*clsprn)() = nullptr;
    // CLRALL: clear the graphics area and the text screen.
    void (*clrall)() = nullptr;
};

extern AnalysisHooks ANHOOK;

void anFiles(int code);
void anDofit(int mode);
void anFlasher();
void anIntprn();
void anClsprn();
void anClrall();

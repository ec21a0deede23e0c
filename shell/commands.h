#pragma once
// The commands of other subsystems that the menus and hot keys run, in one
// place: each calls the subsystem's routine (the parameter editor first
// makes sure there is a parameter set and a fit table).  The plots, zoom
// and hard copy of shellkit/ are called directly.

void runFiles(int code);  // FILES: 1 load, 2 header, 3 save, 5 parm load, 6 parm edit, 7 parm save,
                          // 9 directory
void runFiliop();         // FILIOP: choose the input format
void runFiloop();         // FILOOP: choose the output format
void runSavelist();       // SAVELIST
void runList(int mode);   // LIST: 1 zoom, 2 delete, 3 mask, 4 pick for the fit
void runAnalyze(int mode);  // ANALYZE: 1 Flash, 2 line subtraction, 3 spectrum subtraction, 4 fit
void runCndns();            // CNDNS
void runStrtch();           // STRTCH
void runAddexp();           // ADDEXP
void runMaktab(int n);      // MAKTAB
void runLstpar();           // LSTPAR: parameter report
void runScaplt();           // SCAPLT: Monte Carlo plot
void runQsdplt();           // QSDPLT
void runHfdplt();           // HFDPLT
void runPlot(int mode);     // PLOT: custom PostScript plot

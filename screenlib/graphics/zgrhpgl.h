#pragma once
// HP-GL driver: turns the graphics ops of the device channel into an HP-GL
// plotter file on plot-file unit 2.  Pen moves are in a scaled system of
// 0..32760 in both directions ("SC0 32760 0 32760"); the library plotter
// driver number IDEVSEL.HCDRIVER (1..10) picks the plotter type: units per
// inch, offsets, extents, pens and dialect (U, E, F, H), which decides the
// shapes the plotter fills itself.
//
// Besides drawing commands the file carries information records (option 18):
// "SC-" scaling commands with a negative first value describing fills,
// colours, fonts and pages, each followed by the standard scaling again.
// Command lines are at most 50 characters, blank runs after the mnemonic
// compressed, ending in CR LF (option 17: one blank in front).
//
// Reads IGROPND, IGRPOINTS, IPATHBF, IGRSTAT, IGRTEXT, IPALETTE, IDEVSEL
// (HCDRIVER); writes IGRSTAT.HCPAGE, IFLREQ(2), HCFSPC (line fills it asks
// the core for), the capability fields at op 1, IDEVSEL.IHCON (0 when the
// file cannot be created).
void ZGrHpglDriver(int op);
// Gives the driver's state its start values (as before the first plot).
void ZGrHpglReset();

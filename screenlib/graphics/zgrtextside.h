#pragma once
// What the graphics side needs of the text side of the screen library: error
// reporting, the library configuration, the display state and mode switch,
// key and mouse input, and the text screen buffer.  The text side fills
// ZGrTextSide when it starts (every hook may be replaced on its own); until
// then the stand-ins of zgrtextside.cpp serve, working on the platform Host
// directly, so that the graphics side runs and is tested on its own.
#include <string>

#include "runtime/real.h"

// Library configuration values the graphics side reads.
struct ZGrLibConfig {
    bool reverse = false;                 // REVERSE: background white, foreground black
    std::string charset;                  // CHARSET: set name used for a blank ZGrCharSet name
    std::string chardir;                  // CHARDIR: directory tried after the name as given
    std::string graphicsTitle = "ZORVA";  // graphics window title (60 characters)
    int gfxColumns = 0, gfxRows = 0;      // configured graphics text grid; 0 = host default
    int pixelW = 1200, pixelH = 800;      // configured pixel size ...
    int pixelSizeSwitch = 1;              // ... used when this is 1
    int defaultW = 1200, defaultH = 800;  // the host's default graphics size
    int defaultColumns = 80, defaultRows = 30;
    int fixedCell = 0;           // 1: 8 x 13 pixel cells
    bool positionGiven = false;  // configured window position applies once
    int posX = -1, posY = -1;
    int requestColours = 256;
};

// Display state the graphics side reads (written by the mode switch).
struct ZGrDisplay {
    int kind = 1;      // 1 text display, 3 graphics display
    int columns = 80;  // text grid of the current display
    int rows = 25;
    int pixelW = 0;  // graphics window client size in pixels
    int pixelH = 0;
    int cellW = 8, cellH = 16;
    bool graphicsOpen = false;  // display state flag bit 8
    bool textSaved = false;     // a text mode was saved by ZGrInit
    int savedMode = 0;
};

struct ZGrTextSide {
    // Errors: report library error n; reporting mode (0 silent; returns the
    // previous mode); last error number read and set.
    void (*error)(int n);
    int (*errorMode)(int mode);
    int (*errorLast)();
    void (*errorSetLast)(int n);
    // Display modes: choose and switch (letters "G"/"H" graphics, "T" text),
    // keep the current mode for ZGrEnd, go back to the kept mode.
    void (*screenModeSet)(const char* letters, int ncols, int nrows, int ncolours);
    void (*screenModeKeep)();
    void (*screenModeBack)();
    // The text side's copy of the screen-device switch follows ISCRON.
    void (*screenDevice)(int on);
    // Brings zgrDisplay and zgrConfig up to date from the text side.
    void (*displaySync)();
    // Opens the graphics window (w x h pixels, cells cw x ch wished, cols x
    // rows text grid, position x, y, -1 keeps); w, h come back as the client size.
    void (*hostOpenWindow)(int& w, int& h, int cw, int ch, int cols, int rows, int x, int y,
                           int colours);
    // Text screen buffer: blank cols x rows; reload frame characters (text op
    // 19); bring the cell geometry up to date after the window changed.
    void (*textBufferBlank)(int cols, int rows);
    void (*textFrameChars)();
    void (*screenSizeUpdate)();
    // Keys: wait for the next code; poll (-999 when nothing waits); key slot n.
    int (*keyRead)();
    int (*keyPoll)();
    int (*keySlot)(int n);
    // Mouse: device number (1 none); ops 1 reset, 2 locator on, 3/4 mode, 7
    // pointer limits := locator limits; the locator wait (result 1-3 press,
    // 4-6 release, 0 move inside the limits, -code for a key, -258..-260
    // window events; x, y pixel position with y upwards); pointer to a device
    // point.
    int (*mouseDevice)();
    void (*mouseOp)(int op);
    int (*mouseWait)(real& x, real& y);
    void (*mousePointerTo)(real x, real y);
};

extern ZGrTextSide zgrTextSide;
extern ZGrLibConfig zgrConfig;
extern ZGrDisplay zgrDisplay;

// Puts the stand-ins back (start-up of the graphics side and tests).
void ZGrTextSideDefaults();

// Errors reported through the stand-in (tests read them).
int ZGrStandInErrorCount();

#pragma once
// Graphics state of the screen library: the operand block and point list of
// the device channel, the graphics state that the drivers read, the device
// switches, the palette and the locator state.  One instance of each for the
// process; ZGrStateReset gives every field its start value (start-up and test
// fixtures).  Co-ordinates are device units unless a field says otherwise:
// origin bottom left, y upwards, one unit per screen pixel.
#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

inline constexpr int kGrMaxPoints = 4095;  // point list capacity
inline constexpr int kGrTextBuffer = 255;  // op 22 text buffer
inline constexpr int kGrOpCount = 37;      // op codes 1..37

// Operation codes of the device channel.
enum GrOp : int {
    GrOpInit = 1,
    GrOpLine = 2,
    GrOpColour = 3,
    GrOpEllipseOutline = 4,
    GrOpEllipseFill = 5,
    GrOpEllipseSolid = 6,
    GrOpQuadFill = 7,
    GrOpQuadSolid = 8,
    GrOpRectFill = 9,
    GrOpRectSolid = 10,
    GrOpTriangleFill = 11,
    GrOpTriangleSolid = 12,
    GrOpSectorFill = 13,
    GrOpSectorSolid = 14,
    GrOpPolygonFill = 15,
    GrOpPolygonSolid = 16,
    GrOpClear = 17,
    GrOpBegin = 18,
    GrOpEnd = 19,
    GrOpPage = 20,
    GrOpFont = 21,
    GrOpText = 22,
    GrOpMoveArea = 23,
    GrOpClip = 24,
    GrOpCharSize = 25,
    GrOpPoint = 26,
    GrOpDrawMode = 27,
    GrOpPalette = 28,
    GrOpLineStyle = 29,
    GrOpLineWidth = 30,
    GrOpReadPixel = 31,
    GrOpPolyline = 32,
    GrOpTextAngle = 33,
    GrOpArc = 34,
    GrOpColours = 35,
    GrOpImageFile = 36,
    GrOpTitle = 37,
};

// Operands of the op being sent: integer form for the screen, real form for
// the hardcopy drivers; the drivers answer in I1, I2 (op 1, fill ops) and RY(4)
// (op 22).
struct GrOperands {
    Arr1<int4, 4> IX;
    Arr1<int4, 4> IY;
    Arr1<real, 4> RX;
    Arr1<real, 4> RY;
    int4 I1 = 0;
    int4 I2 = 0;
};
extern GrOperands IGROPND;

// Point list of ops 15, 16 and 32 (first I2 points), device units.
struct GrPoints {
    Arr1<real, kGrMaxPoints> PX;
    Arr1<real, kGrMaxPoints> PY;
};
extern GrPoints IGRPOINTS;

// Work text buffer: the characters of op 22; the plot file name during a
// hardcopy start.
struct GrPathBuffer {
    FText<kGrTextBuffer> buf;
};
extern GrPathBuffer IPATHBF;

// Graphics state (drawing part).
struct GrState {
    // fill
    int4 IFSTYL = 0;  // 0 outline, 1 hatch, 2 cross-hatch, 3 mixed colours, 4 solid
    int4 IFDENS = 2;  // 1..5
    int4 IFANGL = 3;  // 1 rising, 2 falling, 3 horizontal, 4 vertical
    bool IFBORD = true;
    Arr1<int4, 2> IFLREQ;  // per device (1 screen, 2 hardcopy): fill styles 3/4 with lines
    real HCFSPC = 100.0f;  // line spacing of hardcopy line fills
    int4 ITXFIL = 0;       // 1 while a filled character set draws
    // colours: (1,k) previous, (2,k) current; k 0 device number, 1 palette index, 2 packed RGB
    FArray<int4, Ext<1, 2>, Ext<0, 2>> IGRCOL;
    int4 ICOLMD = 1;  // 1 palette indices, 2 packed RGB
    int4 IDRMOD = 0;  // 0 copy, 1 or, 2 and, 3 exclusive-or
    int4 ILTYPE = 0;  // 0..6, 0 solid
    int4 ILWID = 1;   // screen line width, pixels
    // area (fractions of the device) and its device size
    real AREAX1 = 0, AREAY1 = 0, AREAX2 = 1, AREAY2 = 1;
    real AREAFW = 1, AREAFH = 1;
    real AREADW = 1, AREADH = 1;
    // clip rectangle (device units), visibility rectangle, truncations
    real CLIPX1 = 0, CLIPY1 = 0, CLIPX2 = 1, CLIPY2 = 1;
    real VISX1 = 0, VISY1 = 0, VISX2 = 1, VISY2 = 1;
    int4 ICLPX1 = 0, ICLPY1 = 0, ICLPX2 = 0, ICLPY2 = 0;
    int4 ICLPW = 1, ICLPH = 1;
    real CLIPDW = 1, CLIPDH = 1;
    // device grid
    int4 IDEVW = 756, IDEVH = 540;
    real DEVW = 755.99f, DEVH = 539.99f;
    // user units
    real UXMIN = 0, UYMIN = 0, UXMAX = 1, UYMAX = 1;
    real UXRNG = 1, UYRNG = 1, UXRNG0 = 1, UYRNG0 = 1;
    real UXSCAL = 1, UYSCAL = 1;
    real UXCUR = 0, UYCUR = 0;  // current point, user units
    real ASPECT = 1.32f;
    bool initialised = false;  // ZGrInit has run
    // hardcopy options 1..27 and 101..107 (see zgrhardcopy.h for their meaning)
    Arr1<int4, 27> HCOPT;
    FArray<int4, Ext<101, 107>> HCOPTX;
    bool HCPAGE = false;  // the hardcopy driver drew on the current page
    int4 HCKIND = 0;      // kind of the initialised hardcopy driver: 1 HP-GL, 2 PostScript, raster kinds
    bool HCSPOOL = false; // the initialised hardcopy driver may be spooled
};
extern GrState IGRSTAT;

// Graphics state (text part).
struct GrText {
    int4 ICHSET = 0;  // 0 hardware characters, 1 stroke set, 2 filled set
    int4 ICHUPR = 7;  // 7 codes 33-126 only, 8 also 161-255
    real CHGRDW = 1, CHGRDH = 1, CHCELW = 1, CHCELH = 1;
    real CHWFAC = 1, CHHFAC = 1;
    real CHNX = 75, CHNY = 25;
    real CHCOLS = 80, CHROWS = 30;
    int4 ITXJUS = 0;  // 1 left, 0 centre, 2 right
    real TXANG = 0, TXCOS = 1, TXSINX = 0, TXSINY = 0;
    real TXSLNT = 0;
    real TXADVX = 0, TXADVY = 0, TXUPX = 0, TXUPY = 0;
    int4 ITXVRT = 0;
    int4 ITXHW = 0;
    int4 IHWFNT = 1;
    Arr1<int4, 6> ICHAVL;  // probed stroke fonts that loaded (1) at the first ZGrInit
    bool probed = false;
    FText<160> name = "H";  // current character set name
};
extern GrText IGRTEXT;

// Device switches and per-device capabilities (1 screen, 2 hardcopy).
struct GrDevices {
    int4 ISCRON = 0;            // screen graphics on when > 0
    int4 IHCON = 0;             // hardcopy device on when > 0
    int4 IHCDRV = 0;            // number of the hardcopy driver that started (0 none)
    int4 ILOCDV = 1;            // locator device: 1 keys, 2 mouse
    Arr1<int4, 2> angleStep;    // hardware text angle step (360: any angle)
    Arr1<int4, 2> wideLines;    // 2 wide styled lines
    Arr1<int4, 2> manyColours;  // 1 more than 256 colours
    Arr1<int4, 2> hwStyles;     // hardware character styles
    Arr1<real, 2> hwMaxSize;    // largest hardware character
    Arr1<real, 2> hcScale;      // hardcopy x, y scale (device units to driver units)
    int4 hcColours = 2;         // colour count of the hardcopy driver
    int4 hcFontOption = 0;      // hardcopy option 14: hardware font style when > 0
    real hcPaperAspect = 1.0f;  // paper width / height (hardcopy options 1, 2)
    int4 hcColours2 = 2;        // second colour count of the hardcopy driver
    int4 hcResX = 0, hcResY = 0;  // hardcopy resolution the driver announces
    FText<29> hcCapDigits;      // hardcopy capability digits
    // Hardcopy device selection (zgrhardcopy.h): printer model 1..38, library
    // plotter driver number 1..10, output format 1..5, and whether each was
    // chosen explicitly.
    int4 HCMODEL = 0;
    int4 HCDRIVER = 0;
    int4 HCFORMAT = 0;
    bool modelChosen = false, driverChosen = false, formatChosen = false;
    // Screen capability: character n blank = the screen does not perform op n.
    FText<40> GrCapScreen;  // set by ZGrStateReset
    // Screen capability digits; digit 5 = 1: the library draws the rubber box
    // and the keyboard cross-hair itself.
    FText<29> capDigits = "11111111111111111110111011111";
};
extern GrDevices IDEVSEL;

// Palette and colour tables.
struct GrPalette {
    FArray<int4, Ext<0, 255>> red, green, blue;
    FArray<real, Ext<0, 255>> value, sat, hcos, hsin;
    FArray<int4, Ext<0, 15>> red16, green16, blue16;
    FArray<int4, Ext<0, 127>> redR, greenR, blueR;
    int4 colours = 256;  // the display's colour count
};
extern GrPalette IPALETTE;

// Locator state.
struct GrLocator {
    real x = 0, y = 0;                        // position, device units
    real ax = 0, ay = 0;                      // anchor
    real lx1 = 0, ly1 = 0, lx2 = 0, ly2 = 0;  // limits
    int4 ilx1 = 0, ily1 = 0, ilx2 = 0, ily2 = 0;
    int4 sx = 0;  // cross-hair half sizes
    real sy = 0;
    Arr1<int4, 3> stepX, stepY;  // key steps by speed
    int4 exitClass = 0;
    int4 lastKey = 0;
    int4 boxMode = 0;             // 0 none, 1 moving box, 4 rubber box
    int4 shown = -1;              // shown state of the keyboard cross-hair
    int4 drawnX = 0, drawnY = 0;  // where the cross-hair was drawn
    // kept during a locate
    int4 keptHc = 0;
    int4 keptMouseFlags = 0;
    int4 keptMode = 0;
};
extern GrLocator IGRLOC;

// Save area of ZGrStateSave (one set).
struct GrSaved {
    FArray<int4, Ext<1, 2>, Ext<0, 2>> col;
    int4 ltype = 0;
    int4 vert = 0;
    real ax1 = 0, ay1 = 0, ax2 = 1, ay2 = 1;
};
extern GrSaved IGRSAVE;

// Gives every block above its start value (palette empty until a display
// mode is set up).
void ZGrStateReset();

// What the graphics side keeps from one call to the next outside the blocks
// above: the join to the text side (zgrjoin.cpp: joined; zgrinit.cpp: a
// text mode kept by ZGrInit and which one, for going back at ZGrEnd;
// zgrlocate.cpp: the mouse's event flags and move tracking kept while the
// locator runs; zgrjoin.cpp: the drawing mode kept while a frame line is
// drawn over the graphics), whether the screen driver has the graphics
// window open, and the fill colours kept while a mixed-colour fill is drawn
// (ZGrMixLineColour).  Not reset by ZGrStateReset: the join outlives a
// reset of the drawing state; resetGrKept gives the start values.
struct GrKept {
    bool joined = false;
    bool textSaved = false;
    int savedMode = 0;
    bool graphicsOpen = false;
    int keptFlags = 0;
    int keptTracking = 0;
    int frameMode = 0;
    int mixColours[3] = {0, 0, 0};
};
extern GrKept IGRKEPT;
void resetGrKept();

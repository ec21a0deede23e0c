#pragma once
// State of the screen library.  Every block is a plain struct with one global
// instance; every member has its start value here, so that ZStateReset()
// (used by the library start-up and by test fixtures) gives a fresh library.
// Nothing outside the screen library touches these blocks.
//
// Sections:
//   host layer        event ring, window state, cell metrics, window request
//   library settings  ICONFIG, IDEVSEL, option table IOPTTAB, key table IKEYTAB
//   error status      last error, second status, system error code, mode
//   text side         screen buffer ISCRBUF, driver operands ITXARGS, display
//                     geometry ISCRGEO, attributes, window stack IWINDOW,
//                     frame state ITXSTAT, input state, menu state
//   services          marked section for the OS, string and error routines
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "runtime/farray.h"
#include "runtime/ftext.h"

// ---------------------------------------------------------------- capacities
inline constexpr int kZEventRing = 200;     // slots of the host event ring
inline constexpr int kZMaxCols = 144;       // largest text screen the library keeps
inline constexpr int kZMaxRows = 75;
inline constexpr int kZMaxWindows = 20;     // stacked text windows
inline constexpr int kZWinSaveUnits = 45000;  // save buffer of pop-up windows, 3 per cell
inline constexpr int kZKeySlots = 74;       // configurable key slots 1..74
inline constexpr int kZOptions = 13;        // library options 1..13
inline constexpr int kZModes = 3;           // display modes 0..2
inline constexpr int kZWorkText = 255;      // work text of the text and OS routines
inline constexpr int kZEventNone = -999;    // "nothing waiting"

// Raw event codes as the host queues them (keys are positive).
inline constexpr int kEvPress1 = -251;      // -250 - button
inline constexpr int kEvRelease1 = -254;    // -253 - button
inline constexpr int kEvMove = -257;
inline constexpr int kEvExposeText = -258;
inline constexpr int kEvExposeGraphics = -259;
inline constexpr int kEvClose = -260;

// Host offsets of raw key codes.
inline constexpr int kKeyAltBase = 256;
inline constexpr int kKeyVkBase = 4096;
inline constexpr int kKeyVkShift = 8192;
inline constexpr int kKeyVkCtrl = 12288;

// Host event mask bits (set only through the mouse driver).
inline constexpr int kMaskPress = 1, kMaskRelease = 2, kMaskMove = 4, kMaskExpose = 8,
                     kMaskClose = 16;

// ================================================================ host layer

struct HostEventSlot {
    int code = 0;
    int x = 0;
    int y = 0;
    std::uint32_t time = 0;
};

// Ring of queued events; empty when write == read; indices 0..199.
struct HostEventQueue {
    FArray<HostEventSlot, Ext<0, kZEventRing - 1>> slot{};
    int write = 0;
    int read = 0;
    int dropped = 0;  // events refused because the ring was full
    HostEvent ahead{};   // one raw host event read ahead (a key-down looks for its character)
    int have_ahead = 0;
};

struct HostWindowState {
    int event_mask = 0;      // kMask* bits
    int window_state = 0;    // 0 no window yet, 1 hidden, 2 shown
    int closing = 0;
    int minimised = 0;
    int skip_next_paint = 0;
    int graphics_ready = 0;
    int pointer_wanted = 0;  // 0..7
    int pointer_set = -1;    // -1 none
    // Pointer confinement: while on, the pointer is kept inside the client
    // pixels x1..x2, y1..y2 (y down), and every position an event carries
    // lies there.
    int confined = 0;
    int conf_x1 = 0, conf_y1 = 0, conf_x2 = 0, conf_y2 = 0;
};

// A saved rectangle of pixels (bitmap save slots 0..20 of the text driver).
struct HostPixelSave {
    int used = 0;
    int client_w = 0, client_h = 0;  // client size when it was filled
    int x = 0, y = 0, w = 0, h = 0;  // pixel rectangle
    std::vector<std::uint32_t> px;
};

struct HostHandles {
    int cell_w = 0, cell_h = 0;      // pixels of one text cell
    int client_w = 0, client_h = 0;  // client area in pixels
    int host_cols = 80, host_rows = 25;
    int min_w = 0, min_h = 0, max_w = 0, max_h = 0;
    int win_x = -1, win_y = -1;
    int colour_count = 256;          // colours of the display
    int reverse = 0;                 // reversed default colours
    int timer_running = 0;
    int graphics_colours = 0;        // colour count of the graphics palette (0 = none)
};

struct HostDefaults {
    int text_window = 1;  // 1 text window, 0 graphics window
    int cols = 80;
    int rows = 25;
    int pen_width = 1;
    int raster_op = 13;   // copy pen
};

// What the library asks of the next window.
struct HostWindowRequest {
    int pixelh = 0, pixelv = 0;        // stored negated when configured
    int winpos_x = -1, winpos_y = -1;  // -1 = not configured
    int font_w = 0, font_h = 0;        // TEXTFONT cell size, 0 = by screen width
    int sysmenu = 1;
    int colours = 0;
    int width_px = 0, height_px = 0;
    int cols = 0, rows = 0;
    int first_text = 1;                // first opening of the text window
    int first_graphics = 1;
};

// Text state the host keeps for the cell primitives.
struct HostTextState {
    int bg = 0, fg = 15;       // text colours 0..15
    int underline = 0;         // underline offset in pixels, 0 = off
    int emphasis = 0;          // italic font over graphics
    int cursor_visible = 0;
    int cursor_shape_drawn = 0;
    int cursor_col = 0, cursor_row = 0;  // cell where the cursor was drawn
    std::array<HostPixelSave, 21> saves{};
};

extern HostEventQueue gHostQueue;
extern HostWindowState gHostWin;
extern HostHandles gHostHandles;
extern HostDefaults gHostDefaults;
extern HostWindowRequest gHostRequest;
extern HostTextState gHostText;

// ========================================================== library settings

// ICONFIG: settings of the library configuration file and environment.
struct ZLibConfig {
    int started = 0;
    FText<160> config_file{"zscreen.ini"};
    FText<160> prname{"zscreen.dmp"};
    FText<160> plname{"zscreen.plt"};
    FText<160> charset{"standard.chr"};
    FText<140> chardir{};
    FText<140> formdir{};
    FText<140> helpdir{};
    int display = 0, printer = 0, plotter = 0, mouse = 0, digitise = 0, hpgl2 = 0;
    int lfngen = 40, lfnploto = 41, lfnploti = 42;
    int default_bg = 0, default_fg = 15;  // default text colours
    int reverse = 0;                      // REVERSE switched the defaults
    int show_version = 0;                 // a VER line was read
    FText<60> title_text{"ZSCREEN Text window"};
    FText<60> title_graphics{"ZSCREEN Graphics window"};
    int gr_start_w = 0, gr_start_h = 0, gr_start_colours = 0;
    int graphics_colours = 0;             // remembered at terminal set-up
};

// IDEVSEL: selected devices.  Hard-copy fields belong to the graphics side.
struct ZDevSel {
    int mouse_device = 1;                    // 1 none, 2-3 mouse
    std::array<int, kZModes> mode_mouse{};   // mouse device of each display mode
    std::array<int, kZModes> mode_mouse_cap{{2, 2, 2}};  // mouse capability per mode
    std::array<int, 2> locator_input{{1, 1}};  // input device of the two locator kinds
    int digitiser = 1;
    int terminal_type = 454;
};

// IOPTTAB: options 1..13, current and remembered (-999 = never set).
struct ZOptTab {
    Arr1<int, kZOptions> cur{};
    Arr1<int, kZOptions> rem{};
};

// IKEYTAB: slot 0 keyboard kind, slots 1..74 key codes with a user-set mark.
struct ZKeyTab {
    FArray<int, Ext<0, kZKeySlots>> code{};
    FArray<int, Ext<0, kZKeySlots>> user_set{};
    int function_keys = 12;
};

extern ZLibConfig gZConfig;
extern ZDevSel gZDevSel;
extern ZOptTab gZOptTab;
extern ZKeyTab gZKeyTab;

// ============================================================= error status

struct ZErrorState {
    int last = 0;      // last library error number
    int second = 0;    // second status
    int system = 0;    // last operating-system error code
    int mode = 0;      // reporting mode 0..4
    // Errors to be shown on the screen (modes 3 and 4) raised before a window
    // existed: shown once the first display mode is set up (oldest first; the
    // first kZErrPending kept, later ones recorded only).
    static constexpr int kZErrPending = 8;
    int pending[kZErrPending] = {};
    std::string pending_detail[kZErrPending];
    int pending_count = 0;
    // What the next error concerns (the file or device and why), set by the
    // routine that raises it; shown with that error and then cleared.
    std::string detail;
};
extern ZErrorState gZError;

// Records library error `number` and shows it as the reporting mode says.
// Defined with the error reporting routines.
void ZLibErrorReport(int number);

// ================================================================ text side

// A frame drawn as lines over the graphics display (cells x1..x2, y1..y2;
// MARKS: the scroll bar's line), kept with the window it lies in so that a
// redraw after a resize draws it again.  DRAW set: lines the program drew
// itself over those cells (a menu bar's rule, a drop-down's outline), drawn
// again by DRAW at the window's present size.
struct ZFrameLines {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool marks = false;
    void (*draw)(const ZFrameLines&) = nullptr;
};
inline constexpr int kZWinFrames = 4;

// ISCRBUF: the text screen image, three planes (column, row), 1-based.
struct ZScreenBuf {
    Arr2<unsigned char, kZMaxCols, kZMaxRows> ch{};
    Arr2<unsigned char, kZMaxCols, kZMaxRows> attr{};
    Arr2<unsigned char, kZMaxCols, kZMaxRows> colour{};
    int cur_attr = 0;      // attribute byte used for every cell written
    int cur_colour = 15;   // colour byte fg + 16 * bg
    int saved_attr = 0;
    int saved_colour = 15;
    int bell = 1;
    char num_justify = 'R';
    char text_justify = 'L';
    // Lines the program drew over the screen outside every window (the menu
    // bar's rule), kept while the cells they lie over are not blanked.
    int nframes = 0;
    ZFrameLines frames[kZWinFrames]{};
};

// ITXARGS: operands of the text screen driver and the text cursor.
struct ZTextArgs {
    Arr1<int, 6> a{};
    int cur_col = 1, cur_row = 1;
    int saved_col = 0, saved_row = 0;
    int cursor_state = 1;            // bit 0: cursor shown
    std::array<int, 2> cursor_shapes{{1, 3}};
    int cursor_which = 0;            // which of the two shapes is in use
    FText<kZWorkText> work{};        // work text to the driver (A5 = its length)
    Arr1<unsigned char, 24> frame_chars{};  // frame and symbol characters
};

// ISCRGEO: display-mode table and current display.
struct ZScreenGeo {
    // fields 1..8 of modes 0..2: kind, columns, rows, width, height, colours, width, height
    FArray<int, Ext<1, 8>, Ext<0, kZModes - 1>> mode{};
    int cur_mode = 0;
    int kind = 1;            // 1 text display, 2 or 3 graphics display
    int cols = 80, rows = 25;
    int px_w = 0, px_h = 0, max_x = -1, max_y = -1;
    int colours = 16;
    int capability = 242;    // attribute bits the display shows
    int req_cols = 0, req_rows = 0, req_colours = 256;
    int frame_chars = 1;     // 1 frames with characters, 0 with lines
    int mouse_coords = 0;    // 0 cells, 1 pixels
    int screen_device = 1;   // graphics output goes to the screen
    int screen_w = 0, screen_h = 0, screen_colours = 0;  // whole display
    float aspect = 1.32f;
    float gr_ext_w = 756.0f, gr_ext_h = 540.0f;          // graphics extents
    float cell_wf = 0.0f, cell_hf = 0.0f, half_cell = 0.0f;
    float ratio = 0.0f;      // pixel width / height for the graphics side
};

// Attribute and colour state.
struct ZTextAttr {
    int attr_word = 0;             // attributes asked for
    int colour_word = 15;          // fg + 16 * bg
    int default_colour = 15;
    int rev_bg = 15, rev_fg = 0;   // reverse colours
    int rev_saved_colour = 15;
    int drv_attr = 255, drv_fg = -1, drv_bg = -1;  // last sent to the driver
    int hl_kind = 1, hl_fg = -1, hl_bg = -1;       // menu highlight style
    int hl_active = 0, hl_saved_attr = 0, hl_saved_colour = 15;
    int frame_fg = -1, frame_bg = -1, title_fg = -1, title_bg = -1;
};

struct ZWindowEntry {
    int left = 0, top = 0, right = 0, bottom = 0;  // inside, screen cells
    int cur_col = 0, cur_row = 0;
    int frame_kind = 0;   // 0 none, 1 frame, 3 frame with title row
    int save_start = 0;   // first saved unit, 0 = not a pop-up
    int style = 1;
    int nframes = 0;      // frames drawn inside the window's box, oldest first
    ZFrameLines frames[kZWinFrames]{};
};

// IWINDOW: the window stack and the pop-up save buffer.
struct ZWindowStack {
    int count = 0;
    int current = 0;
    Arr1<ZWindowEntry, kZMaxWindows> w{};
    int cur_w = 0, cur_h = 0, cur_framed = 0;
    Arr1<unsigned char, kZWinSaveUnits> save{};
    int units_used = 0;
    std::vector<unsigned char> area_save;  // cells of the save slot (ops 15, 25): 3 bytes a cell
    // options for the next window
    int opt_frame = 1, opt_popup = 0, opt_clear = 1, opt_wide = 0, opt_side = 2;
};

// ITXSTAT: frame state.
struct ZFrameState {
    int style = 1;
    int title_mode = 0;
    int scroll_marks = 0;
};

// Input state of the keyboard, mouse and locator.
struct ZInputState {
    int keypad_mode = 1;
    int exit_class = 0;
    int pushed_key = kZEventNone;
    int event_flags = 0;        // 1 press, 2 release, 4|8 move, 32 expose, 64 close
    int move_tracking = 0;
    int pointer_shape = 0;
    int leave_shape = 1;
    int locator_kind = 0;       // 2 pixels, else cells
    int locator_mode = 4;
    int loc_c1 = 1, loc_r1 = 1, loc_c2 = 80, loc_r2 = 25;          // locator limits, cells
    int loc_x1 = 0, loc_y1 = 0, loc_x2 = 0, loc_y2 = 0;            // locator limits, pixels
    int wait_result = 0;
    // The program's redraw after a resize or expose of the graphics window
    // (key 259) or at Alt+R (594): the key readers run it and wait on.
    void (*redraw)(int key) = nullptr;
    int pos_col = 1, pos_row = 1;     // last event, cells
    float pos_x = 0.0f, pos_y = 0.0f; // last event, pixels
    std::uint32_t event_time = 0;
    std::uint32_t now_time = 0;
    int menu_mouse_mode = 0;
    int menu_button = 0;
    int driver_mask = 0;              // mask computed by mouse op 9
    int lim_c1 = 1, lim_r1 = 1, lim_c2 = 80, lim_r2 = 25;          // pointer limits
    int lim_x1 = 0, lim_y1 = 0, lim_x2 = 0, lim_y2 = 0;
    int rubber_band = 0;              // a locator rubber band is in progress
    int query_values[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // ZLibQuery 57-61, 64, 67, 68
};

// Menu state.
struct ZMenuState {
    int background = 0;         // 0 nothing saved, 1 cells saved, 2 pop-up window
    int depth = 999;
    int first_letter = 1;
    char check_char = ' ';
    int hot_letters = 1;
    std::array<int, 6> values{};  // ZLibQuery 101..106
    std::vector<unsigned char> save;  // cells under the open menu
    int mouse_state = 0;
};

extern ZScreenBuf gZScr;
extern ZTextArgs gZTx;
extern ZScreenGeo gZGeo;
extern ZTextAttr gZAttr;
extern ZWindowStack gZWin;
extern ZFrameState gZFrame;
extern ZInputState gZIn;
extern ZMenuState gZMenu;

// ================================================================= services
// Blocks of the operating-system, string and error routines live here, below
// this line; their owners add fields and reset them in ZStateResetServices().
// ---- services: begin ----
// Operating-system services: listing filter, platform class, command line.
struct ZOsState {
    int list_files = 1;        // listings return files
    int list_dirs = 0;         // listings return directories
    int platform = 0;          // platform class, 0 = not asked yet
    int cmdline_read = 0;      // the command line has been read
    FText<1024> cmdline{};     // the process command line as one text
    FText<kZWorkText> module{};  // the program's file name
};
extern ZOsState gZOs;
// ---- services: end ----

// Gives every block above its start value.  The library start-up and the
// test fixtures call it.
void ZStateReset();
// Resets the services section (defined with it).
void ZStateResetServices();

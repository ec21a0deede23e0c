#pragma once
// Host layer of the screen library: the one window (text or graphics), the
// ring of queued keys and events, the timed delay, and the cell primitives
// the text screen driver draws with.  It is the only part of the library
// that talks to the platform Host (platform/host.h).
//
// Blocks: gHostQueue, gHostWin, gHostHandles, gHostDefaults, gHostRequest,
// gHostText (screenlib/text/zstate.h).
#include <cstdint>
#include <string_view>

#include "platform/host.h"

// Opens or shows the window.  mode 0: text window of `width` columns by
// `height` rows (cols/rows ignored); mode 1: graphics window of width x height
// pixels carrying cols x rows text cells.  cell_w/cell_h go in as the wish and
// come back as the cell chosen; in mode 1 width/height come back as the client
// size.  x, y: window position, -1 = keep, 0 = centre.  A window that cannot be
// created ends the process with a message box and exit code 1.
void ZHostOpenWindow(int mode, int& width, int& height, int& cell_w, int& cell_h, int cols,
                     int rows, int x, int y, int colours, int sysmenu, int reverse, int fixed_font);
void ZHostSetTitle(std::string_view text);  // trimmed copy
void ZHostHideWindow();

// Event readers.  Poll: -999 when nothing waits, 0 when a key waits (the key
// stays queued), else the waiting enabled event (stays queued, except -258,
// which is taken out).  Wait: takes the next enabled key or event out.
void ZHostEventPoll(int& code);
void ZHostEventWait(int& code, int& x, int& y, std::uint32_t& time);
// Waits n hundredths of a second while queueing what arrives.
void ZHostTimerWait(int n);

// Mouse ops: 1 event mask := value, 6 pointer to client pixel (x, y),
// 10 wanted pointer shape := value, 11 value := 1 when a mouse is present.
void ZHostMouseOp(int op, int x, int y, int& value);
// Confines the pointer to the client pixels x1..x2, y1..y2 (y down, both
// ends inside) as the windowing system's pointer limits do: moves that
// would leave them are held at their edge (the pointer put back there), and
// the positions that mouse and key events report lie inside.
// ZHostConfineOff ends it.
void ZHostConfinePointer(int x1, int y1, int x2, int y2);
void ZHostConfineOff();
// While the pointer is confined and lies outside the limits or outside the
// window: moves it to (x, y), held inside the limits.
void ZHostConfinePull(int x, int y);
// Display size in pixels and its colour count.
void ZHostScreenMetrics(int& width, int& height, int& colours);
// Client size in whole cells and in pixels.
void ZHostClientCells(int& columns, int& rows, int& width, int& height);
void ZHostKeyboardType(int& kind, int& function_keys);

// The window procedure: handles one raw host event (queues keys and events,
// keeps the window's size).  The readers call it; tests may too.
void ZHostDispatch(const HostEvent& ev);
// Queues one event or key; a full ring refuses the newest.  Mouse and window
// events are queued only when the event mask enables their class.
void ZHostQueue(int code, int x, int y, std::uint32_t time);
// Number of events waiting in the ring.
int ZHostQueued();

// ---- cell primitives of the text screen driver (cells 1-based) ----
// Draws n bytes at (col, row) in the current text colours and underline.
void ZHostDrawText(int col, int row, const unsigned char* s, int n);
// Fills the cell rectangle with the background colour; `to_edges` extends a
// rectangle reaching the last column or row to the client edges.
void ZHostFillCells(int c1, int r1, int c2, int r2, bool to_edges);
// Moves the rectangle's pixels by n cells (dir 1 up, 2 down, 3 left, else
// right) and fills the vacated band.
void ZHostScrollCells(int c1, int r1, int c2, int r2, int n, int dir);
// Saves (restore false) or restores the pixels of a cell rectangle in slot
// 0..20; a restore after the client size changed copies nothing.
void ZHostSavePixels(int slot, int c1, int r1, int c2, int r2, bool restore);
void ZHostSetTextColours(int fg, int bg);  // text colours 0..15
void ZHostSetUnderline(bool on);
void ZHostSetEmphasis(bool on);
// Draws (or, drawn a second time, removes) the text cursor at (col, row).
void ZHostDrawCursor(int col, int row, int shape, int cell_bg);
void ZHostBeep();
// RGB of text colour 0..15.
std::uint32_t ZHostTextRgb(int colour);

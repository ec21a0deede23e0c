#pragma once
// Text styles, the message row and the number fields on the text screen.
#include <string_view>

#include "runtime/real.h"

// The six text styles of the shell (the seventh, FLSHBX, belongs to the
// Flash explorer).  Each sets its attributes and colours only when
// TXTSCR.ISTYLE is not already its number, then stores its number there.
void NORMAL();  // 0: black on white
void EMPHSZ();  // 1: red on white
void INVERT();  // 2: white on cyan
void EMPHS2();  // 3: underlined blue on white
void BRIGHT();  // 4: bold blue on white
void INEMPH();  // 5: red on cyan

// SAVCOL: remembers the current style (TXTSCR.ISAVST := ISTYLE).
void SAVCOL();
// RSTCOL: sets the remembered style again (0-5; NORMAL for any other value).
void RSTCOL();

// Test tap: a routine set here receives the text of MESSAGE, ERRMSG or GETYN
// in place of the screen (GETYN returns its answer).  Empty in the program.
struct MessageTap {
    void (*message)(std::string_view text) = nullptr;
    void (*errmsg)(std::string_view text) = nullptr;
    bool (*getyn)(std::string_view question) = nullptr;
};
extern MessageTap MSGTAP;

// MESSAGE: TEXT on row 1 from column 1, every character used; a "~" is not
// shown but switches between BRIGHT and the marked EMPHSZ.  Ends in NORMAL.
void MESSAGE(std::string_view TEXT);

// ERRMSG: MESSAGE, one bell, a wait of 1.5 s (keys stay queued), row 1 cleared.
void ERRMSG(std::string_view TEXT);

// PUTR: the general 8-character CONVRT text of X at column IX, row IY.
void PUTR(int IX, int IY, real X);
// PUTRS: the fixed CONVRT text of X, left-justified, at column IX, row IY.
void PUTRS(int IX, int IY, real X);

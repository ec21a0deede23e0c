#pragma once
// The one-line field editors, the yes/no pop-up, pop-up windows and the
// spectrum pick list.  A column or row below 1 means the text cursor's
// present column or row.  KEY returns the key that ended the editing; Esc
// ends a field like Enter (callers that cancel on Esc test KEY).  With ARROWS
// the arrow and page keys 128-133 also end a field.  The field is shown in
// INVERT while edited; the style before is restored and the final value
// written again in it.
#include <string_view>

#include "runtime/ftext.h"
#include "runtime/real.h"

// GETI: the integer N in a field SWITCH.GETIW (1..9) characters wide.
void GETI(int IX, int IY, int& N, int& KEY, bool ARROWS);
// GETR: the real X in a field of 8 characters; only finite values are taken.
void GETR(int IX, int IY, real& X, int& KEY, bool ARROWS);
// GETS: the text STR (its own length is the capacity) in a field WIDTH wide.
// The field takes ASCII characters only (32-126).
void GETS(int IX, int IY, FTextRef STR, int WIDTH, int& KEY, bool ARROWS);
// How many characters outside ASCII (the keys of codes 128-255) were typed
// into the last GETS field and not taken; a caller for which a text with
// characters left out is another text (a file name) refuses it.
int getsDroppedChars();
// How many characters were typed into the last GETS field while its text
// was at its capacity (not taken): a caller for which a shortened text is
// another text (a file name) refuses it.
int getsCutChars();
// GETL: L shown as YESTXT or NOTXT ("Yes"/"No" when blank); y/n set it.
void GETL(int IX, int IY, bool& L, std::string_view YESTXT, std::string_view NOTXT, int& KEY,
          bool ARROWS);
// GETYN: QUESTION in a framed pop-up in EMPHSZ (which stays set); only
// Y/y (true) and N/n (false) answer it.
bool GETYN(std::string_view QUESTION);
// WNSAVE: a pop-up text window whose screen area is saved.  WNREST closes
// the top window and restores the screen under it.
void WNSAVE(int IX, int IY, int IW, int IH);
void WNREST();
// CHUSPC: a pick list of all list entries titled TITLE, opened on ICUR.  The
// chosen entry when confirmed; minus |ICUR| when left otherwise; 0 with an
// empty list.  Leaves the highlight colours white on red.
int CHUSPC(std::string_view TITLE);

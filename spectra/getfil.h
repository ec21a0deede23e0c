#pragma once
// The file-name and directory dialogs: a file name on the message row, the
// selection window of the names a pattern matches, and the change of the
// current directory (typed, or through a directory browser).
#include <string_view>

#include "runtime/ftext.h"
#include "runtime/real.h"
#include "screenlib/text/zosdirlist.h"

// GETFIL(PROMPT, WRITE, FNAME, LENGTH): PROMPT on the message row, then a
// 40-column field on FNAME (its proposal shown) right of the prompt.
//   LENGTH out: the significant length of FNAME; 0 when cancelled (Esc, an
//   empty field, or overwriting refused).
//   The name passes the gate of typed names (fipath.h typedFileName): a
//   leading "~" or "~user" is expanded as the shells do and the expanded
//   name stands in the field; one longer than the field is refused
//   ("~Error~:  Name too long: " and the name).  The field takes ASCII only:
//   a name typed with other characters is refused ("~Error~:  File names
//   take ASCII characters only; name not used."), never used without them,
//   and so is one typed longer than the field ("~Error~:  Name longer than
//   40 characters; name not used."), never cut.  Each refusal stays on the
//   message row with a bell until a key is pressed, then the prompt comes
//   again with the proposal.
//   Read mode (WRITE false): a name with "*" or "?" comes back as typed (the
//   caller lists it); another must name an existing file, else "~Error~:  No
//   such file exists: " and the name, and the prompt again.
//   Write mode: a pattern opens the selection window for one name (nothing
//   chosen: the prompt again); an existing file asks "Write over existing
//   file? (~Y~/~N~) " (No: LENGTH 0; Yes: " file updated ").
// The message row is cleared at the end.  FNAME holds at most 40 characters
// of use (a longer FTextRef is edited in its first 40 columns).
void GETFIL(std::string_view PROMPT, bool WRITE, FTextRef FNAME, int4& LENGTH);

// FILLST(PATTERN, NAMES, N, PARAMS): a pop-up window titled PATTERN with the
// files and directories matching PATTERN (it may carry a directory part) and,
// with PARAMS, up to 12 "*.spi" files of CFGPTH.DATADIR after them; at most
// 128 names in all.  Enter chooses / unchooses the cursor's name; the dialog
// ends with Esc or when N names are chosen.
//   N in: the most names that may be chosen (1 = single choice), at most
//   NAMES' size; out: how many were chosen (0 = none, or nothing matched:
//   "No matching files!").
//   NAMES(1..N) out: the chosen names in listing order, each with the
//   directory part of PATTERN (parameter files: DATADIR) in front.  A joined
//   name longer than an element of NAMES is refused with a message and not
//   returned.  When DATADIR and PATTERN's directory are one directory, its
//   parameter files are listed once, with PATTERN's directory part.
// Leaves directory listings returning files and directories.
void FILLST(std::string_view PATTERN, ZTextArray NAMES, int4& N, bool PARAMS);

// CHGDIR: "New Directory: " on the message row and a field proposing "*".
// A typed name (through the gate of typed names, fipath.h: a leading "~"
// expanded; a refused one is said with ERRMSG and nothing changes) becomes
// the current directory; "*" opens the browser, a menu
// of the current directory's subdirectories with ".." first, in which each
// chosen directory becomes current and the menu opens again on it until it
// is left otherwise.  Esc at the field changes nothing.  Ends by showing
// "Now in: " and the current directory.
void CHGDIR();

// True when NAME (trailing blanks not significant) holds "*" or "?".
bool isPattern(std::string_view name);

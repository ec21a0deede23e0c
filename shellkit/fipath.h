#pragma once
// FIPATH: the directory part of a path name.
#include <string>
#include <string_view>

#include "runtime/ftext.h"
#include "runtime/real.h"

// FIPATH(full, path, lpath): path := full up to and including the last path
// separator (CFGPTH.PATHSEP; "/" while that is blank) at or before full's last
// non-blank character, lpath := its length.  Without a separator: a drive
// prefix "x:" gives path "x:" and lpath 2; otherwise path is blank, lpath 0.
// path is blank-padded (or cut) to its own width; lpath counts full's
// characters.
void FIPATH(std::string_view full, FTextRef path, int4& lpath);

// The characters of full after its directory part, trailing blanks dropped.
std::string_view fileNamePart(std::string_view full);

// A typed file name with a leading "~" expanded as the shells do: "~" and
// "~/..." name the home directory ($HOME, else the user's entry in the
// password file), "~user" and "~user/..." that user's home directory.  Any
// other name, and "~user" of a user the system does not know, comes back as
// it is.  Trailing blanks are dropped.
std::string expandHome(std::string_view name);

// The one gate of every file name a person types (the file dialogs, the
// directory change, Edit Param's file names, the custom plot's output): a
// name reaches the file system exactly as typed, a leading "~" expanded
// (expandHome), or is refused.  TYPED is the field's text; OUTSIDE counts the
// characters typed into it that it could not take (outside ASCII, or outside
// the code page: getsDroppedChars), BEYOND those typed with the field full
// (getsCutChars); CAPACITY is the field's capacity and ROOM the most
// characters the expanded name may have (-1: CAPACITY, the name goes back
// into the field).
struct TypedName {
    std::string name;  // the name to use (trailing blanks dropped)
    std::string why;   // blank when taken; otherwise the refusal, a sentence
};
// Refusals: "File names take ASCII characters only; name not used." (a
// character left out, or a byte outside 32-126 in TYPED), "Name longer than
// N characters; name not used." (a character typed beyond the field), "Name
// too long: " and the expanded name (longer than ROOM).
TypedName typedFileName(std::string_view typed, int outside, int beyond, int capacity,
                        int room = -1);
// The gate on the last GETS field (shellkit/geti.h) that edited TYPED.
TypedName typedFileName(std::string_view typed, int capacity, int room = -1);

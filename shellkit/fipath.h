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

#pragma once
// Switch defaults and the program's configuration file.
#include <string_view>

// INTTOG: gives every switch of SWITCH its default (LJCOMPRESS, SPECLIST and
// FLASHON are left as they are).  Writes SWITCH.
void INTTOG();

// GETCFG: reads the configuration file named by the environment variable
// ZORVACFG, else "zorva.cfg" in DATADIR, once, overriding single values of
// CFGPTH, SWITCH and PROGID by key.  A file that cannot be opened leaves every
// value as it is.  Nothing is reported.  Reads PROGID, CFGPTH.DATADIR/LDATA.
void GETCFG();

// One record of the configuration file, applied to the blocks (cut at 80
// characters; comment, blank, key-less and unknown lines are passed over).
void cfgLine(std::string_view line);

// The configuration file's name as GETCFG looks for it.
std::string cfgFileName();

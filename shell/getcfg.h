#pragma once
// Switch defaults and the program's configuration file.
#include <string>
#include <string_view>

// INTTOG: gives every switch of SWITCH its default (LJCOMPRESS, SPECLIST and
// FLASHON are left as they are).  Writes SWITCH.
void INTTOG();

// GETCFG: reads the configuration file named by the environment variable
// ZORVACFG, else "zorva.cfg" in DATADIR, once, overriding single values of
// CFGPTH, SWITCH and PROGID by key.  A file that cannot be opened leaves every
// value as it is, with a start-up notice (shell/startnote.h).  Reads PROGID,
// CFGPTH.DATADIR/LDATA.
void GETCFG();

// One record of the configuration file, applied to the blocks (cut at 80
// characters; comment, blank, key-less and unknown lines are passed over).
// A text value longer than its field, or than the 60 characters a value
// holds, is not used: the field keeps its value and a start-up notice says so.
void cfgLine(std::string_view line);

// One "KEY = value ! comment" record of the configuration or screen file,
// cut at 80 characters: the key and the value without the blanks around
// them, the key at most 20 characters, the value at most 60 (a "!" before
// the "=" leaves no value and the comment in the key).  BLANK: the record is
// empty or a comment; HASEQUALS: it holds an "=".
struct SettingRecord {
    bool blank = true;
    bool hasEquals = false;
    std::string key, value;
};
SettingRecord splitSetting(std::string_view raw);

// The configuration file's name as GETCFG looks for it.
std::string cfgFileName();

#pragma once
// Notices of the start-up: what the program could not use while it started
// (a data directory that does not exist, a configuration file that cannot be
// read, a configured name too long for its field).  They are collected before
// the window exists and shown on the message row once it is up, so that
// nothing is replaced by a default without a word.
#include <string>
#include <vector>

// Adds TEXT to the notices (the same text once).
void startupNotice(const std::string& text);
// The notices not shown yet.
const std::vector<std::string>& startupNotices();
// Forgets them (the start-up begins with none).
void clearStartupNotices();
// Shows each notice with ERRMSG, oldest first, and forgets them.
void showStartupNotices();

// Checks what the start values and the configuration name: the data
// directory must exist, and every name built from the home and data
// directories must fit its field.  Reads CFGPTH; adds notices.
void checkStartDirectories();

// Start-up files (the configuration, the screen layout) are read only when
// they are regular files of at most this many bytes: a name that leads to a
// FIFO, a device or a directory, or a file no real one grows to, is not read.
inline constexpr long long kStartFileMaxBytes = 1 << 20;
// Why the start-up file NAME cannot be read ("not found", "not a regular
// file", "larger than 1 MB"); empty when it can.  Never opens NAME.
std::string startFileProblem(const std::string& name);

// A bare name (no '/') of a file the program supplies (the screen layout, the
// stroke fonts): as given when the current directory has it, else in the data
// directory when that has it, else as given.
std::string dataFileName(const std::string& name);

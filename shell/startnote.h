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

/*
 * Keeps start-up notices in one list until a screen can show them, and checks the names used at
 * start-up. The directory check and the file lookup read CFGPTH, so it must be filled before they
 * are called.
 */
#include "shell/startnote.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "runtime/boundedfile.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"

namespace {
// The notices not shown yet, kept from the start-up's steps to the first
// screen (listed in the map); clearStartupNotices gives the start.
std::vector<std::string> gNotices;
}  // namespace

void startupNotice(const std::string& text) {
    if (std::find(gNotices.begin(), gNotices.end(), text) == gNotices.end())
        gNotices.push_back(text);
}

const std::vector<std::string>& startupNotices() { return gNotices; }

void clearStartupNotices() { gNotices.clear(); }

void showStartupNotices() {
    // The list is moved out first, so a notice added while ERRMSG runs goes into the emptied list
    // and does not disturb this loop.
    const std::vector<std::string> shown = std::move(gNotices);
    gNotices.clear();
    for (const std::string& n : shown) ERRMSG(n);
}

void checkStartDirectories() {
    const std::string data(trimRight(CFGPTH.DATADIR.view()));
    // With an error code the test returns false instead of throwing when the path cannot be
    // examined.
    std::error_code ec;
    if (!data.empty() && !std::filesystem::is_directory(data, ec))
        startupNotice("Data directory " + data + " not found: no configuration, calibration or prolog files.");
}

std::string startFileProblem(const std::string& name) {
    return regularFileProblem(name, kStartFileMaxBytes);
}

std::string dataFileName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return name;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) return name;
    // Joined without a separator, so DATADIR must end in '/', as setStartValues leaves it.
    const std::string inData = std::string(CFGPTH.DATADIR.sub(1, CFGPTH.LDATA)) + name;
    if (CFGPTH.LDATA > 0 && ::stat(inData.c_str(), &st) == 0) return inData;
    return name;
}

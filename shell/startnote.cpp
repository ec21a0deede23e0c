#include "shell/startnote.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "shellkit/message.h"
#include "blocks/shellblk.h"

namespace {
std::vector<std::string> gNotices;
}  // namespace

void startupNotice(const std::string& text) {
    if (std::find(gNotices.begin(), gNotices.end(), text) == gNotices.end())
        gNotices.push_back(text);
}

const std::vector<std::string>& startupNotices() { return gNotices; }

void clearStartupNotices() { gNotices.clear(); }

void showStartupNotices() {
    const std::vector<std::string> shown = std::move(gNotices);
    gNotices.clear();
    for (const std::string& n : shown) ERRMSG(n);
}

void checkStartDirectories() {
    const std::string data(trimRight(CFGPTH.DATADIR.view()));
    std::error_code ec;
    if (!data.empty() && !std::filesystem::is_directory(data, ec))
        startupNotice("Data directory " + data + " not found: no configuration, calibration or prolog files.");
}

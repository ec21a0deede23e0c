/*
 * Loads the plot box, margins and pixel size of the screen from a settings file. GETSCR runs
 * getscrStreams on the console, which sets the defaults, passes each record to scrLine and lets
 * scrCheckBox test the finished box. Records use the syntax of the configuration file, through
 * splitSetting. GETCFG must have run first if its SCREENFILE entry is to count.
 */
#include "shell/getscr.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>

#include "runtime/recio.h"
#include "shell/getcfg.h"
#include "blocks/pltlay.h"
#include "shellkit/shconv.h"
#include "blocks/shellblk.h"
#include "shell/startnote.h"

namespace {

constexpr real kLlx = 0.0f, kLly = 0.106f, kUrx = 0.83f, kUry = 0.96667f;
constexpr int kMaxPixels = 16384;

// A console line in free-format style: one blank, then the text.
void say(std::ostream& out, std::string_view text) { out << ' ' << text << '\n' << std::flush; }

}  // namespace

void scrDefaults() {
    PLTLAY.BOX_LLX = kLlx;
    PLTLAY.BOX_LLY = kLly;
    PLTLAY.BOX_URX = kUrx;
    PLTLAY.BOX_URY = kUry;
    TXTSCR.XPIXELS = 1200;
    TXTSCR.YPIXELS = 800;
    PLTLAY.XTMARG = 0.04f;
    PLTLAY.YTMARG = 0.03f;
}

// A numeric value is tried against the number keys first. A known key whose number is out of range
// does not return there, so it reaches the complaint at the end like an unknown key. A record
// without "=" has an empty key and is reported as missing its keyword.
void scrLine(std::string_view raw, std::ostream& out) {
    const SettingRecord rec = splitSetting(raw);
    if (rec.blank) return;
    std::string key = rec.key;
    const std::string& value = rec.value;
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

    real v = 0.0f;
    if (shellToReal(value, v)) {
        const bool corner = v >= 0.0f && v <= 1.0f;
        // The test precedes the cut to a whole number: 0.5 is refused instead of becoming 0, and
        // 16384.7 passes and becomes 16384.
        const bool pixels = v >= 1.0f && v < static_cast<real>(kMaxPixels + 1);
        real* box = nullptr;
        if (key == "BOX-LLX") box = &PLTLAY.BOX_LLX;
        if (key == "BOX-LLY") box = &PLTLAY.BOX_LLY;
        if (key == "BOX-URX") box = &PLTLAY.BOX_URX;
        if (key == "BOX-URY") box = &PLTLAY.BOX_URY;
        if (box && corner) {
            *box = v;
            return;
        }
        if (key == "XBORDER") {
            PLTLAY.XBORDER = v;
            return;
        }
        if (key == "YBORDER") {
            PLTLAY.YBORDER = v;
            return;
        }
        if (key == "XPIXELS" && pixels) {
            TXTSCR.XPIXELS = static_cast<int4>(v);
            return;
        }
        if (key == "YPIXELS" && pixels) {
            TXTSCR.YPIXELS = static_cast<int4>(v);
            return;
        }
    }
    if (key == "XTITLE") {
        // Compared as written, since only the key was upper-cased: capitals ON at the start give
        // the margin, other values set it to 0.
        PLTLAY.XTMARG = value.compare(0, 2, "ON") == 0 ? 0.04f : 0.0f;
    } else if (key == "YTITLE") {
        PLTLAY.YTMARG = value.compare(0, 2, "ON") == 0 ? 0.03f : 0.0f;
    } else if (key.empty()) {
        say(out, "Missing keyword in SCR file.");
    } else {
        say(out, "Unrecognized keyword in SCR file.");
    }
}

// Runs after the last record because a corner may be valid only together with a later one. With
// BOX-LLX at 0.9 and BOX-URX left at 0.83, both X corners return to 0 and 0.83. Equal corners
// count as out of order too.
void scrCheckBox(std::ostream& out) {
    if (!(PLTLAY.BOX_LLX < PLTLAY.BOX_URX)) {
        PLTLAY.BOX_LLX = kLlx;
        PLTLAY.BOX_URX = kUrx;
        say(out, "Unrecognized keyword in SCR file.");
    }
    if (!(PLTLAY.BOX_LLY < PLTLAY.BOX_URY)) {
        PLTLAY.BOX_LLY = kLly;
        PLTLAY.BOX_URY = kUry;
        say(out, "Unrecognized keyword in SCR file.");
    }
}

void getscrStreams(std::ostream& out, std::istream& in) {
    scrDefaults();
    const int unit = IOUNIT.IUNIT;
    const std::string name = dataFileName(CFGPTH.SCREENFILE.trimmed());
    const std::string problem = startFileProblem(name);
    if (!problem.empty() || ioOpen(unit, name, FileStatus::kOld) != Io::kOk) {
        say(out, "Could not open screen file " + CFGPTH.SCREENFILE.trimmed());
        startupNotice("Could not open screen file " + name + " (" +
                      (problem.empty() ? "not readable" : problem) +
                      "): the built-in screen layout is in use.");
        say(out, "Check \"screenfile\" entry in configuraton file.");
        say(out, "Press ENTER to continue ...");
        std::string answer;
        // Holds the start until a line is entered, so the messages can be read. The defaults set
        // above stay in force and need no box check.
        std::getline(in, answer);
        return;
    }
    FText<80> record;
    while (readFmt(unit, "(A80)", record) == Io::kOk) scrLine(record.view(), out);
    ioClose(unit);
    scrCheckBox(out);
}

void GETSCR() { getscrStreams(std::cout, std::cin); }

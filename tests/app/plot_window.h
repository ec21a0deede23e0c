#pragma once
// The window sessions of the plot tests (run in a child process on a private
// X server): commands run while the window serves its events, and the
// graphics window of the program's start-up with a 512-channel spectrum to
// plot.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "app/own_display.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "blocks/spclst.h"
#include "platform/sdl/sdl_host.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "shell/plotscreen.h"  // tests/shell: spectra with known values
#include "tests/fontdir.h"

// Runs a command while the window keeps serving its events.
inline void runServing(SdlHost& host, const std::string& cmd) {
    pid_t pid;
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>(cmd.c_str()), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return;
    int status;
    while (waitpid(pid, &status, WNOHANG) == 0) host.sleepMs(10);
}

// Starts the graphics window on HOST with HOME as home and working folder,
// the palette, font and plot layout of the program's start-up and a
// 512-channel spectrum as the current entry (not drawn yet).  Without a
// window the report says "nowindow" and the session ends with status 2.
inline void startPlotWindow(SdlHost& host, std::ostream& rep, const std::filesystem::path& home) {
    std::filesystem::create_directories(home);
    std::filesystem::current_path(home);
    setenv("HOME", home.c_str(), 1);
    setHost(&host);
    ZStateReset();
    ZLibInit("");
    ZGrInit("G");
    if (!host.windowShown()) {
        rep << "nowindow\n";
        rep.flush();
        std::_Exit(2);
    }
    const char* src = std::getenv("ZORVA_SOURCE_DIR");
    gZConfig.chardir = fontDirField(std::string(src ? src : ZORVA_SOURCE_DIR) + "/data/");
    ZGrCharSet("complexg.chr");
    ZGrCharSize(0.7f, 0.7f);
    ZGrPaletteRgb(0, 191, 191, 191);
    ZGrPaletteRgb(224, 0, 0, 0);
    PLTFNT.FONTS(4) = "complexg.chr";
    PLTFNT.IFONT = 4;
    SWITCH.GRAPHICS = true;
    SWITCH.XSCALE = 2;
    SWITCH.YSCALE = 2;
    SWITCH.ERRORBARS = SWITCH.TITLE = SWITCH.AUTOX = SWITCH.AUTOY = SWITCH.NOTZOOMED = true;
    PLTLAY.BOX_LLY = 0.106f;
    PLTLAY.BOX_URX = 0.83f;
    PLTLAY.BOX_URY = 0.96667f;
    TXTSCR.ROWS = 30;
    TXTSCR.COLUMNS = 80;
    plotscreen::fillEntry(1, 512);
    SPCLST.ICUR = 1;
}

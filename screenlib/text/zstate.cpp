/*
 * Holds the one instance of each state block that the screen library's routines share, and puts
 * them all back to their start values in a single call. The reset assigns a fresh object to each
 * block, then fills in the few tables whose start value is not the plain default.
 */
#include "screenlib/text/zstate.h"

HostEventQueue gHostQueue;
HostWindowState gHostWin;
HostHandles gHostHandles;
HostDefaults gHostDefaults;
HostWindowRequest gHostRequest;
HostTextState gHostText;

ZLibConfig gZConfig;
ZDevSel gZDevSel;
ZOptTab gZOptTab;
ZKeyTab gZKeyTab;
ZErrorState gZError;

ZScreenBuf gZScr;
ZTextArgs gZTx;
ZScreenGeo gZGeo;
ZTextAttr gZAttr;
ZWindowStack gZWin;
ZFrameState gZFrame;
ZInputState gZIn;
ZMenuState gZMenu;

// Discards live state too, such as saved pixels, the window stack and the redraw callback in gZIn.
void ZStateReset() {
    gHostQueue = HostEventQueue{};
    gHostWin = HostWindowState{};
    gHostHandles = HostHandles{};
    gHostDefaults = HostDefaults{};
    gHostRequest = HostWindowRequest{};
    gHostText = HostTextState{};

    gZConfig = ZLibConfig{};
    gZDevSel = ZDevSel{};
    gZOptTab = ZOptTab{};
    // The fill has to follow the assignment above, which would otherwise overwrite the -999 marks.
    gZOptTab.cur.fill(-999);
    gZOptTab.rem.fill(-999);
    gZKeyTab = ZKeyTab{};
    gZError = ZErrorState{};

    gZScr = ZScreenBuf{};
    gZScr.ch.fill(' ');
    // 15 is foreground 15 on background 0, the same as the start value of cur_colour.
    gZScr.colour.fill(15);
    gZTx = ZTextArgs{};
    gZGeo = ZScreenGeo{};
    gZAttr = ZTextAttr{};
    gZWin = ZWindowStack{};
    gZFrame = ZFrameState{};
    gZIn = ZInputState{};
    gZMenu = ZMenuState{};

    ZStateResetServices();
}

// ---- services: begin ----
ZOsState gZOs;
void ZStateResetServices() { gZOs = ZOsState{}; }
// ---- services: end ----

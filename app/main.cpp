// zorva: the program's entry point.  Start-up, the main loop and the end are
// the shell's; this file only installs the window host and hands over to it.
#include "platform/host.h"
#include "shell/zorva4.h"

#ifdef ZORVA_HAVE_SDL
#include "platform/sdl/sdl_host.h"
#endif

int main() {
#ifdef ZORVA_HAVE_SDL
    SdlHost host;
    setHost(&host);
    const int code = ZORVA4();
    host.exitProcess(code);
#else
    return ZORVA4();
#endif
}

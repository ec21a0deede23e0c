#include "spectra/anhook.h"

#include "blocks/fitdata.h"
#include "screenlib/text/ztext.h"
#include "shellkit/message.h"

AnalysisHooks ANHOOK;

void anFiles(int code) {
    if (ANHOOK.files) ANHOOK.files(code);
}
void anDofit(int mode) {
    if (ANHOOK.dofit)
        ANHOOK.dofit(mode);
    else {
        ERRMSG("The fit is not available yet.");
        FITSTA.FITSTA = 4;
    }
}
void anFlasher() {
    if (ANHOOK.flasher) ANHOOK.flasher();
}
void anIntprn() {
    if (ANHOOK.intprn) ANHOOK.intprn();
}
void anClsprn() {
    if (ANHOOK.clsprn) ANHOOK.clsprn();
}
void anClrall() {
    if (ANHOOK.clrall)
        ANHOOK.clrall();
    else
        ZScreenClear();
}

/*
 * Forwards each call to the function pointer installed in the shared ANHOOK, and does nothing
 * while that pointer is null.
 */
#include "spectra/anhook.h"

AnalysisHooks ANHOOK;

void anFiles(int code) {
    if (ANHOOK.files) ANHOOK.files(code);
}
void anDofit(int mode) {
    if (ANHOOK.dofit) ANHOOK.dofit(mode);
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
    if (ANHOOK.clrall) ANHOOK.clrall();
}

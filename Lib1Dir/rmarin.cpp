/*
 * Seeds the generator from the current time of day.
 */
#include "Lib1Dir/ranmar.h"
#include "screenlib/text/zosdirlist.h"

void RMARIN() {
    int hour = 0, minute = 0, second = 0;
    ZOsTime(hour, minute, second);
    RMARIN_CLOCK(hour, minute, second);
}

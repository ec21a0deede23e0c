/*
 * Holds the engine's state; resetting assigns a default-built block.
 */
#include "fitting/fiteng.h"

FitengBlock FITENG;

void resetFiteng() { FITENG = FitengBlock{}; }

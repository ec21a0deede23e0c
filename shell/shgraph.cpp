#include "shell/shgraph.h"

// The graphics core is not part of the program yet: no graphics screen.
bool shellGraphicsOpen() { return false; }
void shellGraphicsEnd() {}
void shellGraphicsClear() {}
void shellBarLine() {}
void shellDropOutline(int, int, int, int) {}
void selectNormalColour() {}

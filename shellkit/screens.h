#pragma once
// The screen open, clear and close routines that commands call again (the
// start-up and the end are in shell/zorva4.h).

// CLRALL: clears the graphics area (when GRAPHICS) and the text screen.
void CLRALL();
// INTGRA: opens or reopens the graphics screen; draws the list panel and the
// current entry.
void INTGRA();
// ENDGR: leaves graphics for the 80 x 25 text screen (once).
void ENDGR();
// The list-panel geometry from ROWS, COLUMNS and BOX_URX (LSTBOT, LSTPAG, LSTCOL).
void setListGeometry();

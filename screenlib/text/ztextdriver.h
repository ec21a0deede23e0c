#pragma once
// Text screen driver: the one device driver of the text side.  The text
// routines lay operands in gZTx.a(1..6) (and the cursor and work text of
// gZTx) and send one op code; the driver draws on the host window.
//
//  op  name                 operands   effect
//   1  TextOpScreenSize     -          screen set-up (also any code outside 2-27)
//   2  TextOpHide           -          hide the window
//   3  TextOpCursorMove     cursor     nothing (op 22 draws the cursor)
//   4  TextOpClearScreen    -          fill the whole screen with the background
//   5  TextOpClearLine      A2         fill row A2
//   8  TextOpColours        A1 bg, A2 fg, A4 attribute bits
//   9  TextOpTranslateKey   A5         key translation in place
//  12, 24 TextOpScroll      A1-A6      scroll a rectangle by A5 in direction A6
//  13  TextOpFill           A1-A4      fill a rectangle with the background
//  15, 25 TextOpScratchArea A1-A5      save (A5 = 0) / restore a rectangle, scratch slot
//  16  TextOpOpenWindow     A1, A2     show the text window of A1 x A2 cells
//  17  TextOpWriteDown      cursor, A5 write A5 characters of the work text downwards
//  18  TextOpWrite          cursor, A5 write A5 characters of the work text
//  19  TextOpFrameChars     -          frame characters for the frame style
//  21  TextOpBeep           -          bell
//  22  TextOpCursorDraw     cursor     draw or remove the text cursor
//  23  TextOpReadEvent      A5         A5 = 0 poll, else wait; A5 = event code
//  26  TextOpWindowArea     A1-A5      save / restore a rectangle for the top window
//  27  TextOpTitle          -          text-window title from the settings
//  6, 7, 10, 11, 14, 20                nothing
// Reads and writes: gZTx, gZScr, gZGeo, gZAttr, gZIn, gZWin (save buffer),
// gZConfig, gHostRequest, gZOptTab.
int ZTextDriverCall(int op);

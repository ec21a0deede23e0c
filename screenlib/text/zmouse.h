#pragma once
// Mouse driver: which mouse and window events the host queues, the pointer
// shape and limits, and the locator wait.  Operands and results lie in the
// input state gZIn.
//
//  op  effect
//   1  (and any number outside 2-12) host event mask := mask of op 9; shape; limits = screen
//   2  locator on: mask := press (+close with flag 64, +expose with flag 32 or
//      on the text display, +move while tracking); shape := cross-hair
//   3, 4  locator mode := 3 or 4
//   5  locator wait (result in gZIn.wait_result, position in gZIn.pos_*)
//   6  pointer to the stored locator position
//   7, 8  pointer limits := locator limits / whole screen
//   9  event mask from the input event flags, stored and set in the host
//  10  host pointer shape := gZIn.pointer_shape
//  11  mouse present?  (none: device 1; present: device 3 unless 2 or 3)
//  12  current time in milliseconds
void ZMouseDriverCall(int op);
void ZMouseDriver(int op);
// Sends the op only when the display in use has a mouse.
void ZMouseDriverCallChecked(int op);
void ZMouseSelectDevice(int device);
// which 0: the whole screen, 1: the locator limits.  The pointer limits come
// from the display and the input state; xlimits and ylimits are not read.
// The locator limits confine the pointer until the whole screen is set
// again: it is kept inside them, and the locator wait brings a pointer that
// lies outside them (or outside the window) to the locator's position.
void ZMouseLimitsSet(int xlimits, int ylimits, int which);
// Stage 3 of the key translation for the locator wait.
int ZMouseKeyCode(int raw);

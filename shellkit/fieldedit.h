#pragma once
// The editing rules of the one-line field editors, apart from the screen:
// each editor is a small state fed one key code at a time.  feed() returns
// true when the key ended the editing; the result is then in the state
// (value, key).  The screen routines GETI, GETR, GETS and GETL (geti.h) show
// the state after every key.
#include <string>
#include <string_view>

#include "runtime/real.h"

// Key codes the editors know.
namespace fkey {
inline constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kDel127 = 127;
inline constexpr int kUp = 128, kDown = 129, kRight = 130, kLeft = 131, kPgUp = 132, kPgDn = 133;
inline constexpr int kDelete = 143;
}  // namespace fkey

// Integer field of WIDTH characters (1..9).  Starts with a digit or "-";
// any other first key ends at once with the value unchanged.  Tab, Enter,
// Esc (and, with ARROWS, 128-133) end it when the typed text converts to an
// integer; otherwise they are ignored.
struct IntField {
    int width = 5;
    bool arrows = false;
    int value = 0;      // the value: the start value, replaced by a converted entry
    int key = 0;        // the key that ended the editing
    std::string typed;  // the new entry
    bool started = false;
    bool feed(int k);
};

// Real field of 8 characters.  Starts with a digit, "-", ".", "E" or "e";
// one point before the exponent mark, an exponent of up to three characters
// (its sign included).  An entry starting with the mark means a mantissa 1.
// Only finite values are taken.
struct RealField {
    bool arrows = false;
    real value = 0.0f;
    int key = 0;
    std::string typed;
    bool started = false;
    bool point = false;
    int mark = 0;  // position of the exponent mark in typed (1-based), 0 when none
    bool feed(int k);
    // The text handed to the converter for an entry.
    static std::string completed(const std::string& typed);
};

// Text field: the text (of capacity LS) edited by appending at the end and
// taking back the last character; no editing inside the text.
struct TextField {
    int ls = 0;     // capacity of the text
    int width = 0;  // field width on the screen
    bool arrows = false;
    std::string text;  // the text, trailing blanks removed at the start
    int cur = 0;       // characters kept while editing
    int key = 0;
    bool started = false;   // first-key decision made
    bool scrolled = false;  // the shown part moved: clear the field before showing it
    int foreign = 0;        // characters outside ASCII typed (codes 384-511), not taken
    int beyond = 0;         // characters typed with the text at its capacity, not taken
    // Sets up the state for an initial text; returns true when editing starts at once (blank text).
    void begin(std::string_view initial, int capacity, int fieldWidth, bool withArrows);
    bool feed(int k);
    // First shown character (1-based) of the editing display.
    int shownFrom() const;
    // The final text (cut after cur characters when it was edited).
    std::string result() const;
};

// Choice between two words: y/Y true, n/N false, Enter or Esc keep the value;
// with ARROWS any other key ends with the value kept.
struct ChoiceField {
    bool arrows = false;
    bool value = false;
    int key = 0;
    bool feed(int k);
};

// The yes/no pop-up's answer to a key: 1 yes, 0 no, -1 not an answer.
int yesNoAnswer(int key);

// The editing display of an integer or real field: the typed characters,
// then "_" when fewer than WIDTH are typed and a blank when fewer than WIDTH - 1.
std::string typedDisplay(const std::string& typed, int width);

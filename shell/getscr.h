#pragma once
// The screen-layout file: graphics size in pixels and the place of the plot
// box on the screen.
#include <iosfwd>
#include <string_view>

// GETSCR: sets the layout defaults, then reads the file named by
// CFGPTH.SCREENFILE.  Its complaints go to the standard output; when the file
// cannot be opened three lines are written and one line is read from the
// standard input, and a start-up notice (shell/startnote.h) says so in the
// window.  Writes PLTLAY (BOX_*, XBORDER, YBORDER, XTMARG, YTMARG) and
// TXTSCR (XPIXELS, YPIXELS).
void GETSCR();

// The same with the console streams given (tests).
void getscrStreams(std::ostream& out, std::istream& in);

// Sets the defaults of every value the file may hold (XBORDER, YBORDER excepted).
void scrDefaults();

// One record of the file, applied to the blocks; a complaint line is written
// to OUT.  A corner outside 0..1 or a pixel size that is not a positive number
// up to 16384 is refused like an unknown key.
void scrLine(std::string_view line, std::ostream& out);

// After the last record: an axis whose two box corners are not in order gets
// both corners back at their defaults, with a complaint line.
void scrCheckBox(std::ostream& out);

#pragma once
// Where the text side calls into the graphics side.  Each hook is a plain
// function pointer that the graphics side installs when it starts; until
// then the defaults below act (most do nothing).  Nothing else of the
// graphics side is visible to the text side.
#include <cstdint>

struct ZGraphicsSeam {
    // Graphics op 18 on the screen: open the graphics window.  The default
    // opens the host window in graphics mode with the size and text grid of
    // display mode 2, so that text over graphics works without the graphics
    // side.
    void (*open_window)() = nullptr;
    // Graphics op 19 on the screen: end graphics (before a text window opens).
    void (*end_graphics)() = nullptr;
    // Graphics op 17: clear the graphics screen.  Default: fill the
    // framebuffer with the text background.
    void (*clear_screen)() = nullptr;
    // Graphics op 37: show the graphics-display title.  Default: host title.
    void (*set_title)() = nullptr;
    // Frames over graphics: save the drawing state, draw one line in device
    // pixels (y grows upward from the bottom) in the colour `rgb` (0x00RRGGBB,
    // the colour of the text the frame belongs to), restore the drawing
    // state.  Default: a line straight into the framebuffer.
    void (*save_state)() = nullptr;
    void (*line)(int x1, int y1, int x2, int y2, std::uint32_t rgb) = nullptr;
    void (*restore_state)() = nullptr;
    // RGB of a palette entry (text colours over graphics).  Default: the
    // sixteen text colours by their palette entries.
    std::uint32_t (*palette_rgb)(int entry) = nullptr;
    // Display-mode set-up: default palette, graphics area re-established,
    // drawing state sent again.  Default: nothing.
    void (*mode_defaults)() = nullptr;
    void (*area_again)() = nullptr;
    // Graphics query values (screen queries 101-124).  Default: 0.
    int (*query)(int index) = nullptr;
    int graphics_initialised = 0;  // set by the graphics start-up
};

extern ZGraphicsSeam gZGraphicsSeam;

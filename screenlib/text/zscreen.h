#pragma once
// The screen library's text side in one include: the public routines the
// program calls (text screen, windows, display, keyboard, menus, library
// control, strings, numbers, operating-system services).
#include "screenlib/text/zkey.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zmenu.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstr.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/zwin.h"

#pragma once
// The graphics side of the screen library in one include.
#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrchar.h"
#include "screenlib/graphics/zgrclip.h"
#include "screenlib/graphics/zgrcolour.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrjoin.h"
#include "screenlib/graphics/zgrlocate.h"
#include "screenlib/graphics/zgrscreen.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zgrtextside.h"

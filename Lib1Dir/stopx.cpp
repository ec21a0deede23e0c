/*
 * STOPX forwards to one program-wide hook; the null test comes first, so nullptr is not called.
 */
#include "Lib1Dir/stopx.h"

namespace {
OptInterruptHook gInterruptHook = nullptr;  // installed at start-up
}  // namespace

bool STOPX(int& IDUMMY) {
    (void)IDUMMY;
    return gInterruptHook != nullptr && gInterruptHook();
}

void optSetInterruptHook(OptInterruptHook hook) { gInterruptHook = hook; }

/*
 * Holds the one process-wide instance of each graphics state block and puts the blocks back to
 * their start values, leaving IGRKEPT to its own reset.
 */
#include "screenlib/graphics/zgrstate.h"

GrOperands IGROPND;
GrPoints IGRPOINTS;
GrPathBuffer IPATHBF;
GrState IGRSTAT;
GrText IGRTEXT;
GrDevices IDEVSEL;
GrPalette IPALETTE;
GrLocator IGRLOC;
GrSaved IGRSAVE;
GrKept IGRKEPT;

void resetGrKept() { IGRKEPT = GrKept{}; }

void ZGrStateReset() {
    IGROPND = GrOperands{};
    IGRPOINTS = GrPoints{};
    IPATHBF = GrPathBuffer{};
    IGRSTAT = GrState{};
    IGRTEXT = GrText{};
    IDEVSEL = GrDevices{};
    // The screen performs ops 2..37, not op 1.
    for (int i = 1; i <= 40; ++i) IDEVSEL.GrCapScreen(i) = (i >= 2 && i <= 37) ? 'W' : ' ';
    // These per-device arrays have no start value in their struct, so the non-zero ones are set
    // here.
    for (int d = 1; d <= 2; ++d) {
        IDEVSEL.angleStep(d) = 1;
        IDEVSEL.wideLines(d) = 1;
        IDEVSEL.hwStyles(d) = 8;
        IDEVSEL.hwMaxSize(d) = 1.7e38f;
        IDEVSEL.hcScale(d) = 1.0f;
    }
    IPALETTE = GrPalette{};
    IGRLOC = GrLocator{};
    IGRSAVE = GrSaved{};
}

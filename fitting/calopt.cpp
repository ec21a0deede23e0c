#include "fitting/calopt.h"

#include "fitting/fitdata.h"

bool STOPX(int& IDUMMY) {
    (void)IDUMMY;
    return FITSTA.FITSTA > 0;
}

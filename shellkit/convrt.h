#pragma once
// The 8-character number text that every real-valued field, panel and report
// of the program shows, and the two routines that write it on the text screen.
#include "runtime/ftext.h"
#include "runtime/real.h"

// CONVRT: X as an 8-character text in STR (blank-padded; only its first 8
// characters are written, a shorter STR gets what fits).
//  FIXED false: the general form, three decimals right-justified for values
//   of up to four integer places (sign included) above 0.1, for 0 and for
//   whole thousandths between 0.001 and 0.1; the exponent form "d.ddde±x"
//   otherwise.
//  FIXED true: the shortest fixed-point text left-justified, without trailing
//   zeros or point and without the zero before the point ("2.5", "12", ".25",
//   "-.25"); values that do not fit in 8 places take the exponent form
//   without trailing zeros ("5e8").
// Non-finite values give "NaN", "+Inf" or "-Inf" (right-justified in the
// general form, left-justified in the fixed form).  A rounded value that
// would not fit its fixed-point field takes the exponent form.  No failure.
void CONVRT(real X, FTextRef STR, bool FIXED);

// The same as an 8-character std::string (tests, callers that build lines).
FText<8> convrtText(real X, bool FIXED);

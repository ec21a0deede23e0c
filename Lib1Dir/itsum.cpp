/*
 * Prints the progress and final reports of an optimisation run, driven by the code in IV(1). ITSUM
 * maps that code to a small case number, then writes in turn an iteration line, a closing message
 * with the solution, and a starting table, as the case and the print switches allow. IV(SUMNOW)
 * and IV(HDRDUE) carry the line count and the pending heading from call to call. It also changes
 * solver state: a start report clears several V entries, so it is not a pure output routine.
 */
#include "Lib1Dir/itsum.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Lib1Dir/parck.h"

namespace {
// Both tables are indexed by IV(SUSE), 1 to 6, and printed side by side as one seven-character
// column; 5 gives "  G-S-G".
const char* const kModel1[7] = {"", "   ", "   ", "   ", "   ", "  G", "  S"};
const char* const kModel2[7] = {"", " G  ", " S  ", "G-S ", "S-G ", "-S-G", "-G-S"};
// Indexed by the mapped case number. The first three entries are blank because messages start at
// case 3.
const char* const kMessages[16] = {"",
                                   "",
                                   "",
                                   " ***** X-CONVERGENCE *****",
                                   " ***** RELATIVE FUNCTION CONVERGENCE *****",
                                   " ***** X- AND RELATIVE FUNCTION CONVERGENCE *****",
                                   " ***** ABSOLUTE FUNCTION CONVERGENCE *****",
                                   " ***** SINGULAR CONVERGENCE *****",
                                   " ***** FALSE CONVERGENCE *****",
                                   " ***** FUNCTION EVALUATION LIMIT *****",
                                   " ***** ITERATION LIMIT *****",
                                   " ***** STOPX *****",
                                   " ***** INITIAL F(X) CANNOT BE COMPUTED *****",
                                   " ***** BAD PARAMETERS TO ASSESS *****",
                                   " ***** GRADIENT COULD NOT BE COMPUTED *****",
                                   " INCONSISTENT DIMENSIONS"};

std::string e(int w, int d, real x) {
    char b[48];
    optFmtE(b, w, d, x);
    return b;
}

void heading(std::FILE* out, bool ls, bool longForm) {
    if (ls)
        std::fprintf(out, "\n   IT   NF      F       RELDF   PRELDF   RELDX  MODEL  STPPAR%s\n",
                     longForm ? "  D*STEP  NPRELDF" : "");
    else
        std::fprintf(out, "\n    IT   NF       F        RELDF    PRELDF    RELDX   STPPAR%s\n",
                     longForm ? "   D*STEP   NPRELDF" : "");
}
}  // namespace

void ITSUM(RVec D, RVec G, IVec IV, int LIV, int LV, int P, RVec V, RVec X) {
    (void)LIV;
    (void)LV;
    const int pu = IV(PUNIT);
    // With printing off, the counters and the V entries cleared further down stay untouched as
    // well.
    if (pu == 0) return;
    std::FILE* out = optPrintStream(pu);
    const int iv1 = IV(1);
    // Codes above 62 are folded down next to the small ones: 63 becomes 12 and 65 becomes 14. A
    // code such as 70 becomes 19, fails the range check below and is printed as a bare number,
    // which also keeps the index into kMessages in range.
    int c = iv1 > 62 ? iv1 - 51 : iv1;
    const bool ls = ((IV(ALGUSE) - 1) % 2) + 1 == 1;
    if (c < 2 || c > 15) {
        std::fprintf(out, "\n ***** IV(1) =%5d *****\n", iv1);
        return;
    }
    const bool first = (c == 2 && IV(ITCNT) == 0);
    const int sumfrq = IV(SUMFRQ);
    if (c <= 11 && !first && sumfrq != 0) {
        bool write = true;
        // A zero count means the latest iteration already has its line, so stopping on a limit or
        // an interrupt does not print it twice.
        if (c >= 10 && IV(SUMNOW) == 0) write = false;
        if (c == 2) {
            IV(SUMNOW) = IV(SUMNOW) + 1;
            // With a frequency of 3 or -3, ordinary iterations print on the third call. The sign
            // only selects the long or short form.
            if (IV(SUMNOW) < std::abs(sumfrq)) write = false;
        }
        if (write) {
            IV(SUMNOW) = 0;
            if (IV(HDRDUE) == 1) heading(out, ls, sumfrq > 0);
            IV(HDRDUE) = 0;
            const int nf = IV(NFEVAL) - std::abs(IV(NFCOVM));
            // Changes are taken relative to the larger of the old and new |F|, and are zero when
            // both are zero: F going from 2 to 1.5 with a difference of 0.5 gives 0.25.
            const real oldf = std::max(std::abs(V(FPREV)), std::abs(V(FVAL)));
            const real reldf = oldf > 0.0f ? V(FDIFF) / oldf : 0.0f;
            const real preldf = oldf > 0.0f ? V(PRDRED) / oldf : 0.0f;
            const real npreldf = oldf > 0.0f ? V(NWTRED) / oldf : 0.0f;
            if (ls) {
                int m = IV(SUSE);
                // An index outside the tables falls back to the plain G entry.
                if (m < 1 || m > 6) m = 1;
                std::fprintf(out, "%6d%5d%s%s%s%s%s%s%s", IV(ITCNT), nf, e(10, 3, V(FVAL)).c_str(),
                             e(9, 2, reldf).c_str(), e(9, 2, preldf).c_str(),
                             e(8, 1, V(RELSTP)).c_str(), kModel1[m], kModel2[m],
                             e(8, 1, V(STPARM)).c_str());
                if (sumfrq > 0)
                    std::fprintf(out, "%s%s", e(8, 1, V(STPNRM)).c_str(), e(9, 2, npreldf).c_str());
            } else {
                std::fprintf(out, "%6d%5d%s%s%s%s%s", IV(ITCNT), nf, e(11, 3, V(FVAL)).c_str(),
                             e(10, 2, reldf).c_str(), e(10, 2, preldf).c_str(),
                             e(9, 1, V(RELSTP)).c_str(), e(9, 1, V(STPARM)).c_str());
                if (sumfrq > 0)
                    std::fprintf(out, "%s%s", e(9, 1, V(STPNRM)).c_str(),
                                 e(10, 2, npreldf).c_str());
            }
            std::fprintf(out, "\n");
        }
    }
    bool startReport = first;
    if (c >= 3) {
        const int stalst = IV(STALST);
        // A negative STALST hides the cases below its magnitude: -5 hides 3 and 4 but prints 5,
        // whereas -1 hides all of them.
        bool msgs = !(stalst == -1 || stalst + c < 0);
        bool solution = false;
        if (msgs) {
            std::fprintf(out, "\n%s\n", kMessages[c]);
            if (c <= 11) solution = true;
            if (c == 12) startReport = true;
            // A gradient failure after some iterations still has a point worth listing; before the
            // first one, only the starting values can be shown.
            if (c == 14) {
                if (IV(ITCNT) > 0)
                    solution = true;
                else
                    startReport = true;
            }
            if (solution && stalst > 0) {
                // Other text now separates the iteration lines, so the next one needs a new
                // heading.
                IV(HDRDUE) = 1;
                const real oldf = std::max(std::abs(V(FPREV)), std::abs(V(FVAL)));
                const real preldf = oldf > 0.0f ? V(PRDRED) / oldf : 0.0f;
                const real npreldf = oldf > 0.0f ? V(NWTRED) / oldf : 0.0f;
                std::fprintf(out,
                             "\n FUNCTION%s   RELDX%s\n FUNC. EVALS%8d         GRAD. EVALS%8d\n "
                             "PRELDF%s      NPRELDF%s\n",
                             e(17, 6, V(FVAL)).c_str(), e(17, 3, V(RELSTP)).c_str(),
                             IV(NFEVAL) - IV(NFCOVM), IV(NGEVAL) - IV(NGCOVM),
                             e(16, 3, preldf).c_str(), e(15, 3, npreldf).c_str());
            }
        } else {
            // Hiding the message does not hide the solution table, which has its own switch in
            // SOLLST.
            solution = (c <= 11) || (c == 14 && IV(ITCNT) > 0);
        }
        if (solution && IV(SOLLST) != 0 && IV(ALGUSE) <= 2) {
            IV(HDRDUE) = 1;
            std::fprintf(out, "\n     I      FINAL X(I)        D(I)          G(I)\n\n");
            for (int i = 1; i <= P; ++i)
                std::fprintf(out, " %5d%s%s%s\n", i, e(16, 6, X(i)).c_str(), e(14, 3, D(i)).c_str(),
                             e(14, 3, G(i)).c_str());
        }
    }
    if (startReport) {
        if (IV(X0LST) != 0) {
            std::fprintf(out, "\n     I     INITIAL X(I)        D(I)\n\n");
            for (int i = 1; i <= P; ++i)
                std::fprintf(out, " %5d%s%s\n", i, e(17, 6, X(i)).c_str(), e(14, 3, D(i)).c_str());
        }
        // These are cleared even when the starting table is switched off, so that later lines show
        // no values left from an earlier run.
        V(STPNRM) = 0.0f;
        V(FDIFF) = 0.0f;
        V(NWTRED) = 0.0f;
        V(PRDRED) = 0.0f;
        V(RELSTP) = 0.0f;
        // Only a true start prints the line for iteration 0 and resets the counters; error cases
        // stop after the table.
        if (first) {
            IV(HDRDUE) = 0;
            IV(SUMNOW) = 0;
            if (sumfrq != 0) {
                heading(out, ls, sumfrq > 0);
                std::fprintf(out, "     0%5d%s\n", IV(NFEVAL), e(ls ? 10 : 11, 3, V(FVAL)).c_str());
            }
        }
    }
    std::fflush(out);
}

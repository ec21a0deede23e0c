/*
 * Computes the figures of the information panel and writes them under the plot. infoValues does
 * the arithmetic on normalised values and touches no shared state; SHOINF limits the count, calls
 * it, and places the results by the screen size in TXTSCR, scaling them back to counts with
 * RHDR(3) and RHDR(4).
 */
#include "shellkit/shoinf.h"

#include <algorithm>

#include "screenlib/text/zscreen.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"

InfoValues infoValues(int N, FView1<const real> Y, FView1<const real> RHDR,
                      FView1<const bool> MASK) {
    InfoValues v;
    if (N <= 0) return v;
    real area = 0.0f, cent = 0.0f;
    for (int i = 1; i <= N; ++i) {
        if (!MASK(i)) continue;
        area += Y(i);
        cent += real(i) * Y(i);
    }
    // The ends of the spectrum: ten channels at each end, fewer for a short one.
    const int m = std::min(N, 10);
    real ends = 0.0f;
    for (int i = 1; i <= m; ++i) ends += Y(i) + Y(N + 1 - i);
    // For N = 6, m is 6 and each channel enters twice, so dividing by 12 still gives the plain
    // mean.
    v.bl20 = ends / real(2 * m);
    v.area = area;
    v.cent = area != 0.0f ? cent / area : 0.0f;
    if (RHDR(3) != 0.0f) {
        // Masked channels count here too. With a minimum of -0.4, RHDR(4) = 50 and RHDR(3) = 200
        // the effect is 10 percent.
        real ymin = Y(1);
        for (int i = 2; i <= N; ++i) ymin = std::min(ymin, Y(i));
        v.effect = -(ymin * RHDR(4) * 100.0f / RHDR(3));
    }
    return v;
}

void SHOINF(int N, FView1<const real> Y, FView1<const real> RHDR, FView1<const bool> MASK) {
    const int n = std::clamp(N, 0, std::min(Y.size(), MASK.size()));
    const InfoValues v = infoValues(n, Y, RHDR, MASK);
    const int c = TXTSCR.COLUMNS / 10, r = TXTSCR.ROWS - 2;
    if (r < 1 || c < 1) return;
    auto label = [&](int col, std::string_view text) {
        EMPHSZ();
        ZTextWriteAt(col, r, text);
        NORMAL();
    };
    label(c, "Area:");
    PUTRS(c, r + 1, v.area);
    PUTRS(c, r + 2, v.area * RHDR(4));
    label(c + 13, "BL20:");
    PUTRS(c + 13, r + 1, v.bl20);
    // A normalised value is a deviation from the baseline, so the count value needs RHDR(3) added
    // back.
    PUTRS(c + 13, r + 2, v.bl20 * RHDR(4) + RHDR(3));
    label(c + 26, "Centroid:");
    if (v.area != 0.0f) {
        PUTRS(c + 26, r + 1, (v.cent - RHDR(6)) * RHDR(7));
        PUTRS(c + 26, r + 2, v.cent);
    } else {
        ZTextWriteAt(c + 26, r + 1, "None    ");
        ZTextWriteAt(c + 26, r + 2, "        ");
    }
    label(c + 39, "% Effect:");
    PUTRS(c + 39, r + 1, v.effect);
}

// Judging drawn fit problems case by case (tests/fitting/fitacc.py): each
// case is fitted by one method and judged by a plain descent from its end
// (scipy, bounded like the method) and by the program's own chi-squared at
// the descent's end.  No fit without a label may end more than 1 above the
// point its descent reaches, and no labelled fit may lie within 0.05 of it.
#pragma once

#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "fitacc.h"

namespace drawn {
struct Case {
    const char* name;
    int seed;
    int method;
};

struct Tally {
    int unsaid = 0, falseLabels = 0, fits = 0;
};

// DCHI2, where given, receives the end's chi-squared above the reference
// minimum.
inline void checkCase(const Case& k, Tally& t, double* dchi2 = nullptr) {
    std::vector<int> label;
    std::vector<double> own;
    const auto v = fitacc::judge(k.name, k.seed, {k.method}, nullptr, &label, {}, nullptr, &own);
    ASSERT_EQ(v.size(), 1u) << k.name << " " << k.seed;
    if (dchi2 != nullptr) *dchi2 = v[0].dchi2;
    SCOPED_TRACE(::testing::Message() << k.name << " seed " << k.seed << " method " << k.method
                                      << " dchi2 " << v[0].dchi2 << " after descent "
                                      << v[0].descent << " label " << label[0]);
    ++t.fits;
    const bool said = label[0] == fitacc::kLabelShort || label[0] == fitacc::kLabelLimit;
    const double gain = v[0].dchi2 - v[0].descent;
    if (!said && gain > 1.0) {
        ASSERT_FALSE(v[0].descentEnd.empty());
        const double ownAt = fitacc::ownChiAt(k.name, k.seed, v[0].descentEnd);
        EXPECT_LE(own[0] - ownAt, 1.0)
            << "no label; own chi-squared " << own[0] << " at the end, " << ownAt
            << " at the descent's end";
        if (own[0] - ownAt > 1.0) ++t.unsaid;
    }
    if (said) {
        EXPECT_GE(gain, 0.05) << "labelled at the minimum its descent reaches";
        if (gain < 0.05) ++t.falseLabels;
    }
}

// Judges every case (only the first under the sanitizers, which run ten
// times slower, where FIRSTONLYSANITIZED): no end unlabelled more than a unit
// above what its descent reaches, none labelled within 0.05 of it.
template <std::size_t N>
void checkCases(const Case (&cases)[N], bool firstOnlySanitized = false) {
#if defined(__SANITIZE_ADDRESS__) || defined(ZORVA_BOUNDS_CHECK)
    const std::size_t n = firstOnlySanitized ? 1 : N;
#else
    const std::size_t n = N;
    (void)firstOnlySanitized;
#endif
    Tally t;
    for (std::size_t i = 0; i < n; ++i) checkCase(cases[i], t);
    EXPECT_EQ(t.unsaid, 0);
    EXPECT_EQ(t.falseLabels, 0);
    EXPECT_EQ(t.fits, int(n));
}
}  // namespace drawn

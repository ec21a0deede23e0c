#include "blocks/spclst.h"

#include <type_traits>

#include "runtime/block.h"

constinit SpclstBlock SPCLST;

// The shapes the list files and the column views of an entry rely on: an
// entry is one contiguous column of 1024 channels, of 10 header values and
// of 6 comment lines of 72 characters; 128 entries with names of 40.
static_assert(std::is_same_v<decltype(SpclstBlock::Y), Arr2<real, 1024, 128>>);
static_assert(std::is_same_v<decltype(SpclstBlock::SIG), Arr2<real, 1024, 128>>);
static_assert(std::is_same_v<decltype(SpclstBlock::VEL), Arr2<real, 1024, 128>>);
static_assert(std::is_same_v<decltype(SpclstBlock::MASK), Arr2<bool, 1024, 128>>);
static_assert(std::is_same_v<decltype(SpclstBlock::RHDR), Arr2<real, 10, 128>>);
static_assert(std::is_same_v<decltype(SpclstBlock::IHDR), Arr2<int4, 10, 128>>);
static_assert(std::is_same_v<decltype(SpclstBlock::SPNAME), Arr1<FText<40>, 128>>);
static_assert(std::is_same_v<decltype(SpclstBlock::SPCOMM), Arr2<FText<72>, 6, 128>>);

void resetSpclst() { resetBlock(SPCLST); }

void CLRMSK(int I) {
    if (I < 1 || I > kMaxSpec) return;
    for (int c = 1; c <= kMaxChan; ++c) SPCLST.MASK(c, I) = true;
}

void INTMSK() {
    for (int i = 1; i <= kMaxSpec; ++i) CLRMSK(i);
}

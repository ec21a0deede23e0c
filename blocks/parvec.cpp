#include "blocks/parvec.h"

#include <type_traits>

#include "runtime/block.h"

constinit ParvecBlock PARVEC;

// 64 global parameters; 14 sites of header, 48 local parameters and an area
// fraction; 6 spectra of header, area, baseline, separator, field and
// temperature; labels of 10 characters.
static_assert(decltype(ParvecBlock::PVVAL)::count == 64 + 14 * 50 + 6 * 6);
static_assert(decltype(ParvecBlock::PVNAME)::count == decltype(ParvecBlock::PVID)::count);
static_assert(std::is_same_v<decltype(ParvecBlock::PVNAME), Arr1<FText<10>, 800>>);

void resetParvec() { resetBlock(PARVEC); }

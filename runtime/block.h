#pragma once
// Shared blocks are plain structs whose every member has its empty value
// (zero, false, blank text) as default initialiser.  resetBlock puts a block
// back into that state in place, without a temporary copy (some blocks are
// tens of megabytes), so the start-up and the tests empty a block the same way.
#include <memory>
#include <type_traits>

template <class B>
void resetBlock(B& b) {
    static_assert(std::is_trivially_destructible_v<B>, "a block holds plain data only");
    std::destroy_at(&b);
    std::construct_at(&b);
}

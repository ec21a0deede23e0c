#include "runtime/hugemem.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {
constexpr std::size_t kHuge = std::size_t(2) << 20;
}  // namespace

void* hugeAlloc(std::size_t bytes, std::size_t& mapped) {
    const std::size_t n = ((bytes == 0 ? 1 : bytes) + kHuge - 1) / kHuge * kHuge;
    // Mapped with a huge page's room to spare, then trimmed to an aligned
    // block (mmap aligns to 4 KiB only).  Anonymous memory is zero-filled.
    void* raw = mmap(nullptr, n + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (at + kHuge - 1) / kHuge * kHuge;
    const std::size_t head = start - at, tail = kHuge - head;
    if (head != 0) munmap(raw, head);
    if (tail != 0) munmap(reinterpret_cast<void*>(start + n), tail);
    void* p = reinterpret_cast<void*>(start);
#if defined(MADV_HUGEPAGE)
    madvise(p, n, MADV_HUGEPAGE);  // advice only: without it the pages are 4 KiB ones
#endif
    mapped = n;
    return p;
}

void hugeFree(void* p, std::size_t mapped) {
    if (p != nullptr && mapped != 0) munmap(p, mapped);
}

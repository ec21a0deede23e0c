#pragma once
// Large work buffers backed by huge pages where the system offers them.  A
// buffer of a few megabytes touched for the first time costs one page fault
// per 4 KiB page (hundreds to thousands per buffer, each a trip into the
// kernel that clears the page); backed by 2 MiB pages it costs one per 2 MiB.
// The contents and every result computed in them are the same either way.
#include <cstddef>

// A zero-filled block of at least BYTES bytes, aligned to 2 MiB, the kernel
// asked to back it with huge pages (where it does not, it is ordinary
// memory).  MAPPED receives the size to hand back to hugeFree.  Throws
// std::bad_alloc when no memory is to be had.
void* hugeAlloc(std::size_t bytes, std::size_t& mapped);
// Returns a block of hugeAlloc (nullptr is ignored).
void hugeFree(void* p, std::size_t mapped);

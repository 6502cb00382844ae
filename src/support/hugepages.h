#pragma once
// Large buffers (a million-QSO table, a file image) are filled once from
// start to end. Backing them with huge pages saves one page fault per 4 KiB,
// which is most of the cost of filling fresh memory.
#include <cstddef>
#include <new>

namespace trafi {

// Asks the kernel to back the whole 2 MiB stretches inside [data, data + bytes)
// with huge pages; small buffers are left alone. Call before the first write.
void adviseHugePages(const void *data, std::size_t bytes);

// Memory for the allocator below: blocks of several MiB are mapped on their
// own, starting on a 2 MiB boundary so that all of them can take huge pages;
// smaller ones come from the ordinary heap. Throws std::bad_alloc.
void *hugeAllocate(std::size_t bytes);
void hugeDeallocate(void *p, std::size_t bytes) noexcept;
// Blocks given back are kept for reuse, up to a limit (fresh memory costs
// far more than filling it); this hands them back to the system.
void releaseCachedBlocks() noexcept;
// Bytes of the mapped blocks in use (for memory figures).
std::size_t hugeBytesInUse() noexcept;

// For containers that grow to many MiB (the columns of a large table).
template <class T> struct HugeAllocator {
    using value_type = T;
    HugeAllocator() noexcept = default;
    template <class U> HugeAllocator(const HugeAllocator<U> &) noexcept {}
    T *allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T *>(hugeAllocate(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept { hugeDeallocate(p, n * sizeof(T)); }
    template <class U> bool operator==(const HugeAllocator<U> &) const noexcept { return true; }
};

} // namespace trafi

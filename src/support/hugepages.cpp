#include "support/hugepages.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#ifdef __linux__
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TRAFI_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRAFI_ASAN 1
#endif
#endif

namespace trafi {

namespace {
constexpr std::size_t kHuge = std::size_t(2) << 20;
constexpr std::size_t kPage = 4096;
// Below this a block stays on the heap (which keeps and reuses small blocks).
constexpr std::size_t kOwnMapping = std::size_t(1) << 20;
} // namespace

void adviseHugePages(const void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!data || bytes < 2 * kHuge)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE); // a hint: failure is harmless
#else
    (void)data;
    (void)bytes;
#endif
}

// Under the address sanitizer every block comes from the heap, where it can
// see a write past the end.
#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(TRAFI_ASAN)

namespace {

// Length of the mapping of a block: whole huge pages when that wastes next to
// nothing (the last one is then a huge page too), whole small pages otherwise
// (the part after the last whole huge page then takes small ones).
std::size_t mappedLength(std::size_t bytes)
{
    const std::size_t huge = (bytes + kHuge - 1) & ~(kHuge - 1);
    if (huge - bytes <= bytes / 64)
        return huge;
    return (bytes + kPage - 1) & ~(kPage - 1);
}

// Blocks given back are kept for the next ones (a logbook opened again or
// another one, an import), up to a limit, as the heap does for small blocks:
// fresh memory costs far more than filling it. (Handing their pages to the
// kernel meanwhile, MADV_FREE, makes each first write fault again on virtual
// machines.)
class BlockCache {
public:
    void *take(std::size_t length)
    {
        std::lock_guard lock(m_mutex);
        // The smallest kept block that is long enough, if it is not much longer.
        auto best = m_blocks.end();
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
            if (it->length >= length && it->length <= length + length / 4
                && (best == m_blocks.end() || it->length < best->length))
                best = it;
        if (best == m_blocks.end())
            return nullptr;
        const Block b = *best;
        m_blocks.erase(best);
        m_bytes -= b.length;
        if (b.length > length)
            munmap(static_cast<char *>(b.p) + length, b.length - length);
        return b.p;
    }
    // Kept unless larger than the limit; the blocks given back longest ago go
    // to make room (those of another size than what is asked now pile up there).
    bool keep(void *p, std::size_t length)
    {
        if (length > kLimit)
            return false;
        std::lock_guard lock(m_mutex);
        while (m_bytes + length > kLimit) {
            munmap(m_blocks.front().p, m_blocks.front().length);
            m_bytes -= m_blocks.front().length;
            m_blocks.pop_front();
        }
        m_blocks.push_back({p, length});
        m_bytes += length;
        return true;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        for (const Block &b : m_blocks)
            munmap(b.p, b.length);
        m_blocks.clear();
        m_bytes = 0;
    }
    std::atomic<std::size_t> inUse{0};

private:
    // About the columns of a million-QSO logbook.
    static constexpr std::size_t kLimit = std::size_t(320) << 20;
    struct Block {
        void *p;
        std::size_t length;
    };
    std::mutex m_mutex;
    std::deque<Block> m_blocks; // oldest first
    std::size_t m_bytes = 0;
};

BlockCache &blockCache()
{
    static BlockCache *cache = new BlockCache; // never destroyed: blocks may be freed at exit
    return *cache;
}

} // namespace

void *hugeAllocate(std::size_t bytes)
{
    if (bytes < kOwnMapping)
        return ::operator new(bytes);
    const std::size_t length = mappedLength(bytes);
    if (length < bytes || length > std::size_t(-1) - kHuge)
        throw std::bad_alloc();
    blockCache().inUse += length;
    if (void *p = blockCache().take(length))
        return p;
    // Over-map by one huge page, then keep the part that starts on a boundary.
    void *raw = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        blockCache().inUse -= length;
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const auto aligned = (start + kHuge - 1) & ~(kHuge - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t tail = start + length + kHuge - (aligned + length);
    if (tail > 0)
        munmap(reinterpret_cast<void *>(aligned + length), tail);
    madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE); // a hint: failure is harmless
    return reinterpret_cast<void *>(aligned);
}

void hugeDeallocate(void *p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes < kOwnMapping) {
        ::operator delete(p);
        return;
    }
    const std::size_t length = mappedLength(bytes);
    blockCache().inUse -= length;
    if (!blockCache().keep(p, length))
        munmap(p, length);
}

void releaseCachedBlocks() noexcept { blockCache().release(); }

std::size_t hugeBytesInUse() noexcept { return blockCache().inUse; }

#else

void *hugeAllocate(std::size_t bytes) { return ::operator new(bytes); }
void hugeDeallocate(void *p, std::size_t) noexcept { ::operator delete(p); }
void releaseCachedBlocks() noexcept {}
std::size_t hugeBytesInUse() noexcept { return 0; }

#endif

} // namespace trafi

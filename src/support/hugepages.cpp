#include "support/hugepages.h"
#include "support/populate.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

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

namespace {

// The thread that makes queued blocks ready (populate.h). Its pages are
// asked for writable (MADV_POPULATE_WRITE), which faults them in without
// touching their bytes: a block given back meanwhile is at worst made ready
// for nothing.
class Populator {
public:
    void add(std::uintptr_t begin, std::uintptr_t end)
    {
        {
            std::lock_guard lock(m_mutex);
            m_ranges.push_back({begin, end});
            if (!m_started) {
                m_started = true;
                std::thread([this] { run(); }).detach();
            }
        }
        m_wake.notify_one();
    }
    void forget(std::uintptr_t begin, std::uintptr_t end)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_ranges, [&](const Range &r) { return r.next < end && r.end > begin; });
    }

private:
    struct Range {
        std::uintptr_t next, end;
    };
    static constexpr std::size_t kStretch = kHuge;
#ifdef MADV_POPULATE_WRITE
    static constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
    static constexpr int kPopulateWrite = 23; // Linux 5.14 on
#endif

    void run()
    {
        std::vector<Range> batch;
        while (true) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_ranges.empty(); });
                // One stretch of each block in turn.
                batch.assign(m_ranges.begin(), m_ranges.end());
                for (Range &r : m_ranges)
                    r.next = std::min(r.end, r.next + kStretch);
                std::erase_if(m_ranges, [](const Range &r) { return r.next >= r.end; });
            }
            for (const Range &r : batch) {
                const std::size_t length = std::min<std::size_t>(kStretch, r.end - r.next);
                if (madvise(reinterpret_cast<void *>(r.next), length, kPopulateWrite) != 0 && errno == EINVAL) {
                    // A kernel without it: nothing more to do, ever.
                    std::lock_guard lock(m_mutex);
                    m_ranges.clear();
                    m_unsupported = true;
                }
            }
        }
    }

public:
    bool unsupported()
    {
        std::lock_guard lock(m_mutex);
        return m_unsupported;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Range> m_ranges;
    bool m_started = false;
    bool m_unsupported = false;
};

Populator &populator()
{
    static Populator *p = new Populator; // never destroyed: its thread runs to the end
    return *p;
}

} // namespace

void populateAhead(const void *data, std::size_t bytes)
{
    if (!data || bytes < 2 * kHuge || populator().unsupported())
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(kPage - 1);
    populator().add(begin, reinterpret_cast<std::uintptr_t>(data) + bytes);
}

void forgetPopulate(const void *data, std::size_t bytes) noexcept
{
    if (!data || bytes < 2 * kHuge)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    populator().forget(begin, begin + bytes);
}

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
    forgetPopulate(p, length);
    blockCache().inUse -= length;
    if (!blockCache().keep(p, length))
        munmap(p, length);
}

void releaseCachedBlocks() noexcept { blockCache().release(); }

std::size_t hugeBytesInUse() noexcept { return blockCache().inUse; }

#else

void populateAhead(const void *, std::size_t) {}
void forgetPopulate(const void *, std::size_t) noexcept {}
void *hugeAllocate(std::size_t bytes) { return ::operator new(bytes); }
void hugeDeallocate(void *p, std::size_t) noexcept { ::operator delete(p); }
void releaseCachedBlocks() noexcept {}
std::size_t hugeBytesInUse() noexcept { return 0; }

#endif

} // namespace trafi

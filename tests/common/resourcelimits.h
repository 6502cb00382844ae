#pragma once
// Resource limits for tests of what happens on a full disk or without memory.
//
// FileSizeLimit: makes every file this process writes stop growing past `bytes` (as a full
// disk would), for the life of the object. SIGXFSZ is ignored so that the
// write fails with EFBIG instead of ending the process.
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

// Address-space limits do not mix with the sanitizers' shadow memory.
#if defined(__SANITIZE_ADDRESS__)
#define TRAFI_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRAFI_TEST_SANITIZED 1
#endif
#endif

namespace trafi::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    bool active() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};

// Leaves this process `headroom` bytes of address space above what it uses
// now, for the life of the object: a bigger allocation throws std::bad_alloc.
class MemoryLimit {
public:
    explicit MemoryLimit(rlim_t headroom)
    {
#ifndef TRAFI_TEST_SANITIZED
        unsigned long pages = 0;
        if (FILE *f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%lu", &pages) != 1)
                pages = 0;
            std::fclose(f);
        }
        getrlimit(RLIMIT_AS, &m_old);
        if (pages == 0)
            return;
        rlimit lim = m_old;
        lim.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + headroom;
        m_ok = setrlimit(RLIMIT_AS, &lim) == 0;
#else
        (void)headroom;
#endif
    }
    ~MemoryLimit()
    {
        if (m_ok)
            setrlimit(RLIMIT_AS, &m_old);
    }
    bool active() const { return m_ok; }

private:
    rlimit m_old{};
    bool m_ok = false;
};

} // namespace trafi::test

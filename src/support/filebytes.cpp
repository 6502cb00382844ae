/*
 * Holds a file open read-only and exposes its bytes either through a private mapping or, when
 * mapping fails or the file is empty, through a copy read in full. bytes() hands out whichever of
 * the two open produced.
 */
#include "support/filebytes.h"

#include <algorithm>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace trafi {

FileBytes::~FileBytes()
{
    if (m_map)
        m_file.unmap(m_map);
}

void FileBytes::release(qint64 offset)
{
#ifdef __linux__
    if (!m_map || offset <= m_released)
        return;
    const qint64 page = sysconf(_SC_PAGESIZE);
    const auto base = reinterpret_cast<quintptr>(m_map);
    // Whole pages only; the first may start before the mapping's first byte.
    const quintptr from = (base + quintptr(m_released) + quintptr(page) - 1) & ~quintptr(page - 1);
    // With 4096-byte pages and a page-aligned mapping, m_released 0 and offset 10000 give from =
    // base and to = base + 8192. Two pages are released and m_released becomes 8192.
    const quintptr to = (base + quintptr(std::min(offset, m_size))) & ~quintptr(page - 1);
    if (to > from) {
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED); // unchanged private pages: read again if touched
        m_released = qint64(to - base);
    }
#else
    (void)offset;
#endif
}

bool FileBytes::open(const QString &path, QString *error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    m_size = m_file.size();
    if (m_size > 0)
        m_map = m_file.map(0, m_size, QFileDevice::MapPrivateOption);
    if (m_map)
        return true;
    m_copy = m_file.readAll();
    if (m_file.error() != QFileDevice::NoError) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}

} // namespace trafi

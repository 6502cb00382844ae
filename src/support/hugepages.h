#pragma once
// Large buffers (a million-QSO table, a file image) are filled once from
// start to end. Backing them with huge pages saves one page fault per 4 KiB,
// which is most of the cost of filling fresh memory.
#include <cstddef>

namespace trafi {

// Asks the kernel to back the whole 2 MiB stretches inside [data, data + bytes)
// with huge pages; small buffers are left alone. Call before the first write.
void adviseHugePages(const void *data, std::size_t bytes);

} // namespace trafi

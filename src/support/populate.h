#pragma once
// The kernel zeroes fresh memory at the first write to each page, which is a
// good part of reading a million-QSO logbook or ADIF file. For a block that
// a reader is about to fill from start to end, this has the pages made ready
// on a thread of their own, a little ahead of the reader, so that the zeroing
// runs beside the work that fills them. Nothing is written: the contents stay
// as they are, whatever the reader has put there meanwhile.
#include <cstddef>

namespace trafi {

// Queues [data, data + bytes) (small blocks are left alone). Blocks queued
// together are made ready side by side, a stretch of each in turn, as the
// columns of a table fill row by row.
void populateAhead(const void *data, std::size_t bytes);
// Forgets what is queued inside [data, data + bytes): a block given back.
void forgetPopulate(const void *data, std::size_t bytes) noexcept;

} // namespace trafi

// Any bytes: the reader either loads them or throws its error, never more.
// What loads must write and load again to the same bytes.
#include "logbook/tabledata.h"
#include "logbook/tfbfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace trafi;
    TableData table;
    try {
        readTfb(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), table);
    } catch (const TableError &) {
        return 0;
    }
    for (int r = 0; r < table.rowCount(); ++r)
        for (int f = 0; f < table.fieldCount(); ++f)
            (void)table.asString(r, f).size();
    const QByteArray once = writeTfb(table);
    TableData again;
    try {
        readTfb(once, again);
    } catch (const TableError &) {
        std::abort(); // the writer's own output must load
    }
    if (writeTfb(again) != once)
        std::abort();
    return 0;
}

// Any bytes: the reader either loads them or throws its error, never more.
// What loads must write and load again to the same bytes. The same bytes as a
// file, mapped and opened as a logbook table, give the same result.
#include "logbook/logbooktable.h"
#include "logbook/tabledata.h"
#include "logbook/tfbfile.h"
#include "scratchfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace trafi;
    TableData table;
    bool loads = true;
    try {
        readTfb(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), table);
    } catch (const TableError &) {
        loads = false;
    }
    {
        TraficTable opened;
        bool opens = true;
        try {
            opened.LoadFromFile(fuzzScratchFile(".tfb", data, size));
        } catch (const TableError &) {
            opens = false;
        }
        if (opens != loads)
            std::abort();
        if (opens) {
            if (writeTfb(opened.Data()) != writeTfb(table))
                std::abort();
            // Every order of the file, as the windows switch between them.
            for (const IndexDef &d : opened.Data().indexes) {
                try {
                    opened.SetIndexName(d.name);
                } catch (const TableError &) {
                    continue; // an index on fields the file does not have
                }
                opened.Last();
                opened.First();
            }
        }
    }
    if (!loads)
        return 0;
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

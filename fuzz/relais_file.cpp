// Any Relais.dta: read without crashing; a list that reads whole saves and
// reads back to the same repeaters.
#include "online/relaisfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace trafi;

namespace {

QStringList lines(const QList<TRelais> &records)
{
    QStringList out;
    for (const TRelais &r : records)
        out << formatRelaisLine(r);
    out.sort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Relais.dta"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const RelaisLoad first = readRelaisFile(path);
    if (first.status != RelaisLoad::Status::Ok)
        return 0;
    const QString again = dir.filePath(QStringLiteral("Again.dta"));
    if (!saveRelaisFile(again, first.records))
        return 0; // a character the code page cannot hold: refused, not written
    const RelaisLoad second = readRelaisFile(again);
    if (second.status != RelaisLoad::Status::Ok || lines(second.records) != lines(first.records))
        std::abort();
    return 0;
}

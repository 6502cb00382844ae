// Any Cluster.dta: read without crashing; every line gives a server whose
// fields come from that line.
#include "online/clusterfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace trafi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Cluster.dta"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QList<ClusterServer> servers;
    if (readClusterFile(path, &servers) != ClusterFileStatus::Ok)
        return 0;
    if (servers.size() > qsizetype(size))
        std::abort(); // at most one server per line
    for (const ClusterServer &s : servers)
        if (s.name.size() + s.address.size() + s.port.size() > 3 * qsizetype(size))
            std::abort();
    return 0;
}

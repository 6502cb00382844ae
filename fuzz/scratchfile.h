#pragma once
// The fuzz input written to a file of this process, so that a target can also
// read it as the programs do: mapped from disk (support/filebytes.h).
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include <unistd.h>

inline QString fuzzScratchFile(const char *suffix, const std::uint8_t *data, std::size_t size)
{
    static const QString path = [suffix] {
        const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return QStringLiteral("%1/trafi-fuzz-%2%3").arg(dir).arg(getpid()).arg(QLatin1StringView(suffix));
    }();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}

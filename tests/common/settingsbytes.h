#pragma once
// What the settings store left on disk, to check a secret never lands there.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

namespace trafi::testing {

// Every byte under the settings folder, whatever its files are called.
inline QByteArray settingsBytes(const QString &folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

} // namespace trafi::testing

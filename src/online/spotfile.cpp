/*
 * Stores a day's spot rows in a CSV text file that grows across sessions. The existing file is
 * read and its header dropped. Only rows it does not hold yet are appended, and the result is
 * rewritten through QSaveFile. If a file at the day's name exists but cannot be read, it is left
 * untouched and the next numbered name is tried.
 */
#include "online/spotfile.h"

#include "online/spotgrid.h"
#include "online/spots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace trafi {

namespace {
// A day's spot file is small; anything far larger is not one.
constexpr qint64 kMaxSpotFile = 64 * 1024 * 1024;

// n of 1 or less gives the day's plain file name. A higher n inserts " (n)" before the extension,
// for example " (2).txt". This relies on the name ending in a four-character ".txt".
QString numbered(const QString &folder, const QDate &day, int n)
{
    const QString name = spotSaveFileName(day);
    if (n <= 1)
        return folder + name;
    const QString base = name.chopped(4);  // without ".txt"
    return folder + base + QStringLiteral(" (%1).txt").arg(n);
}
}  // namespace

QString spotSaveFolder(const QString &programDir)
{
    QString dir = programDir;
    // An empty programDir is left as it is, which gives the relative path "Spots/".
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return dir + QStringLiteral("Spots/");
}

SpotSaveResult saveSpotRows(const QString &folder, const QDate &day, const QList<QStringList> &rows)
{
    SpotSaveResult r;
    QString dir = folder;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    if (!QDir().mkpath(dir)) {
        r.path = dir;
        r.error = QStringLiteral("Impossible de créer le dossier [%1]").arg(QDir::toNativeSeparators(dir));
        return r;
    }
    QList<QStringList> kept;
    // Stops at the first name that does not exist, or at the first existing file that reads
    // without error. An unreadable or oversized file moves on to the next number, and that file is
    // never written.
    for (int n = 1; n < 1000; ++n) {
        r.path = numbered(dir, day, n);
        if (!QFileInfo::exists(r.path))
            break;
        QFile f(r.path);
        if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxSpotFile)
            continue;  // left alone: try the next name
        kept = spotRowsFromCsv(f.readAll());
        // A read error discards whatever was parsed, so a partly read file is not rewritten with
        // rows missing.
        if (f.error() != QFileDevice::NoError) {
            kept.clear();
            continue;
        }
        break;
    }
    // The header is stripped here and written again once below, so it never repeats in the file.
    if (!kept.isEmpty() && kept.first() == SpotGridModel::headerTitles())
        kept.removeFirst();
    // The set is seeded with the file's rows, so incoming rows already stored are skipped, and so
    // are repeats within rows itself. Duplicates already inside the file are kept as they are.
    QSet<QStringList> seen(kept.cbegin(), kept.cend());
    QList<QStringList> all = {SpotGridModel::headerTitles()};
    all += kept;
    for (const QStringList &row : rows) {
        if (seen.contains(row))
            continue;
        seen.insert(row);
        all.append(row);
        ++r.added;
    }
    QSaveFile out(r.path);
    // Nothing replaces the file until commit succeeds. A failed open, write or commit leaves the
    // previous file whole.
    if (!out.open(QIODevice::WriteOnly) || out.write(spotRowsToCsv(all)) < 0 || !out.commit()) {
        r.error = QStringLiteral("Erreur en écrivant le fichier [%1]").arg(QDir::toNativeSeparators(r.path));
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace trafi

/*
 * Computes backup locations, save-time text, the auto-save test and recent-file captions as plain
 * functions of their inputs. Backup copies get a name from backupBaseName and a generation number;
 * backupPaths gives the newest copy for each folder, and shiftBackupGenerations must run before a
 * copy is written there so that the older copies move out of the way.
 */
#include "logbook/filelife.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QFileInfo>

namespace trafi {

QString defaultBackupDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Norvane Software/TRAFILOG/Sauvegardes"));
}

QString resolveBackupDir(const QString &saveDir)
{
    QString d = saveDir.trimmed();
    // Any number of trailing backslashes are removed, but a lone "/" stays, so "C:\Windows\Temp\"
    // still matches the old default below.
    while (d.endsWith(QLatin1Char('\\')) || (d.size() > 1 && d.endsWith(QLatin1Char('/'))))
        d.chop(1);
    if (d.isEmpty() || d.compare(QStringLiteral("C:\\Windows\\Temp"), Qt::CaseInsensitive) == 0)
        return defaultBackupDir();
    return QDir::fromNativeSeparators(d);
}

QString secondBackupDir() { return defaultBackupDir(); }

QString backupBaseName(const QString &logbookPath)
{
    const QFileInfo fi(logbookPath);
    const QByteArray folder = QDir::cleanPath(fi.absolutePath()).toUtf8();
    // The first 8 hex digits of the MD5 of the cleaned absolute folder path in UTF-8, so copies of
    // "Carnet.tfb" from two folders get different names.
    const QByteArray mark = QCryptographicHash::hash(folder, QCryptographicHash::Md5).toHex().left(8);
    return fi.completeBaseName() + QLatin1Char('-') + QString::fromLatin1(mark);
}

QString backupGenerationPath(const QString &dir, const QString &logbookPath, int generation)
{
    const QString suffix = QFileInfo(logbookPath).suffix();
    return QDir(dir).filePath(backupBaseName(logbookPath) + QLatin1Char('.') + QString::number(generation)
                              + QLatin1Char('.') + (suffix.isEmpty() ? QStringLiteral("tfb") : suffix));
}

QStringList backupPaths(const QString &saveDir, const QString &logbookPath)
{
    const QString first = resolveBackupDir(saveDir);
    const QString second = secondBackupDir();
    QStringList out{backupGenerationPath(first, logbookPath, 1)};
    // Compared as cleaned absolute paths, so one folder written in two ways still gives a single
    // copy.
    if (QDir::cleanPath(QDir(first).absolutePath()) != QDir::cleanPath(QDir(second).absolutePath()))
        out << backupGenerationPath(second, logbookPath, 1);
    return out;
}

bool shiftBackupGenerations(const QString &newestPath)
{
    // newestPath is "<dir>/<base>.1.<ext>": older ones differ only by the number.
    const QFileInfo fi(newestPath);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(QStringLiteral(".1."));
    if (dot < 0)
        return false;
    // For "Carnet-1a2b3c4d.1.tfb", head ends with "Carnet-1a2b3c4d." and tail is ".tfb", so at(3)
    // is "Carnet-1a2b3c4d.3.tfb".
    const QString head = fi.dir().filePath(name.left(dot + 1));
    const QString tail = name.mid(dot + 2);
    auto at = [&](int g) { return head + QString::number(g) + tail; };
    if (QFile::exists(at(kBackupGenerations)) && !QFile::remove(at(kBackupGenerations)))
        return false;
    // The oldest is removed first and renames run from old to new, so no rename lands on an
    // existing file; after a failure the moves already made stay.
    for (int g = kBackupGenerations - 1; g >= 1; --g)
        if (QFile::exists(at(g)) && !QFile::rename(at(g), at(g + 1)))
            return false;
    return true;
}

QString upgradeBackupPath(const QString &saveDir, const QString &name)
{
    const QFileInfo fi(name);
    return QDir(resolveBackupDir(saveDir)).filePath(fi.completeBaseName() + QStringLiteral(".9.6a.tfb"));
}

QDateTime parseSaveTime(const QString &text)
{
    const QString t = text.trimmed();
    static const char *const formats[] = {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy"};
    // Formats are tried from the longest, and a text matching none falls through to a day number.
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    // A plain day number (the default "0" among them).
    bool ok = false;
    const double days = t.toDouble(&ok);
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    // An unreadable or out-of-range number gives day zero: "0" is 30/12/1899 00:00, and "1.5" is
    // 31/12/1899 12:00.
    if (!ok || days < -693593 || days > 2958465)
        return zero;
    return zero.addMSecs(qint64(days * 86400000.0));
}

QString formatSaveTime(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

bool autoSaveDue(bool autoSave, int intervalMinutes, const QDateTime &firstChange,
                 const QDateTime &now, bool modified)
{
    if (!autoSave || !modified)
        return false;
    // Seconds are cut to whole minutes and the test is strict: with an interval of 10, 10 minutes
    // 59 seconds is not due, and 11 minutes is.
    const qint64 wholeMinutes = firstChange.secsTo(now) / 60;
    return wholeMinutes > intervalMinutes;
}

bool RecentFiles::add(const QString &path)
{
    for (const QString &p : m_paths) {
        QString bare = p;
        // The "&" marks are removed from the stored entries only; the incoming path is compared as
        // given, with case counted.
        bare.remove(QLatin1Char('&'));
        if (bare == path)
            return false;
    }
    m_paths.append(path);
    return true;
}

QString recentCaption(const QString &path)
{
    QString c = path;
    return c.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString recentPathFromCaption(const QString &caption)
{
    const int drive = caption.indexOf(QStringLiteral(":\\"));
    // The part before the drive letter (for example a hot-key prefix) is dropped, and the rest is
    // kept as is, doubled "&" included.
    if (drive >= 1)
        return caption.mid(drive - 1);
    QString p;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // Outside drive-letter paths a single "&" is removed and "&&" gives one "&": "&&a&b"
            // becomes "&ab".
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                p += caption[++i];
            continue;
        }
        p += caption[i];
    }
    return p;
}

} // namespace trafi

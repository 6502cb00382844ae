#include "logbook/filelife.h"

#include <QDir>
#include <QFileInfo>

namespace trafi {

QString resolveBackupDir(const QString &saveDir)
{
    QString d = saveDir.trimmed();
    while (d.endsWith(QLatin1Char('\\')) || (d.size() > 1 && d.endsWith(QLatin1Char('/'))))
        d.chop(1);
    if (d.isEmpty() || d.compare(QStringLiteral("C:\\Windows\\Temp"), Qt::CaseInsensitive) == 0)
        return QDir::tempPath();
    return QDir::fromNativeSeparators(d);
}

QString secondBackupDir()
{
    return QDir::tempPath();
}

QStringList backupPaths(const QString &saveDir, const QString &name)
{
    return {QDir(resolveBackupDir(saveDir)).filePath(name), QDir(secondBackupDir()).filePath(name)};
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
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    // A plain day number (the default "0" among them).
    bool ok = false;
    const double days = t.toDouble(&ok);
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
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
    const qint64 wholeMinutes = firstChange.secsTo(now) / 60;
    return wholeMinutes > intervalMinutes;
}

bool RecentFiles::add(const QString &path)
{
    for (const QString &p : m_paths) {
        QString bare = p;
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
    if (drive >= 1)
        return caption.mid(drive - 1);
    QString p;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                p += caption[++i];
            continue;
        }
        p += caption[i];
    }
    return p;
}

} // namespace trafi

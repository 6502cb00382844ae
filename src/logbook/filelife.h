#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace trafi {

// Rules of the open logbook's life that do not need a window.

// Backup folder of the first copy. The old default "C:\Windows\Temp" (any
// case, with or without the final separator) and an empty value mean the
// system's temporary folder here.
QString resolveBackupDir(const QString &saveDir);
// The fixed second copy's folder: the system's temporary folder.
QString secondBackupDir();
// Both backup copies of a logbook named `name`: SaveDir first, then the
// temporary folder. With the default SaveDir both are the same file.
QStringList backupPaths(const QString &saveDir, const QString &name);

// Where the 9.6a copy of a logbook named `name` goes before its conversion to
// 9.7: the backup folder, "NAME.9.6a.tfb" (later saves never write it).
QString upgradeBackupPath(const QString &saveDir, const QString &name);

// "SaveTime" text as written on the first change ("dd/mm/yyyy hh:mm"); "0" or
// anything unreadable is the day zero (so an automatic save is due).
QDateTime parseSaveTime(const QString &text);
QString formatSaveTime(const QDateTime &t);

// True when an automatic save is due: on, the logbook modified and more whole
// minutes than `intervalMinutes` since the first unsaved change.
bool autoSaveDue(bool autoSave, int intervalMinutes, const QDateTime &firstChange,
                 const QDateTime &now, bool modified);

// The recent-files list, oldest first, each path once, no upper bound.
class RecentFiles {
public:
    const QStringList &paths() const { return m_paths; }
    bool isEmpty() const { return m_paths.isEmpty(); }
    void clear() { m_paths.clear(); }
    // Appends `path` unless an entry equals it once its "&" marks are removed.
    // Returns true when the list changed.
    bool add(const QString &path);
    void setPaths(const QStringList &paths) { m_paths = paths; }

private:
    QStringList m_paths;
};

// Menu caption of a recent file (a path shown as is: "&" doubled).
QString recentCaption(const QString &path);
// Path from a recent-file menu caption: from the character before the first
// ":\" when there is one (drive letter paths), otherwise the caption without
// its hot-key marks.
QString recentPathFromCaption(const QString &caption);

} // namespace trafi

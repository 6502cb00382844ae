#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace trafi {

// Rules of the open logbook's life that do not need a window.

// The lasting per-user folder of the backup copies ("Sauvegardes" in the
// user's data folder, e.g. ~/.local/share/Norvane Software/TRAFILOG): kept
// across restarts, unlike a temporary folder.
QString defaultBackupDir();
// Backup folder of the first copy. The old default "C:\Windows\Temp" (any
// case, with or without the final separator) and an empty value mean the
// lasting per-user folder.
QString resolveBackupDir(const QString &saveDir);
// The fixed second copy's folder: the lasting per-user folder.
QString secondBackupDir();

// How many copies of each logbook a backup folder keeps (1 the newest).
inline constexpr int kBackupGenerations = 5;
// Name of the copies of the logbook at `logbookPath`: its own name and a
// mark of its folder, so that two logbooks of the same name in different
// folders never share copies ("Carnet-1a2b3c4d").
QString backupBaseName(const QString &logbookPath);
// Generation `generation` (1..kBackupGenerations) of those copies in `dir`:
// "Carnet-1a2b3c4d.1.tfb".
QString backupGenerationPath(const QString &dir, const QString &logbookPath, int generation);
// The newest copy to write in each folder: the chosen one first, then the
// lasting per-user folder when it is another one.
QStringList backupPaths(const QString &saveDir, const QString &logbookPath);
// Makes room for a new newest copy at `newestPath`: each generation one
// step older, the oldest dropped. False when a file could not be moved.
bool shiftBackupGenerations(const QString &newestPath);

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

#pragma once
// The commands of the open logbook's life, run from the main window: new,
// open, recent files, save, save as, close, merge, re-sort, backups and the
// automatic save check.
#include <QDateTime>
#include <QString>

class QAction;
class QWidget;

namespace trafi {

class IShell;
class TGridForm;

// The commands of the logbook's life (new, open, save, close, recent files,
// merge, re-sort), run by the main window through its command hooks.
// Register them (and the grid window) once at start-up.
void RegisterLogbookCommands();

// Loads `path` as the open logbook and opens its grid; on failure shows the
// incompatible-file warning and returns false.
bool LoadLogbook(IShell &shell, const QString &path, bool commandLine = false);
// The incompatible-file warning.
void NotTheGoodFile(QWidget *parent);

void NewFileClick(IShell &shell);
void OpenFileClick(IShell &shell);
void MRUListClick(IShell &shell, QAction *item);
void EmptyMRUList(IShell &shell);
void BuildMRU(IShell &shell);
// Puts `path` at the top of the recent files (once) and stores the list.
void RememberRecentFile(IShell &shell, const QString &path);
void CloseFileClick(IShell &shell);
// Returns false when the logbook stays open (the save failed).
bool EnregistreCeFichier(IShell &shell);
void SaveFileAsClick(IShell &shell);
void OpenPreviousFile(IShell &shell);
void OpenLaunchFile(IShell &shell);
// The close sequence; false when the logbook stays open (its save failed).
bool CloseTheFile(IShell &shell);
void FusionMenuClick(IShell &shell);
// Selects the logbook's own duplicates in the grid (opened if need be) and
// says how many there are.
void DoublonsMenuClick(IShell &shell);
void SortFile(IShell &shell, int code);

// Automatic save: true when it is on, the logbook has changed and more whole
// minutes than the interval have passed at `now` since the first change.
bool AutoSaveDue(const QDateTime &now);

// The open grid window, or nullptr.
TGridForm *GridOf(IShell &shell);

// Writes the two backup copies of the open logbook (SaveDir and the
// temporary folder); an empty logbook gets none and the warning.
void WriteBackupCopies(QWidget *parent);

} // namespace trafi

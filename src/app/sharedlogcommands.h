#pragma once
// The commands of the shared logbook (a logbook kept on a PostgreSQL server):
// open it, publish the open file to a server, save a local copy. While one is
// open the program has no file: CurrentPath is empty, CurrentName is the
// base's name, and LogbookModified stays clear (every change is on the
// server already).
#include <QString>

namespace trafi {

class IShell;
class SharedLogbook;
struct ConnectionParams;

void RegisterSharedLogCommands();

// The open shared logbook, or nullptr.
SharedLogbook *CurrentSharedLogbook();
bool SharedLogbookOpen();
// "Carnet partagé club sur 192.168.1.10", empty without one.
QString SharedLogbookCaption();
// Its status bar line: "Carnet partagé club sur 192.168.1.10 : hors ligne, 3 QSO en attente".
QString SharedLogbookStatusText();
// What the windows show as the open logbook: its path, or the caption above.
QString OpenLogbookCaption();

void OpenSharedClick(IShell &shell);
void PublishSharedClick(IShell &shell);
void SaveLocalCopyClick(IShell &shell);

// Opens the shared logbook at `params` (no logbook may be open); a failure
// is shown (French) and nothing is open.
bool OpenSharedLogbook(IShell &shell, const ConnectionParams &params);
// Detaches the shared logbook from the table before the close sequence
// closes it; tells the operator about QSOs still waiting in the queue.
void DetachSharedLogbook(IShell &shell);

} // namespace trafi
